#pragma once

#include <QString>

// Current language index: 0 English, 1 Japanese.
extern int g_nLanguage;

// Number of rows of the language table.
constexpr int kLanguageCount = 2;

// Chooses, activates and records a language. A negative index lets the
// locale decide (a Japanese locale gives 1, any other 0); an index beyond the
// table changes nothing. Japanese loads the module ORVANTO_jpn.qm beside the
// program for the built-in window texts; when it is missing the message box
// "Can't load language module" appears and the built-in texts stay, while
// the index is kept. Japanese also loads Qt's own Japanese texts (qtbase_ja
// from Qt's translations folder: the standard buttons of message boxes, the
// file dialogs, the context menus); when they are not installed the program
// stays usable with Qt's English and says so once (TakeMissingQtTextsNotice);
// English unloads them. The index is written to the profile ("Lang"/"Number").
void LoadLanguageModule(int index);

// The profile's language index, or -1 when absent or not a known index.
int ReadLanguageFromProfile();

// Language file of the current language: "Japanese.lng" or "English.lng".
const char* LanguageFileName();

// True while the Japanese module supplies the built-in window texts.
bool IsLanguageModuleLoaded();

// True while Qt's own texts are translated (Japanese with qtbase_ja found).
bool IsQtLanguageModuleLoaded();

// True once per process after Qt's own texts of the chosen language were
// looked for and not found, with the folder they were looked for in: the
// program says so once (the package qt6-translations-l10n holds them).
bool TakeMissingQtTextsNotice(QString* folder);
