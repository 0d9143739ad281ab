#include "shell/WidgetFileDialog.h"

#include "platform/AppProfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace
{
const QString kSection = QStringLiteral("Settings");
const QString kLastFolder = QStringLiteral("LastFolder");

// The dialog's own size (about 600 x 400) leaves the detail list's columns
// too narrow for a date. Larger, within the screen, and the size, type and
// date columns as wide as their texts; the name takes the rest.
void SizeFileDialog(QFileDialog& dialog)
{
    const QFontMetrics fm(dialog.font());
    QSize size(fm.averageCharWidth() * 150, fm.height() * 36);
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size.expandedTo(dialog.sizeHint()));
    // The places on the left as wide as their names.
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter && places && splitter->count() == 2) {
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() + fm.averageCharWidth() * 4;
        const int total = splitter->width() > 0 ? splitter->width() : size.width();
        splitter->setSizes({wanted, std::max(total - wanted, wanted)});
    }
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    // The widest texts the columns show: a size below a MiB, the types of
    // a parameter file (a text file to the desktop's type database), of a
    // file of no known type and of a folder, a date.
    const QMimeDatabase types;
    const QStringList samples[] = {
        {QLocale::system().formattedDataSize(1023 * 1024 + 1000, 2)},
        {types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
         types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment(),
         QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
         QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("cfg"))},
        {QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat)},
    };
    const QFontMetrics listFont(list->font());
    const int padding = list->style()->pixelMetric(QStyle::PM_HeaderMargin) * 4 + listFont.averageCharWidth() * 2;
    header->setStretchLastSection(false);
    for (int column = 1; column <= 3 && column < header->count(); ++column) {
        int text = fm.horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString());
        for (const QString& sample : samples[column - 1])
            text = std::max(text, listFont.horizontalAdvance(sample));
        header->resizeSection(column, text + padding);
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}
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
    if (!request.strFileName.isEmpty()) {
        // The file's own folder while it exists, else the last folder.
        const QFileInfo offered(request.strFileName);
        if (offered.absoluteDir().exists())
            dialog.setDirectory(offered.absolutePath());
        dialog.selectFile(offered.fileName());
    }
    SizeFileDialog(dialog);
    // A name typed without an extension takes the chosen type's (a report
    // chosen as PDF ends in .pdf), or the request's for "All files".
    const QString fallback = request.strDefaultExtension;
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
