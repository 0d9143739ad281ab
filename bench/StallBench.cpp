// The longest stall of the main window's event loop (how late a 5 ms timer
// fires) while the window polls, writes a device-list row, drives the loop
// test, reads a point of the calibration check and disconnects, against a healthy and against a silent simulated
// transmitter (paced at 38400 bit/s). Goals: at most 50 ms against a healthy
// device and at most 100 ms against a silent one.
#include "devsim/DeviceSimulator.h"
#include "language/LanguageModule.h"
#include "pages/Templates.h"
#include "platform/MessageBox.h"
#include "shell/NVXDlg.h"
#include "shell/StaticBuffer.h"
#include "shell/Templates.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
constexpr double kHealthyGoalMs = 50;
constexpr double kSilentGoalMs = 100;
constexpr int kTickMs = 5;

// How late the event loop runs a 5 ms timer, at worst, while it measures.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(kTickMs);
        // The slot runs inside the event loop it watches: while a handler blocks that loop no tick
        // arrives, and the next one sees the whole gap. A gap of 65 ms counts as 60 ms late; an
        // early tick gives a negative value, which the maximum ignores.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double gap = m_clock.nsecsElapsed() / 1e6;
            m_clock.restart();
            m_dWorst = std::max(m_dWorst, gap - kTickMs);
        });
    }
    void Start()
    {
        m_dWorst = 0;
        m_clock.start();
        m_timer.start();
    }
    double Stop()
    {
        m_timer.stop();
        return m_dWorst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_dWorst = 0;
};

// Keeps the event loop turning for the given time, where a plain sleep would itself be a stall.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before the first wait, so one that already holds returns at once, and then
// about every 10 ms with the event loop running. False means the limit passed.
bool WaitFor(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        RunFor(10);
    }
    return true;
}

struct Device
{
    // A device that answers until Silence() (then it answers nothing).
    Device()
    {
        CSimOptions options;
        options.m_chType = 'V';
        options.m_nBaud = 38400;
        // The fault is set up here but switched off before Start(), so the device can come online
        // normally and Silence() only has to switch it on.
        options.m_nNoAnswerAfter = 0;
        options.m_strLink = dir.filePath(QStringLiteral("port"));
        sim = std::make_unique<CDeviceSimulator>(options);
        sim->SetFaults(false);
        QString error;
        if (!sim->Start(&error))
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
    }
    ~Device() { sim->Stop(); }
    void Silence() { sim->SetFaults(true); }
    // Declared before sim and so destroyed after it, because the simulator's link lies in this
    // directory.
    QTemporaryDir dir;
    std::unique_ptr<CDeviceSimulator> sim;
};

std::unique_ptr<CNVXDlg> ConnectedWindow(Device& device, int tab)
{
    // The buffer is global and outlives each window, so the file set and tab of an earlier
    // scenario are replaced before the next window is built.
    g_StaticBuffer.m_pFileSet.reset();
    g_StaticBuffer.m_nDeviceTab = tab;
    auto window = std::make_unique<CNVXDlg>();
    window->show();
    window->m_strPortOverride = device.sim->PortPath();
    window->OnConnect();
    // Waiting here keeps the cost of connecting out of the figures. After 20 s the window is
    // returned as it is, with a message on stderr.
    if (!WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }, 20000))
        std::fprintf(stderr, "the device did not come online\n");
    return window;
}

// An accepted edit of the input scale in the first device list, as its
// editor ends it.
void EditDeviceRow(CNVXDlg& window)
{
    CParameterListCtrl& list = window.m_aDevicePages[0].m_list;
    list.m_nEditItem = 52;
    list.m_Edit.m_nResult = 2;
    list.m_Edit.m_strText = QStringLiteral("16");
    list.m_Edit.m_nMove = 0;
    list.Update(&list.m_Edit);
}

double Measure(const std::function<void()>& action, int afterMs)
{
    StallMeter meter;
    meter.Start();
    // The action runs from the event loop, 20 ms after the meter started, so it blocks the loop as
    // a user's click would. The loop then turns for afterMs more, which also catches stalls the
    // action causes later, such as at the next poll.
    QTimer::singleShot(20, action);
    RunFor(20 + afterMs);
    return meter.Stop();
}

