// Cancel of an Upload, Compare or Download: the button and Escape while it
// runs, what each leaves behind at each phase, and a close that asks.
#include "MainWindowTestSupport.h"

#include "platform/AppProfile.h"
#include "shell/Templates.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
// Answers slowed a little, so that a test can act while a transfer runs.
CSimOptions Slow()
{
    CSimOptions options = Device::Options('V');
    options.m_nTurnaroundMs = 2;
    return options;
}

std::unique_ptr<CParBase> EditedFile()
{
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    return set;
}

QString Record(const char* key)
{
    return AppProfile::GetString(QStringLiteral("Settings"), QString::fromLatin1(key));
}

enum class ECancel { Button, Escape };

void Cancel(CNVXDlg& window, ECancel how)
{
    if (how == ECancel::Button) {
        QPushButton* cancel = window.Button(MainIds::Cancel);
        ASSERT_TRUE(cancel->isVisible());
        ASSERT_TRUE(cancel->isEnabled());
        cancel->click();
    } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
    }
}
} // namespace

// Each operation cancelled at each phase: the file pane, the device and the
// feedback line afterwards.
TEST(MainWindowCancel, EachOperationCancelledAtEachPhase)
{
    struct CASE
    {
        const char* name;
        int button;
        // Cancelled once the device has been asked this many commands, or
        // (when 0) once the writing has begun.
        int afterCommands;
        ECancel how;
        const char* feedbackKey;
    };
    const CASE cases[] = {
        {"upload, button", MainIds::Upload, 30, ECancel::Button, "IDS_MSG_UPLOAD_CANCELLED"},
        {"upload, Escape", MainIds::Upload, 30, ECancel::Escape, "IDS_MSG_UPLOAD_CANCELLED"},
        {"compare", MainIds::Compare, 30, ECancel::Button, "IDS_MSG_COMPARE_CANCELLED"},
        {"download while reading as found", MainIds::Download, 30, ECancel::Button, nullptr},
        {"download while writing", MainIds::Download, 0, ECancel::Escape, nullptr},
    };
    const NoDownloadPreview noPreview;
    const NoIncompleteDownload noIncomplete;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        Device device(Slow());
        Window window(EditedFile());
        ASSERT_TRUE(window.ConnectTo(device));
        const QString fileBefore = window->FileSet()->GetItemString(52);
        EXPECT_FALSE(window->Button(MainIds::Cancel)->isVisible());
        if (c.button == MainIds::Download)
            window->EditingBox()->click();
        const quint64 before = device.Sim().CommandCount();
        window->Button(c.button)->click();
        ASSERT_TRUE(window->IsOperationRunning());
        if (c.afterCommands > 0)
            ASSERT_TRUE(WaitFor([&] { return device.Sim().CommandCount() > before + c.afterCommands; }));
        else
            ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 3; }, 60000));
        ASSERT_NO_FATAL_FAILURE(Cancel(*window, c.how));
        ASSERT_TRUE(window.WaitForOperationEnd(60000));
        EXPECT_FALSE(window->Button(MainIds::Cancel)->isVisible());
        // The file pane is as it was.
        EXPECT_EQ(window->FileSet()->GetItemString(52), fileBefore);
        EXPECT_EQ(device.Sim().OperatingMode(), 0);
        const std::vector<Box> shown = boxes.Take();
        if (c.button != MainIds::Download) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(window->FeedbackLine()->toolTip(), LangMessage(QString::fromLatin1(c.feedbackKey)));
        } else if (c.afterCommands > 0) {
            // Nothing written.
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(device.Sim().ModeHistory().empty());
            EXPECT_EQ(window->FeedbackLine()->toolTip(), LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
            EXPECT_TRUE(Record("IncompleteDownloadModel").isEmpty());
        } else {
            // Stopped part-way: said as a failed download is, with its backup.
            ASSERT_EQ(shown.size(), 1u);
            const QString backup = Record("IncompleteDownloadBackup");
            EXPECT_FALSE(backup.isEmpty());
            EXPECT_TRUE(shown[0].text.contains(LangMessage(QStringLiteral("IDS_MSG_OPERATION_CANCELLED"))))
                << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(backup))) << shown[0].text.toStdString();
            CIncompleteDownload().Clear();
        }
        // The polls go on.
        const int polls = window->PollCount();
        EXPECT_TRUE(WaitFor([&] { return window->PollCount() > polls + 1 && window->State() == 2; }));
    }
}

// A close while an operation runs asks whether to cancel it: No lets it run
// to its end, then the window closes; Yes cancels it first.
TEST(MainWindowCancel, ACloseDuringAnUploadAsksWhetherToCancelIt)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        Boxes boxes;
        Device device(Slow());
        Window window;
        ASSERT_TRUE(window.ConnectTo(device));
        window->Button(MainIds::Upload)->click();
        ASSERT_TRUE(window->IsOperationRunning());
        boxes.Answer(answer);
        EXPECT_FALSE(window->close());
        ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 60000));
        const std::vector<Box> shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
        // Run to its end, the upload fills the file pane; cancelled, it
        // leaves it.
        EXPECT_EQ(window->FeedbackLine()->toolTip(),
                  LangMessage(answer == IDYES ? QStringLiteral("IDS_MSG_UPLOAD_CANCELLED")
                                              : QStringLiteral("IDS_MSG_UPLOAD_DONE")));
    }
}
