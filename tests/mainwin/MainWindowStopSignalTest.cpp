// The window told to end by a signal (Ctrl+C, a kill, a closed terminal):
// nobody is asked, a download under way is cut short, the device it was
// writing or whose outputs are held fixed goes back to normal operation,
// what the device may hold and the signal are said, and the window closes.
#include "MainWindowTestSupport.h"

#include "device/AsFoundBackup.h"
#include "language/LanguageModule.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "pages/Templates.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "platform/SerialPort.h"
#include "platform/StopSignals.h"
#include "shell/Templates.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <csignal>

using namespace MainWindowTest;

namespace
{
QString Msg(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

// A simulated device whose serving thread never takes a stop signal: the
// window's thread is the one to see it, as in the program.
std::unique_ptr<Device> QuietDevice(const CSimOptions& options)
{
    const CStopSignals::CBlocked blocked;
    return std::make_unique<Device>(options);
}

// Answers slowed a little, so that a test can act while a transfer runs.
CSimOptions Slow(char type = 'V')
{
    CSimOptions options = Device::Options(type);
    options.m_nTurnaroundMs = 2;
    return options;
}

// Whether the device's status word reads the outputs held fixed.
bool OutputsFixed(CDeviceSimulator& sim)
{
    return sim.ReadAnswer(0, 1).mid(1).trimmed().toInt() & CParBase::kStatusOutputFixed;
}

QString StoppedBy(int signal)
{
    return FormatMessageText(Msg("IDS_MSG_STOPPED_BY_SIGNAL"), {CStopSignals::Name(signal)});
}

void StartDownload(Window& window)
{
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    window->Button(MainIds::Download)->click();
}

// The file pane: what the device holds by default, with one setting changed.
std::unique_ptr<CParBase> ChangedFile()
{
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    return set;
}

// Connects, and downloads the changed file with Write at its preview (the
// window's stand-in for the person answers nothing else). From
// the preview on the device answers as slowly as Slow's, so that a test can
// act while it writes however quick it was before.
void BeginDownload(Window& window, Device& device)
{
    window.m_onModal = [&device](QDialog& dialog) {
        const bool preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog) != nullptr;
        if (preview)
            device.Sim().SetTurnaround(Slow().m_nTurnaroundMs);
        return static_cast<int>(preview ? QDialog::Accepted : QDialog::Rejected);
    };
    ASSERT_TRUE(window.ConnectTo(device));
    StartDownload(window);
}

// Each test catches the stop signals itself and leaves no record of an
// incomplete download behind.
class StopSignalIn : public ::testing::Test
{
protected:
    void SetUp() override { CAsFoundBackup::SetEnabled(true); }

    const NoIncompleteDownload m_noRecord;
    CStopSignals m_stops;
    Boxes m_boxes;
};

class StopSignal : public StopSignalIn, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(StopSignal, DuringTheWritingTheDownloadIsCutShortAndTheDeviceReturnedToNormal)
{
    const int signal = GetParam();
    const std::unique_ptr<Device> device = QuietDevice(Device::Options('V'));
    Window window(ChangedFile());
    ASSERT_NO_FATAL_FAILURE(BeginDownload(window, *device));
    ASSERT_TRUE(WaitFor([&] { return !device->Sim().ModeHistory().empty(); }, 60000));
    const size_t writtenBefore = device->Sim().Commands().size();

    CStopSignals::Raise(signal);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_EQ(window->StopSignal(), signal);
    // Nobody was asked anything.
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_EQ(window.m_nModals, 1); // the preview, before the signal

    // Cut short: far fewer commands than the writing has left, then mode 0.
    const std::vector<CModeChange> modes = device->Sim().ModeHistory();
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes.front().m_nMode, 3);
    EXPECT_EQ(modes.back().m_nMode, 0);
    EXPECT_EQ(device->Sim().OperatingMode(), 0);
    EXPECT_LT(device->Sim().Commands().size() - writtenBefore, 100u);

