/*
 * Shows, hides and reads back a page's note, with the label itself holding the state.
 */
#include "pages/PageAccess.h"

#include "language/ResourceDatabase.h"
#include "widgets/DialogTemplate.h"

#include <QLabel>

void ShowPageNote(QWidget* page, int noteId, const char* key)
{
    auto* note = DlgItem<QLabel>(page, noteId);
    note->setText(key ? LangText(QString::fromLatin1(key)) : QString());
    note->setVisible(key != nullptr);
}

QString PageNoteText(const QWidget* page, int noteId)
{
    const auto* note = DlgItem<QLabel>(page, noteId);
    // isVisibleTo ignores whether the page itself is shown.
    return note->isVisibleTo(page) ? note->text() : QString();
}
