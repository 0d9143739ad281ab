/*
 * Checks how a file dialog request is turned into the state of a QFileDialog, without ever showing
 * the dialog. Each request is applied to a fresh dialog, whose properties are then read back. The
 * starting folder comes from the application profile instead of the request, so the last test
 * writes that entry itself.
 */
#include "shell/WidgetFileDialog.h"

#include "platform/AppProfile.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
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
    // Only a type with one plain pattern supplies its own extension. A bare *, two patterns, a
    // wildcard inside the extension or no pattern at all fall back to the default, cfg here.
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
        // Canonical paths are compared so that a symbolic link in the temporary path makes no
        // difference.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(sub).canonicalPath());
    }
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    {
        QFileDialog dialog;
        SetUpFileDialog(dialog, request);
        // Absolute paths this time: canonicalPath() is empty for a folder that no longer exists.
        EXPECT_NE(dialog.directory().absolutePath(), QDir(sub).absolutePath());
    }
    // The profile entry outlasts this test, so it is taken out again for those that follow.
    AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("LastFolder"));
}
