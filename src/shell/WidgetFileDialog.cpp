/*
 * Runs a modal Qt file dialog for a request and returns the chosen path. ShowWidgetFileDialog
 * creates the dialog, lets SetUpFileDialog configure it, and after acceptance writes the file's
 * folder to the profile, where the next set-up reads it back. While the dialog is open, a newly
 * selected filter goes through ExtensionOfNameFilter, so the default suffix follows the chosen
 * type.
 */
#include "shell/WidgetFileDialog.h"

#include "platform/AppProfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{
const QString kSection = QStringLiteral("Settings");
const QString kLastFolder = QStringLiteral("LastFolder");
} // namespace

void SetUpFileDialog(QFileDialog& dialog, const FILEDIALOGREQUEST& request)
{
    const bool save = request.eMode == FileDialogMode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(request.strTitle);
    const QStringList filters = FileDialogNameFilters(request.strFilter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.strDefaultExtension);
    const QString folder = AppProfile::GetString(kSection, kLastFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // A name typed without an extension takes the chosen type's (a report
    // chosen as PDF ends in .pdf), or the request's for "All files".
    const QString fallback = request.strDefaultExtension;
    // The lambda outlives this call, so it holds its own copy of the fallback. The dialog is
    // sender and context at once, so the connection ends with it and the reference stays valid.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, fallback](const QString& filter) {
        dialog.setDefaultSuffix(ExtensionOfNameFilter(filter, fallback));
    });
}

QString ExtensionOfNameFilter(const QString& nameFilter, const QString& fallback)
{
    // "PDF reports (*.pdf)": one pattern "*.ext" with a plain extension.
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return fallback;
    const QString pattern = nameFilter.mid(open + 1, close - open - 1).trimmed();
    // "Text (*.txt *.csv)" fails on the space and "All files (*)" on the missing "*.", so both
    // give the fallback.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(QLatin1Char(' ')))
        return fallback;
    const QString extension = pattern.mid(2);
    // "*.*" leaves "*" and "*.tar.gz" leaves "tar.gz"; both hold a character that is no letter or
    // digit. A bare "*." leaves nothing, passes the loop and is caught by the last return.
    for (const QChar c : extension)
        if (!c.isLetterOrNumber())
            return fallback;
    return extension.isEmpty() ? fallback : extension;
}

bool ShowWidgetFileDialog(const FILEDIALOGREQUEST& request, QString* path)
{
    QFileDialog dialog(qobject_cast<QWidget*>(request.pOwner));
    SetUpFileDialog(dialog, request);
    // On cancel neither *path nor the stored folder changes.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().constFirst();
    AppProfile::WriteString(kSection, kLastFolder, QFileInfo(*path).absolutePath());
    return true;
}
