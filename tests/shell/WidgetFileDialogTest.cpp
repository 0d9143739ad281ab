#include "shell/WidgetFileDialog.h"

#include "platform/AppProfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(WidgetFileDialog, TakesModeTitleFiltersAndExtensionFromTheRequest)
{
    FILEDIALOGREQUEST request;
    request.strTitle = QStringLiteral("Open File");
    request.strFilter = QStringLiteral("Table files (*.txt)|*.txt|All files (*.*)|*.*||");
    request.strDefaultExtension = QStringLiteral("txt");
    for (const FileDialogMode mode : {FileDialogMode::Open, FileDialogMode::Save}) {
        request.eMode = mode;
        QFileDialog dialog;
        SetUpFileDialog(dialog, request);
        const bool save = mode == FileDialogMode::Save;
        EXPECT_EQ(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open File"));
        EXPECT_EQ(dialog.nameFilters(), FileDialogNameFilters(request.strFilter));
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
    }
}

TEST(WidgetFileDialog, ANameWithoutExtensionTakesTheChosenTypes)
{
    struct Case
    {
        const char* filter;
        const char* extension;
    };
    const Case cases[] = {
        {"PDF reports (*.pdf)", "pdf"}, {"Parameter files (*.cfg)", "cfg"},
        {"All files (*)", "cfg"},       {"Texts (*.txt *.csv)", "cfg"},
        {"Odd (*.p?f)", "cfg"},         {"No pattern", "cfg"},
        {"CSV reports (*.csv)", "csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionOfNameFilter(QString::fromLatin1(c.filter), QStringLiteral("cfg")),
                  QString::fromLatin1(c.extension))
            << c.filter;
}

TEST(WidgetFileDialog, OpensInTheFolderOfTheLastFileChosenWhileItExists)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sub = folder.filePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(sub));
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;

    AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("LastFolder"), sub);
    {
        QFileDialog dialog;
        SetUpFileDialog(dialog, request);
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(sub).canonicalPath());
    }
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    {
        QFileDialog dialog;
        SetUpFileDialog(dialog, request);
        EXPECT_NE(dialog.directory().absolutePath(), QDir(sub).absolutePath());
    }
    AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("LastFolder"));
}

TEST(WidgetFileDialog, SavingOffersTheNameTheFileAlreadyHasInItsFolder)
{
    QTemporaryDir folder;
    const QString sub = folder.filePath(QStringLiteral("unit-7"));
    ASSERT_TRUE(QDir().mkpath(sub));
    AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("LastFolder"), folder.path());
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;
    request.strFileName = sub + QStringLiteral("/tx01.cfg");
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        SetUpFileDialog(dialog, request);
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(sub).canonicalPath());
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName(), QStringLiteral("tx01.cfg"));
    }
    // A folder gone since: the name in the last folder.
    request.strFileName = folder.filePath(QStringLiteral("gone/tx02.cfg"));
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        SetUpFileDialog(dialog, request);
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName(), QStringLiteral("tx02.cfg"));
    }
    AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("LastFolder"));
}

TEST(WidgetFileDialog, TheListsColumnsShowTheirTextsWhole)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(QStringLiteral("commissioning-line-4-north-cabinet-tt101.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(600 * 1024, ';'));
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    FILEDIALOGREQUEST request;
    request.strFilter = QStringLiteral("Parameter files (*.cfg)|*.cfg|All files (*.*)|*.*||");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    SetUpFileDialog(dialog, request);
    dialog.setDirectory(folder.path());
    dialog.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    const QHeaderView* header = list->header();
    const QFontMetrics fm(list->font());
    // Every column in view, and each of size, type and date as wide as the
    // texts it shows for a file, with its heading.
    EXPECT_LE(header->length(), list->viewport()->width());
    const QString texts[] = {
        QLocale::system().formattedDataSize(600 * 1024, 1, QLocale::DataSizeTraditionalFormat),
        QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("cfg")),
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
    };
    for (int column = 1; column <= 3; ++column) {
        const QString heading = header->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), fm.horizontalAdvance(texts[column - 1]) + 8) << column;
        EXPECT_GE(header->sectionSize(column), fm.horizontalAdvance(heading) + 8) << heading.toStdString();
    }
    // The name takes what is left, more than any other column.
    for (int column = 1; column <= 3; ++column)
        EXPECT_GT(header->sectionSize(0), header->sectionSize(column));
}
