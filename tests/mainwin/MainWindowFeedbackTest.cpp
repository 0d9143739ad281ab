// What the window tells after each command, in both languages: the
// feedback line under the panes, the title with the file pane's file and
// its unsaved-changes mark, the question before unsaved changes are
// replaced, and the files opened or saved last on Open's context menu.
#include "MainWindowTestSupport.h"

#include "device/AsFoundBackup.h"
#include "language/LanguageModule.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "shell/RecentFiles.h"
#include "shell/WidgetMessageBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
// The parameter is the language module number, 0 or 1, so each test of this fixture runs once per
// language. The module is loaded in SetUp, before a test body builds its window, and the expected
// texts are then looked up in that same module.
class Feedback : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        LoadLanguageModule(GetParam());
        ForgetRecentFiles();
    }
    void TearDown() override
    {
        // Puts back what outlives a test: the recent files kept in the profile, and the language
        // module, which is set to 0 again so that later tests do not inherit this run's language.
        ForgetRecentFiles();
        LoadLanguageModule(0);
    }
    static void ForgetRecentFiles()
    {
        // The list is stored under numbered keys, RecentFile1 and up, in the application profile.
        // Entries left from another test would break the one that expects an empty list at its
        // start.
        for (int i = 1; i <= 6; ++i)
            AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("RecentFile%1").arg(i));
    }
    // The suffix keeps the pictures of the two language runs apart. With parameter 1,
    // "unsaved-changes-question" becomes "unsaved-changes-question-ja", so the second run does not
    // overwrite the first.
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

QString Msg(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

// Builds the expected title from the loaded language's own pattern, so the same check serves both
// languages. The unsaved mark belongs to the file argument: a changed file is passed as
// "plant-a.cfg*".
QString Title(const QString& file, const QString& rest = QStringLiteral("ORVANTO"))
{
    return FormatMessageText(LangText(QStringLiteral("IDS_TITLE_WITH_FILE")), {file, rest});
}

// An edit of the file pane's list as the person makes it: the value goes
// into the set, the list tells its observers.
void EditFilePane(CNVXDlg& window, const QString& value)
{
    CParameterListCtrl& list = window.m_fileSettingPage.m_list;
    // A fatal assertion in a helper ends only the helper. The calling test goes on, without the
    // edit.
    ASSERT_NE(list.m_pSet, nullptr);
    list.m_pSet->SetItemString(52, value, true);
    list.NotifyObservers();
    // The window hears of it through its event queue.
    QApplication::processEvents();
}

// Checks the tip, which must hold the full text, apart from the visible line, which must fit its
// label. The visible text has to equal the full one only if that fits: for a 500 pixel text in a
// 400 pixel line, just the tip and the width are checked. Messages with a long temporary path can
// take that way.
void ExpectFeedback(const CNVXDlg& window, const QString& text)
{
    // The whole text is the tip; the line shows it (shortened only when it
    // would not fit).
    const QLabel* line = window.FeedbackLine();
    EXPECT_EQ(line->toolTip(), text);
    EXPECT_TRUE(line->isVisible());
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
    if (QFontMetrics(line->font()).horizontalAdvance(text) <= line->width()) {
        EXPECT_EQ(line->text(), text);
    }
}
} // namespace

TEST_P(Feedback, TheTitleNamesTheFileAndMarksUnsavedChanges)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Window window;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVANTO"));
    EXPECT_FALSE(window->IsFileModified());

    // The value of item 52 stands for the whole settings here: the tests change it through this
    // helper and read it back to tell which set is in the pane.
    EditFilePane(*window, QStringLiteral("12.000"));
    EXPECT_TRUE(window->IsFileModified());
    // Without a file the title uses the language's word for an untitled one. The mark is appended
    // to that word before the pattern is filled in.
    EXPECT_EQ(window->windowTitle(), Title(LangText(QStringLiteral("IDS_TITLE_UNTITLED")) + QLatin1Char('*')));

    const QString path = dir.filePath(QStringLiteral("plant-a.cfg"));
    // The dialog's answer has to be set before the click, because the click runs the whole save,
    // dialog included, before it returns.
    dialogs.Choose(path);
    window->Button(MainIds::SaveFile)->click();
    EXPECT_FALSE(window->IsFileModified());
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("plant-a.cfg")));
    ExpectFeedback(*window, FormatMessageText(Msg("IDS_MSG_SAVED_TO"), {path}));

    // An edit that puts the saved value back leaves nothing unsaved.
    EditFilePane(*window, QStringLiteral("16.000"));
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("plant-a.cfg*")));
    // 12.000 is the value saved above, not the one the window started with. The mark must
    // therefore come from a comparison with the saved state; a flag set by each edit would still
    // show it here.
    EditFilePane(*window, QStringLiteral("12.000"));
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("plant-a.cfg")));

    // A report is not the settings' file: the changes stay unsaved.
    EditFilePane(*window, QStringLiteral("8.000"));
    const QString report = dir.filePath(QStringLiteral("plant-a.csv"));
    dialogs.Choose(report);
    window->Button(MainIds::SaveFile)->click();
    EXPECT_TRUE(window->IsFileModified());
    ExpectFeedback(*window, FormatMessageText(Msg("IDS_MSG_SAVED_TO"), {report}));
    EXPECT_EQ(boxes.Count(), 0u);
}

