#pragma once

#include <QString>

class QWidget;

// What the main window knows that decides whether the loop test and the
// fine adjustment may act: the state of the link, the Editing box, and what
// the last poll read of the device. The pages say with it why their
// controls are not available.
struct PAGEACCESS
{
    bool bOnline = false;      // the device answers
    bool bBusy = false;        // an upload, download or compare holds the link
    bool bEditing = false;     // the Editing box is checked
    bool bLocked = false;      // the last poll found the settings locked
    bool bOutputFixed = false; // the last poll found the outputs held fixed
};

// The note of a page (its label noteId): the language text of key, shown;
// a null key hides it.
void ShowPageNote(QWidget* page, int noteId, const char* key);
// The note's text while it shows, else empty.
QString PageNoteText(const QWidget* page, int noteId);
