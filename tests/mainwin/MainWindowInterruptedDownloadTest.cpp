// A download cut off by a pulled port leaves the device in setting mode:
// when the window reaches that device again (the port back, a new
// connection, a new run of the program) it returns it to normal operation
// before it shows it, and its reminder says so, until a download or an
// upload of that model has gone through.
#include "MainWindowTestSupport.h"

#include "device/AsFoundBackup.h"
#include "language/LanguageModule.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "platform/SerialPort.h"
#include "shell/Templates.h"
#include "shell/WidgetMessageBox.h"
#include "widgets/DialogTexts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
QString Msg(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

QString Record(const char* key)
{
    return AppProfile::GetString(QStringLiteral("Settings"), QString::fromLatin1(key));
}

std::unique_ptr<CParBase> ChangedFile()
{
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    return set;
}

// What the person saw in each message box, with what the window and the
// device were doing at that moment.
struct SeenBox
{
    QString text;
    MessageIcon icon;
    int windowState;
    int deviceMode;
};

class BoxWatch
{
public:
    explicit BoxWatch(Device& device) : m_device(device)
    {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString&, MessageIcon icon, MessageButtons) {
                m_seen.push_back({text, icon, m_pWindow ? m_pWindow->State() : -1, m_device.Sim().OperatingMode()});
                return static_cast<int>(IDOK);
            });
    }
    ~BoxWatch() { SetMessageBoxHandler(m_previous); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    void Watch(CNVXDlg* window) { m_pWindow = window; }
    std::vector<SeenBox> Take() { return std::exchange(m_seen, {}); }
    size_t Count() const { return m_seen.size(); }

private:
    Device& m_device;
    CNVXDlg* m_pWindow = nullptr;
    MessageBoxHandler m_previous;
    std::vector<SeenBox> m_seen;
};

void ShootBox(const QString& text, const QString& name)
{
    const std::unique_ptr<QMessageBox> box =
        CreateWidgetMessageBox(text, QString(), MessageIcon::Warning, MessageButtons::Ok);
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->grab().save(ShotPath(name)));
}

// Starts the download and pulls the port once it writes; returns once the
// download has failed. From the preview on each answer is slowed, so that
// the port goes while the writing has only begun; the device is quick
// before and after.
void DownloadCutOffByThePort(Window& window, Device& device)
{
    window.m_onModal = [&device](QDialog& dialog) {
        const bool preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog) != nullptr;
        if (preview)
            device.Sim().SetTurnaround(10);
        return static_cast<int>(preview ? QDialog::Accepted : QDialog::Rejected);
    };
    window->EditingBox()->click();
    window->Button(MainIds::Download)->click();
    const bool writing = WaitFor([&] { return !device.Sim().ModeHistory().empty(); }, 60000);
    device.Sim().HangUp();
    device.Sim().SetTurnaround(0);
    window.m_onModal = [](QDialog& dialog) {
        return static_cast<int>(dynamic_cast<CDownloadPreviewDialog*>(&dialog) ? QDialog::Accepted : QDialog::Rejected);
    };
    ASSERT_TRUE(writing);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
}

QString Reminder(bool returned, const QString& backup, const QString& port = {})
{
    return Msg("IDS_MSG_DOWNLOAD_INCOMPLETE_EARLIER") + QLatin1Char('\n') +
           (returned ? Msg("IDS_MSG_RETURNED_TO_NORMAL")
                     : FormatMessageText(Msg("IDS_MSG_NORMAL_NOT_RESTORED"), {port})) +
           QStringLiteral("\n\n") + FormatMessageText(Msg("IDS_MSG_DOWNLOAD_MIXED"), {backup});
}

class InterruptedDownload : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        LoadLanguageModule(GetParam());
        CAsFoundBackup::SetEnabled(true);
    }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }

    const NoIncompleteDownload m_noRecord;
};
} // namespace

TEST_P(InterruptedDownload, WhenThePortComesBackTheDeviceIsReturnedToNormalBeforeItIsShown)
{
    Device device;
    BoxWatch boxes(device);
    Window window(ChangedFile());
    boxes.Watch(&*window);
    ASSERT_TRUE(window.ConnectTo(device));
    DownloadCutOffByThePort(window, device);
    std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].icon, MessageIcon::Error);
    // Left in setting mode; the profile knows which model and backup.
    EXPECT_EQ(device.Sim().OperatingMode(), 3);
    EXPECT_EQ(Record("IncompleteDownloadModel"), QStringLiteral("ZN4KV-1"));
    const QString backup = Record("IncompleteDownloadBackup");
    EXPECT_TRUE(QFileInfo(backup).isFile()) << backup.toStdString();
    EXPECT_TRUE(seen[0].text.contains(backup));

    device.Sim().ComeBack();
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() > 0; }, 20000));
    seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].icon, MessageIcon::Warning);
    EXPECT_EQ(seen[0].text, Reminder(true, backup));
    // Mode 0 first, and the device not yet shown as online meanwhile.
    EXPECT_EQ(seen[0].deviceMode, 0);
    EXPECT_NE(seen[0].windowState, CNVXDlg::kStateOnline);
    ASSERT_TRUE(WaitFor([&] { return window->State() == CNVXDlg::kStateOnline && window->OnlineRun() >= 2; }));
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    EXPECT_EQ(device.Sim().ModeHistory().back().m_nMode, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    ShootBox(seen[0].text, Name("download-interrupted-returned"));
}

