#pragma once

#include "platform/FileDialog.h"

class QFileDialog;

// The program's file dialogs: install ShowWidgetFileDialog with
// SetFileDialogHandler at start-up.

// Sets dialog up for request: open an existing file or save (asking before
// an existing file is replaced), the title, the filters with their patterns
// hidden behind the language file's descriptions, the default extension,
// and the folder of the last file chosen in any of the program's dialogs
// (kept in the profile, "Settings"/"LastFolder"), while it exists.
void SetUpFileDialog(QFileDialog& dialog, const FILEDIALOGREQUEST& request);

// Shows a modal file dialog for request over its owner; a chosen file's
// folder becomes the last folder.
bool ShowWidgetFileDialog(const FILEDIALOGREQUEST& request, QString* path);

// The extension a name filter stands for ("PDF reports (*.pdf)" gives
// "pdf"), or fallback when it has no single plain "*.ext" pattern.
QString ExtensionOfNameFilter(const QString& nameFilter, const QString& fallback);