    // The report: the signal, the return, and what the device may hold now
    // with its backup, which the profile keeps for the next run.
    const QString report = window->StopReport();
    const QString backup =
        AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("IncompleteDownloadBackup"));
    EXPECT_TRUE(QFileInfo(backup).isFile()) << backup.toStdString();
    EXPECT_EQ(report, QStringList({StoppedBy(signal), Msg("IDS_MSG_STOP_RETURNED_TO_NORMAL"),
                                   FormatMessageText(Msg("IDS_MSG_DOWNLOAD_MIXED"), {backup})})
                          .join(QLatin1Char('\n')));
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("IncompleteDownloadModel")),
              QStringLiteral("ZN4KV-1"));
}

TEST_P(StopSignal, InTheLoopTestTheFixedOutputsAreReleased)
{
    const int signal = GetParam();
    const std::unique_ptr<Device> device = QuietDevice(Device::Options('V'));
    Window window(nullptr, 5);
    ASSERT_TRUE(window.ConnectTo(*device));
    CAOTestPage& page = window->m_aoTestPage;
    DlgItem<QPushButton>(&page, LoopTestIds::FixedOutput)->click();
    ASSERT_TRUE(WaitFor([&] { return device->Sim().OperatingMode() == 2; }));
    // Every output held at 50 %.
    ASSERT_TRUE(WaitFor([&] { return DlgItem(&page, LoopTestIds::Set)->isVisible(); }));
    DlgItem<QPushButton>(&page, LoopTestIds::Preset50)->click();
    DlgItem<QPushButton>(&page, LoopTestIds::Set)->click();
    ASSERT_TRUE(WaitFor([&] {
        for (int group = 1; group <= 4; ++group)
            if (device->Sim().Value(group, 5) != QByteArray("500000"))
                return false;
        return true;
    }));
    ASSERT_TRUE(OutputsFixed(device->Sim()));

    CStopSignals::Raise(signal);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_EQ(device->Sim().OperatingMode(), 0);
    EXPECT_FALSE(OutputsFixed(device->Sim()));
    EXPECT_EQ(window->StopReport(), StoppedBy(signal) + QLatin1Char('\n') + Msg("IDS_MSG_STOP_RETURNED_TO_NORMAL"));
}

INSTANTIATE_TEST_SUITE_P(EachSignal, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return CStopSignals::Name(info.param).toStdString();
                         });

TEST_F(StopSignalIn, ASecondSignalEndsAtOnceAndTheDeviceIsStillReturnedToNormal)
{
    const std::unique_ptr<Device> device = QuietDevice(Device::Options('V'));
    Window window(ChangedFile());
    ASSERT_NO_FATAL_FAILURE(BeginDownload(window, *device));
    ASSERT_TRUE(WaitFor([&] { return !device->Sim().ModeHistory().empty(); }, 60000));
    CStopSignals::Raise(SIGTERM);
    CStopSignals::Raise(SIGINT);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_EQ(device->Sim().OperatingMode(), 0);
    // The first signal is the one named; the download's end is known.
    EXPECT_TRUE(window->StopReport().startsWith(StoppedBy(SIGTERM) + QLatin1Char('\n') +
                                                Msg("IDS_MSG_STOP_RETURNED_TO_NORMAL")))
        << window->StopReport().toStdString();
    EXPECT_TRUE(window->StopReport().contains(
        AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("IncompleteDownloadBackup"))));
}

TEST_F(StopSignalIn, ThePreviewWritesNothingAndTheWindowCloses)
{
    const std::unique_ptr<Device> device = QuietDevice(Device::Options('V'));
    Window window(ChangedFile());
    // The signal comes while the question is open; Write is clicked after it.
    window.m_onModal = [&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<CDownloadPreviewDialog*>(&dialog), nullptr);
        CStopSignals::Raise(SIGHUP);
        EXPECT_TRUE(WaitFor([&] { return window->StopSignal() != 0; }));
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(window.ConnectTo(*device));
    StartDownload(window);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_TRUE(device->Sim().ModeHistory().empty());
    EXPECT_EQ(window->StopReport(), StoppedBy(SIGHUP) + QLatin1Char('\n') + Msg("IDS_MSG_STOP_NOTHING_WRITTEN"));
}

