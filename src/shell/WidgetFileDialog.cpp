#include "shell/WidgetFileDialog.h"

#include <QFileDialog>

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
}

bool ShowWidgetFileDialog(const FILEDIALOGREQUEST& request, QString* path)
{
    QFileDialog dialog(qobject_cast<QWidget*>(request.pOwner));
    SetUpFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().constFirst();
    return true;
}