TEST_P(InterruptedDownload, ARestartKnowsItUntilADownloadGoesThrough)
{
    Device device;
    BoxWatch boxes(device);
    QString backup;
    {
        Window window(ChangedFile());
        boxes.Watch(&*window);
        ASSERT_TRUE(window.ConnectTo(device));
        DownloadCutOffByThePort(window, device);
        ASSERT_EQ(boxes.Take().size(), 1u);
        backup = Record("IncompleteDownloadBackup");
        boxes.Watch(nullptr);
        window->close();
    }
    device.Sim().ComeBack();
    ASSERT_EQ(device.Sim().OperatingMode(), 3);

    // The next run, with the device back.
    {
        Window window(ChangedFile());
        boxes.Watch(&*window);
        window->m_strPortOverride = device.Port();
        window->OnConnect();
        ASSERT_TRUE(WaitFor([&] { return boxes.Count() > 0; }, 20000));
        std::vector<SeenBox> seen = boxes.Take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, Reminder(true, backup));
        EXPECT_EQ(seen[0].deviceMode, 0);
        EXPECT_NE(seen[0].windowState, CNVXDlg::kStateOnline);
        ASSERT_TRUE(WaitFor([&] { return window->State() == CNVXDlg::kStateOnline && window->OnlineRun() >= 2; }));

        // A download that goes through resolves it.
        window.m_onModal = [](QDialog& dialog) {
            return static_cast<int>(dynamic_cast<CDownloadPreviewDialog*>(&dialog) ? QDialog::Accepted
                                                                                   : QDialog::Rejected);
        };
        window->EditingBox()->click();
        window->Button(MainIds::Download)->click();
        ASSERT_TRUE(window.WaitForOperationEnd(60000));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_TRUE(Record("IncompleteDownloadModel").isEmpty());
        EXPECT_TRUE(Record("IncompleteDownloadBackup").isEmpty());
        boxes.Watch(nullptr);
        window->close();
    }

    // And the run after that says nothing and sends no mode.
    const size_t modes = device.Sim().ModeHistory().size();
    Window window;
    boxes.Watch(&*window);
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(device.Sim().ModeHistory().size(), modes);
}

TEST_P(InterruptedDownload, AFailedReturnSaysTheDeviceMayStillBeInSettingModeAndHowToReturnIt)
{
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    device.Sim().SetFaults(false);
    BoxWatch boxes(device);
    const QString backup = QDir(CAsFoundBackup::DefaultRoot()).filePath(QStringLiteral("earlier.cfg"));
    CIncompleteDownload().Failed(QStringLiteral("ZN4KV-1"), backup);

    Window window;
    boxes.Watch(&*window);
    // The device falls silent once the first poll that found it online is
    // in, before the return to normal operation is sent. (A poll that
    // failed before it, on a busy machine, changes nothing.)
    window->m_onPolled = [&] {
        if (window->IsReturningToNormal())
            device.Sim().SetFaults(true);
    };
    window->m_strPortOverride = device.Port();
    window->OnConnect();
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() > 0; }, 20000));
    window->m_onPolled = nullptr;
    const std::vector<SeenBox> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    const QString port = SerialDevicePath(device.Port());
    EXPECT_EQ(seen[0].text, Reminder(false, backup, port));
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("orvanto-cli --port ") + port + QStringLiteral(" normal")));
    EXPECT_EQ(Record("IncompleteDownloadModel"), QStringLiteral("ZN4KV-1"));
    ShootBox(seen[0].text, Name("download-interrupted-not-returned"));

    // Found silent, then answering again: it is returned after all, and
    // told so in the window this time.
    ASSERT_TRUE(WaitFor([&] { return window->State() == CNVXDlg::kStateNoAnswer; }, 20000));
    device.Sim().SetFaults(false);
    ASSERT_TRUE(WaitFor([&] { return window->State() == CNVXDlg::kStateOnline && window->OnlineRun() >= 2; }, 20000));
    ASSERT_FALSE(device.Sim().ModeHistory().empty());
    EXPECT_EQ(device.Sim().ModeHistory().back().m_nMode, 0);
    EXPECT_EQ(window->FeedbackLine()->toolTip(), Msg("IDS_MSG_RETURNED_TO_NORMAL"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(InterruptedDownload, ADeviceOfAnotherModelIsNotTakenForTheOneItLeft)
{
    Device device('T');
    BoxWatch boxes(device);
    CIncompleteDownload().Failed(QStringLiteral("ZN4KV-1"), QString());
    Window window;
    boxes.Watch(&*window);
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(device.Sim().ModeHistory().empty());
    // An upload of this other device leaves the record of the first.
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(Record("IncompleteDownloadModel"), QStringLiteral("ZN4KV-1"));
}

INSTANTIATE_TEST_SUITE_P(Languages, InterruptedDownload, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });
