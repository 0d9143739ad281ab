/*
 * Checks how bar-separated label and pattern pairs become Qt name filters, and how a dialog
 * request reaches a replaceable handler that answers in place of a real dialog.
 */
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

TEST(FileDialog, FilterPairsOfTheLanguageFilesBecomeNameFilters)
{
    struct Case
    {
        const char* filter;
        QStringList expected;
    };
    // Semicolons between patterns become blanks and "*.*" becomes "*". A pair lacking its pattern
    // is dropped without losing the next one: "No pattern||Texts|*.txt||" still yields the Texts
    // filter.
    const Case cases[] = {
        {"Table files (*.txt)|*.txt|All files (*.*)|*.*||",
         {QStringLiteral("Table files (*.txt) (*.txt)"), QStringLiteral("All files (*.*) (*)")}},
        {"Texts|*.txt;*.csv||", {QStringLiteral("Texts (*.txt *.csv)")}},
        {"テーブルファイル (*.txt)|*.txt||", {QStringLiteral("テーブルファイル (*.txt) (*.txt)")}},
        {"Half a pair|", {}},
        {"No pattern||Texts|*.txt||", {QStringLiteral("Texts (*.txt)")}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(FileDialog, WithoutAHandlerNothingIsChosenAndAHandlerAnswers)
{
    // The handler is shared state, so the earlier one is kept here and put back at the end.
    const FileDialogHandler previous = SetFileDialogHandler(nullptr);
    // The stale value shows that a refused request also clears the path.
    QString path = QStringLiteral("stale");
    EXPECT_FALSE(ShowFileDialog(FILEDIALOGREQUEST{}, &path));
    EXPECT_TRUE(path.isEmpty());

    FILEDIALOGREQUEST seen;
    SetFileDialogHandler([&](const FILEDIALOGREQUEST& request, QString* chosen) {
        seen = request;
        *chosen = QStringLiteral("/tmp/t.txt");
        return true;
    });
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;
    request.strTitle = QStringLiteral("Save File");
    EXPECT_TRUE(ShowFileDialog(request, &path));
    EXPECT_EQ(path, QStringLiteral("/tmp/t.txt"));
    EXPECT_EQ(seen.eMode, FileDialogMode::Save);
    EXPECT_EQ(seen.strTitle, QStringLiteral("Save File"));

    // A handler that says yes without a name has chosen nothing.
    SetFileDialogHandler([](const FILEDIALOGREQUEST&, QString*) { return true; });
    EXPECT_FALSE(ShowFileDialog(request, &path));
    SetFileDialogHandler(previous);
}