namespace
{
enum class Command { Open, Select, Close };

// One row of the table: a command, the answer given to the question, and the two results expected.
// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct QuestionCase
{
    const char* name;
    Command command;
    int answer;
    // For Open and Select this means the pane holds another set object; for Close it means the
    // window is no longer visible.
    bool replaced;
    // Whether other.cfg holds the edited 12.000 at the end, in place of the 8.000 it was created
    // with.
    bool saved;
};

class UnsavedChanges : public ::testing::TestWithParam<QuestionCase>
{
protected:
    void TearDown() override
    {
        for (int i = 1; i <= 5; ++i)
            AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("RecentFile%1").arg(i));
    }
};
} // namespace

TEST_P(UnsavedChanges, AreAskedForBeforeTheyAreReplaced)
{
    const QuestionCase& c = GetParam();
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Window window;
    // A file to open, holding other settings than the edit.
    const QString other = dir.filePath(QStringLiteral("other.cfg"));
    {
        auto set = CreateParameterSet(0);
        set->SetItemString(52, QStringLiteral("8.000"), true);
        ASSERT_NO_THROW(set->SaveFile(other));
    }
    EditFilePane(*window, QStringLiteral("12.000"));
    // Taken after the edit, so that a different pointer later on can only come from the command
    // under test.
    const CParBase* before = window->FileSet();
    // The one path serves both dialogs. In OpenYes the edit is first saved into other.cfg and the
    // same file is then opened, so the pane gets a new set that again holds 12.000.
    dialogs.Choose(other);
    boxes.Answer(c.answer);
    window.m_nMenuChoice = 3;

    switch (c.command) {
    case Command::Open:
        window->Button(MainIds::OpenFile)->click();
        break;
    case Command::Select:
        window->Button(MainIds::SelectModel)->click();
        break;
    case Command::Close:
        window->close();
        break;
    }
    const std::vector<Box> shown = boxes.Take();
    // Exactly one box: the question is asked once, and no error message comes with it.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, FormatMessageText(Msg("IDS_MSG_UNSAVED_CHANGES"), {}));
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNoCancel);

    // Closing brings no new set into the pane, so the window's visibility is looked at instead of
    // the pointer.
    const bool replaced = c.command == Command::Close ? !window->isVisible() : window->FileSet() != before;
    EXPECT_EQ(replaced, c.replaced);
    if (c.replaced && c.command != Command::Close) {
        EXPECT_FALSE(window->IsFileModified());
    }
    // After Cancel both the edit and its unsaved state must still be there, as if the command had
    // never been given.
    if (!c.replaced) {
        EXPECT_TRUE(window->IsFileModified());
        EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("12.000"));
    }
    // Yes saves first (here into the file chosen, which then holds the edit).
    auto saved = CreateParameterSet(0);
    saved->LoadFile(other);
    EXPECT_EQ(saved->GetItemString(52) == QStringLiteral("12.000"), c.saved);
}