namespace
{
// A download stopped before or after its writing: nothing to return.
struct PhaseCase
{
    const char* name;
    // When the signal comes.
    std::function<bool(Window&, Device&)> due;
    bool nothingWritten;
    std::vector<int> modes;
    // Windows shown before the signal (the preview); none after it.
    int modals;
};

class StopSignalInDownload : public StopSignalIn, public ::testing::WithParamInterface<PhaseCase>
{
};
} // namespace

TEST_P(StopSignalInDownload, EndsWithoutWritingAndSaysWhatWasDone)
{
    const PhaseCase& c = GetParam();
    const std::unique_ptr<Device> device = QuietDevice(Slow());
    Window window(ChangedFile());
    ASSERT_NO_FATAL_FAILURE(BeginDownload(window, *device));
    ASSERT_TRUE(WaitFor([&] { return c.due(window, *device); }, 60000));
    CStopSignals::Raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_EQ(window.m_nModals, c.modals);
    std::vector<int> modes;
    for (const CModeChange& change : device->Sim().ModeHistory())
        modes.push_back(change.m_nMode);
    EXPECT_EQ(modes, c.modes);
    EXPECT_EQ(device->Sim().OperatingMode(), 0);
    EXPECT_EQ(window->StopReport(), c.nothingWritten
                                        ? StoppedBy(SIGTERM) + QLatin1Char('\n') + Msg("IDS_MSG_STOP_NOTHING_WRITTEN")
                                        : StoppedBy(SIGTERM));
    // Neither has a download left to put right.
    EXPECT_TRUE(AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("IncompleteDownloadModel")).isEmpty());
}

namespace
{
// The download reads the device for its backup.
bool Reading(Window& window, Device& device)
{
    return window->IsOperationRunning() && window->DownloadStep() == EDownloadStep::ReadingAsFound &&
           device.Sim().CommandCount() > 0;
}

// The download has written everything and reads it back.
bool Verifying(Window& window, Device&)
{
    return window->StatusLine()->text() == LangText(QStringLiteral("IDS_VERIFYING"));
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Phases, StopSignalInDownload,
                         ::testing::Values(PhaseCase{"Reading", Reading, true, {}, 0},
                                           PhaseCase{"Verifying", Verifying, false, {3, 0}, 1}),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.name); });

TEST_F(StopSignalIn, AQuestionOpenWhenTheSignalComesDoesNotDecide)
{
    const std::unique_ptr<Device> device = QuietDevice(Device::Options('V'));
    Window window(nullptr, 5);
    ASSERT_TRUE(window.ConnectTo(*device));
    window->m_aoTestPage.OnFixedOutput();
    ASSERT_TRUE(WaitFor([&] { return device->Sim().OperatingMode() == 2; }));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    // Closing asks whether the outputs go back to normal; the signal comes
    // while the question is open, and No is clicked after it.
    int questions = 0;
    const MessageBoxHandler previous =
        SetMessageBoxHandler([&](const QString&, const QString&, MessageIcon, MessageButtons) {
            ++questions;
            CStopSignals::Raise(SIGTERM);
            EXPECT_TRUE(WaitFor([&] { return window->StopSignal() != 0; }));
            return static_cast<int>(IDNO);
        });
    window->close();
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    SetMessageBoxHandler(previous);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(device->Sim().OperatingMode(), 0);
    EXPECT_EQ(window->StopReport(), StoppedBy(SIGTERM) + QLatin1Char('\n') + Msg("IDS_MSG_STOP_RETURNED_TO_NORMAL"));
}

