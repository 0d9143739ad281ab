#include "shell/WidgetFileDialog.h"

#include <QFileDialog>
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