// The columns after the answer are replaced and saved. Cancel gives neither, No replaces without
// saving, and Yes does both.
INSTANTIATE_TEST_SUITE_P(Answers, UnsavedChanges,
                         ::testing::Values(QuestionCase{"OpenCancel", Command::Open, IDCANCEL, false, false},
                                           QuestionCase{"OpenNo", Command::Open, IDNO, true, false},
                                           QuestionCase{"OpenYes", Command::Open, IDYES, true, true},
                                           QuestionCase{"SelectCancel", Command::Select, IDCANCEL, false, false},
                                           QuestionCase{"SelectNo", Command::Select, IDNO, true, false},
                                           QuestionCase{"CloseCancel", Command::Close, IDCANCEL, false, false},
                                           QuestionCase{"CloseNo", Command::Close, IDNO, true, false},
                                           QuestionCase{"CloseYes", Command::Close, IDYES, true, true}),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UnsavedChangesOfAnUpload, AreAskedForAndCancelLeavesTheDeviceUnread)
{
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    EditFilePane(*window, QStringLiteral("12.000"));
    boxes.Answer(IDCANCEL);
    window->Button(MainIds::Upload)->click();
    EXPECT_EQ(boxes.Take().size(), 1u);
    // The question comes before the transfer starts, so after Cancel no operation may be running.
    EXPECT_FALSE(window->IsOperationRunning());
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("12.000"));
    // The edit is still unsaved after Cancel, so the second click must ask again. No then lets the
    // upload replace it.
    boxes.Answer(IDNO);
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(boxes.Take().size(), 1u);
    // Relies on the simulated device holding something other than 12.000 for this item; otherwise
    // the upload could not be told from the edit.
    EXPECT_NE(window->FileSet()->GetItemString(52), QStringLiteral("12.000"));
    EXPECT_FALSE(window->IsFileModified());
}

