#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Seam over the platform's open and save dialogs. The program installs a
// handler that shows a real window; tests install one that answers at once,
// so no test ever waits on a modal window. Without a handler nothing is
// chosen.
enum class FileDialogMode { Open, Save };

struct FILEDIALOGREQUEST
{
    FileDialogMode eMode = FileDialogMode::Open;
    QObject* pOwner = nullptr; // the window the dialog belongs to
    QString strTitle;
    // As the language files give it: description and pattern, each followed
    // by "|" ("Table files (*.txt)|*.txt|All files (*.*)|*.*||").
    QString strFilter;
    QString strDefaultExtension; // without the dot, added to a name without one
    // The file offered at first (a save offers the name the file already
    // has), with its folder; empty for none.
    QString strFileName;
};

// Returns true with the chosen path, false when the user cancelled.
using FileDialogHandler = std::function<bool(const FILEDIALOGREQUEST& request, QString* path)>;

bool ShowFileDialog(const FILEDIALOGREQUEST& request, QString* path);

// Installs handler and returns the previous one.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The filter as name filters of a file dialog, one per pair:
// "description (patterns)", where ";" between patterns becomes a blank and
// "*.*" becomes "*" (names without a dot are files too). A description
// without its pattern is left out.
QStringList FileDialogNameFilters(const QString& filter);