int Report(const char* what, double worst, double goal)
{
    std::printf("  %-52s longest stall %7.1f ms, goal <= %.0f ms  %s\n", what, worst, goal,
                worst <= goal ? "goal met" : "GOAL MISSED");
    return worst <= goal ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHandler([](const QString&, const QString&, MessageIcon, MessageButtons) { return int(IDYES); });
    LoadLanguageModule(0);
    int failures = 0;

    std::printf("Healthy device, 38400 bit/s:\n");
    {
        Device device;
        auto window = ConnectedWindow(device, 0);
        failures += Report("polling (5 s)", Measure([] {}, 5000), kHealthyGoalMs);
        window->EditingBox()->click();
        failures += Report("a device-list row written", Measure([&] { EditDeviceRow(*window); }, 2000), kHealthyGoalMs);
        window->EditingBox()->click();
        window->m_deviceTab.setCurrentIndex(5);
        RunFor(500);
        failures += Report("loop test: Fixed I/O.", Measure([&] { window->m_aoTestPage.OnFixedOutput(); }, 2000),
                           kHealthyGoalMs);
        failures += Report("loop test: 50 % and Set., written at the next poll",
                           Measure(
                               [&] {
                                   window->m_aoTestPage.OnPreset(500000);
                                   window->m_aoTestPage.OnSet();
                               },
                               2000),
                           kHealthyGoalMs);
        failures +=
            Report("loop test: Normal.", Measure([&] { window->m_aoTestPage.OnNormal(); }, 2000), kHealthyGoalMs);
        window->m_deviceTab.setCurrentIndex(0);
        window->Button(MainIds::Upload)->click();
        RunFor(500);
        QElapsedTimer cancelled;
        failures += Report("Cancel during an upload",
                           Measure(
                               [&] {
                                   cancelled.start();
                                   window->OnCancelOperation();
                                   WaitFor([&] { return !window->IsOperationRunning(); }, 5000);
                                   std::printf("  (the upload ended %lld ms after Cancel)\n",
                                               static_cast<long long>(cancelled.elapsed()));
                               },
                               1000),
                           kHealthyGoalMs);
        failures += Report("disconnect", Measure([&] { window->OnConnect(); }, 1000), kHealthyGoalMs);
    }

    // The check page's Read of a point: three reads of the input and one of
    // the output, a job of the device worker between two polls.
    {
        Device device;
        device.sim->HoldInput(250000);
        auto window = ConnectedWindow(device, 7);
        DlgItem<QLineEdit>(&window->m_checkPage, CheckPageIds::Outputs)->setText(QStringLiteral("1"));
        // The first Read also reads the settings the check needs.
        window->m_checkPage.OnRead();
        WaitFor([&] { return !window->m_checkPage.IsBusy(); }, 10000);
        failures +=
            Report("Check: reading a point", Measure([&] { window->m_checkPage.OnRead(); }, 2000), kHealthyGoalMs);
        if (window->m_checkPage.TakenPoints(ECheckRun::AsFound).size() != 2)
            std::fprintf(stderr, "the check did not read its points\n");
    }

    std::printf("Device that stops answering, 38400 bit/s:\n");
    {
        Device device;
        auto window = ConnectedWindow(device, 0);
        window->EditingBox()->click();
        device.Silence();
        failures += Report("a device-list row written behind a poll", Measure([&] { EditDeviceRow(*window); }, 3000),
                           kSilentGoalMs);
    }
    {
        Device device;
        auto window = ConnectedWindow(device, 5);
        device.Silence();
        failures += Report("loop test: Fixed I/O. behind a poll",
                           Measure([&] { window->m_aoTestPage.OnFixedOutput(); }, 3000), kSilentGoalMs);
    }
    {
        Device device;
        auto window = ConnectedWindow(device, 0);
        device.Silence();
        failures += Report("disconnect behind a poll", Measure([&] { window->OnConnect(); }, 3000), kSilentGoalMs);
        failures += Report("connect again (the device stays silent)", Measure([&] { window->OnConnect(); }, 3000),
                           kSilentGoalMs);
        failures += Report("close behind a poll", Measure([&] { window->EndRun(); }, 3000), kSilentGoalMs);
    }
    {
        // Settings -> OK with another port while connected: the window opens
        // the new port (here the same device under a second name).
        Device device;
        auto window = ConnectedWindow(device, 0);
        device.Silence();
        RunFor(300);
        const QString second = device.dir.filePath(QStringLiteral("second"));
        QFile::link(device.sim->PortPath(), second);
        window->m_strPortOverride = second;
        failures += Report("Settings OK (reconnect) while a silent device is polled",
                           Measure([&] { window->SetConnection(true); }, 3000), kSilentGoalMs);
    }
    return failures == 0 ? 0 : 1;
}