TEST_P(Feedback, EachFinishedTransferIsConfirmed)
{
    // The download message checked below is the one that names a backup file, so backups have to
    // be on before the transfer.
    CAsFoundBackup::SetEnabled(true);
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    ExpectFeedback(*window, Msg("IDS_MSG_UPLOAD_DONE"));

    window->Button(MainIds::Compare)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    ExpectFeedback(*window, Msg("IDS_MSG_COMPARE_DONE"));

    window->EditingBox()->click();
    // The device changed since the upload (a device holding the file
    // already is not written): written without a preview.
    device.Sim().SetValue(1, 12, "40000 160000");
    // Has a name so that it lives to the end of the test. An unnamed temporary would be gone
    // before the download is clicked.
    const NoDownloadPreview direct;
    // The click only starts the transfer. The empty line must be checked before the wait below,
    // since the final message is there once the transfer has ended.
    window->Button(MainIds::Download)->click();
    // The line is cleared while a transfer runs.
    EXPECT_EQ(window->FeedbackLine()->text(), QString());
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    const QString text = window->FeedbackLine()->toolTip();
    // Complete once read back: what the read-back found, then the backup.
    ASSERT_FALSE(window->VerifyResult().isEmpty());
    // Filling the pattern with an empty path gives all the text in front of the path. Cutting that
    // off the real message leaves the backup's path, which works only while the path is the last
    // thing in the pattern, in both languages.
    const QString prefix =
        FormatMessageText(Msg("IDS_MSG_DOWNLOAD_VERIFIED_BACKUP"), {window->VerifyResult(), QString()});
    ASSERT_TRUE(text.startsWith(prefix)) << text.toStdString();
    const QString backup = text.mid(prefix.size());
    EXPECT_TRUE(QFileInfo(backup).isFile()) << backup.toStdString();
    ExpectFeedback(*window, text);
    window->ShowSteadyLinkState();
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-download-complete"))));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(Feedback, OpensContextMenuListsTheLastFiveFilesNewestFirst)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Window window;
    EXPECT_TRUE(CRecentFiles::Load().isEmpty());
    // Nothing opened or saved yet: no menu.
    window->OnRecentFiles(QPoint());
    EXPECT_TRUE(window.m_menuTexts.empty());

    QStringList paths;
    // Six files for a list of five, so unit-1.cfg drops out. Each gets its own value, 5.000 for
    // unit-1.cfg up to 10.000 for unit-6.cfg, which later shows which one is open.
    for (int i = 1; i <= 6; ++i) {
        paths << dir.filePath(QStringLiteral("unit-%1.cfg").arg(i));
        EditFilePane(*window, QStringLiteral("%1.000").arg(4 + i));
        dialogs.Choose(paths.last());
        window->Button(MainIds::SaveFile)->click();
    }
    // Opening one again puts it first, once.
    dialogs.Choose(paths[3]);
    window->Button(MainIds::OpenFile)->click();
    ExpectFeedback(*window, FormatMessageText(Msg("IDS_MSG_OPENED"), {paths[3]}));
    // After the saves the order is unit 6, 5, 4, 3, 2. Opening unit-4.cfg (paths[3]) moves it to
    // the front and gives 4, 6, 5, 3, 2.
    const QStringList expected = {paths[3], paths[5], paths[4], paths[2], paths[1]};
    EXPECT_EQ(CRecentFiles::Load(), expected);

    // The choice counts from zero and must be set before the menu is asked for: 2 is the third
    // entry, paths[4], which is unit-5.cfg with the value 9.000.
    window.m_nMenuChoice = 2;
    window->OnRecentFiles(QPoint());
    ASSERT_EQ(window.m_menuTexts.size(), 5u);
    // The menu shows the order from before the choice, with numbers from 1 as shortcut keys: the
    // first entry is "&1 " and the path of unit-4.cfg.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.m_menuTexts[i], QStringLiteral("&%1 %2").arg(i + 1).arg(expected[i]));
    // The third entry is open now.
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("9.000"));
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("unit-5.cfg")));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(Feedback, SaveOffersTheNameOfTheFileInThePane)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tx01.cfg"));
    {
        // This window is gone at the end of the block, so the next one starts with no file in its
        // pane, while tx01.cfg stays on disk to be opened.
        Window window;
        dialogs.Choose(path);
        window->Button(MainIds::SaveFile)->click();
    }
    Window window;
    // A pane that holds no file offers none.
    dialogs.Choose(QString());
    window->Button(MainIds::SaveFile)->click();
    // The dialogs object outlives both windows and counts the requests of both: one save from the
    // first window and one from the second. The open and the last save below make four.
    ASSERT_EQ(dialogs.m_requests.size(), 2u);
    EXPECT_EQ(dialogs.m_requests.back().strFileName, QString());
    dialogs.Choose(path);
    window->Button(MainIds::OpenFile)->click();
    ASSERT_EQ(window->windowTitle(), Title(QStringLiteral("tx01.cfg")));
    dialogs.Choose(QString());
    window->Button(MainIds::SaveFile)->click();
    ASSERT_EQ(dialogs.m_requests.size(), 4u);
    EXPECT_EQ(dialogs.m_requests.back().eMode, FileDialogMode::Save);
    // The save dialog is offered the full path, not just the file's name.
    EXPECT_EQ(dialogs.m_requests.back().strFileName, path);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(Feedback, TheQuestionAndItsButtonsFit)
{
    // The window's texts are the language's.
    Window window;
    // The box is only built here, not run, so the test keeps control and can measure it after
    // showing it.
    const std::unique_ptr<QMessageBox> box =
        CreateWidgetMessageBox(FormatMessageText(Msg("IDS_MSG_UNSAVED_CHANGES"), {}), QString(), MessageIcon::Question,
                               MessageButtons::YesNoCancel);
    box->show();
    // Lets the layout give the buttons their final widths before they are measured.
    QApplication::processEvents();
    // A button narrower than its size hint would cut off its label, which depends on the
    // language's wording.
    for (QAbstractButton* button : box->buttons())
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_TRUE(box->grab().save(ShotPath(Name("unsaved-changes-question"))));
}

TEST_P(Feedback, TheLanguageSwitchKeepsTheFileAndItsMark)
{
    FileDialogs dialogs;
    QTemporaryDir dir;
    {
        Window window;
        ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
        dialogs.Choose(dir.filePath(QStringLiteral("kept.cfg")));
        window->Button(MainIds::SaveFile)->click();
        // Made after the save, so the window is left with a named file and a change that the file
        // does not hold. Both have to survive the switch.
        EditFilePane(*window, QStringLiteral("12.000"));
        window->Button(MainIds::Language)->click();
        EXPECT_FALSE(window->isVisible());
    }
    // Takes over what the first window left behind when the language button closed it. That window
    // is already destroyed here, so the file name and the mark cannot come from it.
    Window window(Window::HandedOver{});
    EXPECT_TRUE(window->IsFileModified());
    EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("kept.cfg*")));
}

// Gives the runs readable names, so a failure shows its language at the end of the test's name
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Languages, Feedback, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
