/*
 * A FILEDIALOGREQUEST goes through SetUpFileDialog and the outcome is read back from the
 * QFileDialog itself: its modes, filters, folder, proposed name and column widths; one test calls
 * ExtensionOfNameFilter alone. The folder tests also steer the dialog through the LastFolder entry
 * of the profile. That entry is shared state, so they write it before the setup and remove it at
 * the end. Only the column test shows its dialog, because it measures a list that has been filled
 * and laid out.
 */
#include "shell/WidgetFileDialog.h"

#include "platform/AppProfile.h"

#include <QApplication>
#include <QDeadlineTimer>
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
        // With this option off, Qt asks before an existing file is replaced.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open File"));
        // The expected list comes from the program's own conversion, so this checks that the
        // filters are passed on, not how the string is split at its bars.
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
    // A type with one plain pattern gives its own extension: "PDF reports (*.pdf)" yields pdf
    // although the default is cfg. Whatever names no single extension keeps the default: a bare *,
    // two patterns, a wildcard inside the extension, or no parentheses at all.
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
        // Canonical paths on both sides, since the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(sub).canonicalPath());
    }
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    {
        QFileDialog dialog;
        SetUpFileDialog(dialog, request);
        // canonicalPath() is empty for a folder that does not exist, so the removed one is
        // compared by its absolute path.
        EXPECT_NE(dialog.directory().absolutePath(), QDir(sub).absolutePath());
    }
    // Left in the profile, the entry could set the starting folder of dialogs in later tests.
    AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("LastFolder"));
}

TEST(WidgetFileDialog, SavingOffersTheNameTheFileAlreadyHasInItsFolder)
{
    QTemporaryDir folder;
    const QString sub = folder.filePath(QStringLiteral("unit-7"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // The last folder is the parent of the file's own, so the two can be told apart: the file's
    // folder has to win.
    AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("LastFolder"), folder.path());
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;
    request.strFileName = sub + QStringLiteral("/tx01.cfg");
    {
        QFileDialog dialog;
        // Qt's own dialog keeps the name in its widgets, so selectedFiles() can be read without
        // showing it.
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
        // Only the folder part of the request is dropped: the last folder takes its place and the
        // name tx02.cfg stays.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName(), QStringLiteral("tx02.cfg"));
    }
    AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("LastFolder"));
}

TEST(WidgetFileDialog, TheListsColumnsShowTheirTextsWhole)
{
    QTemporaryDir folder;
    for (const char* name : {"commissioning-line-4-north-cabinet-tt101.cfg", "tx01.cfg"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A little over 600 KiB, so the size column has a longer text to fit than a few bytes
        // would give.
        file.write("[HEAD]\r\nMODEL=ZN4KV-1\r\n" + QByteArray(600 * 1024, ';'));
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    FILEDIALOGREQUEST request;
    request.strFilter = QStringLiteral("Parameter files (*.cfg)|*.cfg|All files (*.*)|*.*||");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    SetUpFileDialog(dialog, request);
    // Set after the setup, which can pick a starting folder of its own and would then replace this
    // one.
    dialog.setDirectory(folder.path());
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // The list is filled by a thread of its own, its types last.
    const QAbstractItemModel* model = list->model();
    // The three rows are the two files and the backups folder; column 2 is the type. Measured
    // earlier, the widths would be judged against unfinished texts.
    auto filled = [&] {
        if (model->rowCount(list->rootIndex()) < 3)
            return false;
        for (int row = 0; row < 3; ++row)
            if (model->index(row, 2, list->rootIndex()).data().toString().isEmpty())
                return false;
        return true;
    };
    // The rows reach the model through the event loop, so it has to run while waiting; a plain
    // sleep would not fill the list. Gives up after ten seconds.
    for (QDeadlineTimer deadline(10000); !filled() && !deadline.hasExpired();)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(filled());
    // One more pass for layout work the last rows may have queued.
    QApplication::processEvents();
    const QHeaderView* header = list->header();
    const QFontMetrics fm(list->font());
    // Every column in view; the size, type and date of every row and each
    // heading as wide as their columns; the name takes what is left.
    EXPECT_LE(header->length(), list->viewport()->width());
    // Column 0, the name, is left out because it may be cut short. The 8 pixels are room beside
    // the text: one 60 pixels wide needs a column of at least 68.
    for (int column = 1; column <= 3; ++column) {
        const QString heading = header->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), fm.horizontalAdvance(heading) + 8) << heading.toStdString();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QString text = model->index(row, column, list->rootIndex()).data().toString();
            EXPECT_GE(header->sectionSize(column), fm.horizontalAdvance(text) + 8) << text.toStdString();
        }
        EXPECT_GT(header->sectionSize(0), header->sectionSize(column));
    }
}