TEST_F(StopSignalIn, ADeviceThatWasNotWrittenOrHeldIsLeftAlone)
{
    struct Case
    {
        const char* name;
        bool connect;
    };
    for (const Case c : {Case{"polling", true}, Case{"disconnected", false}}) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Device> device = QuietDevice(Device::Options('T'));
        Window window;
        if (c.connect) {
            ASSERT_TRUE(window.ConnectTo(*device));
        }
        CStopSignals::Raise(SIGTERM);
        ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
        EXPECT_EQ(window->StopReport(), StoppedBy(SIGTERM));
        // No operating mode written.
        EXPECT_TRUE(device->Sim().ModeHistory().empty());
        EXPECT_TRUE(m_boxes.Take().empty());
        CStopSignals::Reset();
    }
}

TEST_F(StopSignalIn, ADeviceThatDoesNotAnswerIsNamedWithTheCommandThatReturnsIt)
{
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    const std::unique_ptr<Device> device = QuietDevice(options);
    device->Sim().SetFaults(false);
    Window window(nullptr, 5);
    ASSERT_TRUE(window.ConnectTo(*device));
    window->m_aoTestPage.OnFixedOutput();
    // Silent once the page has read the held outputs.
    ASSERT_TRUE(WaitFor([&] { return device->Sim().OperatingMode() == 2 && !window->m_aoTestPage.IsBusy(); }));
    device->Sim().SetFaults(true);
    CStopSignals::Raise(SIGINT);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(m_boxes.Take().empty());
    EXPECT_EQ(device->Sim().OperatingMode(), 2);
    const QString port = SerialDevicePath(device->Port());
    EXPECT_EQ(window->StopReport(),
              StoppedBy(SIGINT) + QLatin1Char('\n') +
                  FormatMessageText(Msg("IDS_MSG_NORMAL_NOT_RESTORED"), {QDir::toNativeSeparators(port)}));
    EXPECT_TRUE(
        window->StopReport().contains(QStringLiteral("orvanto-cli --port ") + port + QStringLiteral(" normal")));
}

TEST_F(StopSignalIn, ADeviceWhoseReturnFailedEarlierIsReturnedBeforeTheEnd)
{
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    const std::unique_ptr<Device> device = QuietDevice(options);
    device->Sim().SetFaults(false);
    CIncompleteDownload().Failed(QStringLiteral("ZN4KV-1"), QString());
    Window window;
    // Silent for the return to normal operation after the first poll that
    // found it online, answering again from the reminder on: the polls
    // after it find the device at once, and nothing says it left setting
    // mode.
    window->m_onPolled = [&] {
        if (window->IsReturningToNormal())
            device->Sim().SetFaults(true);
    };
    int reminders = 0;
    const MessageBoxHandler previous =
        SetMessageBoxHandler([&](const QString&, const QString&, MessageIcon, MessageButtons) {
            ++reminders;
            window->m_onPolled = nullptr;
            device->Sim().SetFaults(false);
            return static_cast<int>(IDOK);
        });
    window->m_strPortOverride = device->Port();
    window->OnConnect();
    ASSERT_TRUE(WaitFor([&] { return window->State() == CNVXDlg::kStateOnline && window->OnlineRun() >= 2; }, 20000));
    SetMessageBoxHandler(previous);
    ASSERT_EQ(reminders, 1);
    ASSERT_TRUE(device->Sim().ModeHistory().empty());

    CStopSignals::Raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 20000));
    ASSERT_EQ(device->Sim().ModeHistory().size(), 1u);
    EXPECT_EQ(device->Sim().ModeHistory().back().m_nMode, 0);
    EXPECT_EQ(window->StopReport(), QStringList({StoppedBy(SIGTERM), Msg("IDS_MSG_STOP_RETURNED_TO_NORMAL"),
                                                 Msg("IDS_MSG_DOWNLOAD_MIXED_NO_BACKUP")})
                                        .join(QLatin1Char('\n')));
}
