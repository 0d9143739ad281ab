#pragma once

// Helpers of the main window tests: a simulated transmitter on a port of
// its own, message boxes and file dialogs answered by the test, and waits
// that let the window's event loop run.
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "shell/IncompleteDownload.h"
#include "shell/NVXDlg.h"
#include "shell/StaticBuffer.h"
#include "shell/Templates.h"
#include "views/DownloadPreviewDialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace MainWindowTest
{
// One simulated transmitter whose port is a link in a folder of its own:
// the link stays the same when the port is pulled and comes back.
class Device
{
public:
    explicit Device(char type = 'V') : Device(Options(type)) {}
    explicit Device(CSimOptions options)
    {
        if (options.m_strLink.isEmpty())
            options.m_strLink = m_dir.filePath(QStringLiteral("port"));
        m_sim = std::make_unique<CDeviceSimulator>(options);
        QString error;
        if (!m_sim->Start(&error))
            ADD_FAILURE() << "simulator: " << error.toStdString();
    }
    ~Device() { m_sim->Stop(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static CSimOptions Options(char type)
    {
        CSimOptions options;
        options.m_chType = type;
        return options;
    }

    CDeviceSimulator& Sim() { return *m_sim; }
    QString Port() const { return m_sim->PortPath(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CDeviceSimulator> m_sim;
};

// The outputs held fixed as another program leaves them: operating mode 2,
// written before a window connects.
inline void HoldOutputsFixed(Device& device)
{
    CComSettings settings;
    settings.m_strCOMPortName = device.Port();
    settings.m_strCOMPortDisplayName = device.Port();
    CCommInterface comm;
    comm.Connect(settings);
    std::scoped_lock lock(comm.m_mutex);
    comm.SelectGroup(0);
    comm.WriteItem(0, QStringLiteral("2"));
}

struct Box
{
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Records every message box while it lives and answers each with the next
// queued answer (the default button when none is queued).
class Boxes
{
public:
    Boxes()
    {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString&, MessageIcon icon, MessageButtons buttons) {
                m_boxes.push_back({text, icon, buttons});
                if (!m_answers.empty()) {
                    const int answer = m_answers.front();
                    m_answers.pop_front();
                    return answer;
                }
                return static_cast<int>(
                    buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? IDYES : IDOK);
            });
    }
    ~Boxes() { SetMessageBoxHandler(m_previous); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    void Answer(int answer) { m_answers.push_back(answer); }
    std::vector<Box> Take() { return std::exchange(m_boxes, {}); }
    size_t Count() const { return m_boxes.size(); }

private:
    MessageBoxHandler m_previous;
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
};

// Answers the file dialogs with a path (or cancels with an empty one) and
// records the requests.
class FileDialogs
{
public:
    FileDialogs()
    {
        m_previous = SetFileDialogHandler([this](const FILEDIALOGREQUEST& request, QString* path) {
            m_requests.push_back(request);
            if (m_strPath.isEmpty())
                return false;
            *path = m_strPath;
            return true;
        });
    }
    ~FileDialogs() { SetFileDialogHandler(m_previous); }
    FileDialogs(const FileDialogs&) = delete;
    FileDialogs& operator=(const FileDialogs&) = delete;

    void Choose(const QString& path) { m_strPath = path; }
    std::vector<FILEDIALOGREQUEST> m_requests;

private:
    FileDialogHandler m_previous;
    QString m_strPath;
};

// Lets the event loop run until pred holds, at most ms.
// Keeps the session's worker in a job of its own, as a long poll of a silent
// device does, until released (with ms, it lets go on its own after that
// time). Returns once the job runs.
class SessionHeld
{
public:
    explicit SessionHeld(CDeviceSession& session, int ms = -1) : m_pState(std::make_shared<STATE>())
    {
        session.PostJob(nullptr, {[state = m_pState, ms](CCommInterface&) {
                                      state->bHeld = true;
                                      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                                      while (!state->bRelease && (ms < 0 || std::chrono::steady_clock::now() < end))
                                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  },
                                  {}});
        while (!m_pState->bHeld)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SessionHeld() { Release(); }
    SessionHeld(const SessionHeld&) = delete;
    SessionHeld& operator=(const SessionHeld&) = delete;
    void Release() { m_pState->bRelease = true; }

private:
    struct STATE
    {
        std::atomic<bool> bHeld{false};
        std::atomic<bool> bRelease{false};
    };
    std::shared_ptr<STATE> m_pState;
};

inline bool WaitFor(const std::function<bool()>& pred, int ms = 10000)
{
    return QTest::qWaitFor(pred, ms);
}

// Lets n more status polls be handled.
inline bool WaitForPolls(const CNVXDlg& window, int n, int ms = 10000)
{
    const int target = window.PollCount() + n;
    return WaitFor([&] { return window.PollCount() >= target; }, ms);
}

// The window as the program shows it: the file pane's set from the hand-over
// record (a type V set unless one is given), shown, with its modal windows
// answered by the test.
class Window
{
public:
    // The first window of a run: the file pane's set (a default type V set
    // when none is given) and the tabs selected first.
    explicit Window(std::unique_ptr<CParBase> fileSet = nullptr, int deviceTab = 0, int fileTab = 0)
    {
        g_StaticBuffer.m_pFileSet = std::move(fileSet);
        g_StaticBuffer.m_nDeviceTab = deviceTab;
        g_StaticBuffer.m_nFileTab = fileTab;
        Create();
    }
    // The window after a language switch: what the last one handed over.
    struct HandedOver
    {
    };
    explicit Window(HandedOver) { Create(); }

    void Create()
    {
        m_window = std::make_unique<CNVXDlg>();
        m_window->m_runModal = [this](QDialog& dialog) {
            ++m_nModals;
            if (m_onModal)
                return m_onModal(dialog);
            return static_cast<int>(QDialog::Rejected);
        };
        m_window->m_runMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
            m_menuTexts.clear();
            for (QAction* action : menu.actions())
                m_menuTexts.push_back(action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString()));
            if (m_nMenuChoice < 0 || m_nMenuChoice >= menu.actions().size())
                return nullptr;
            return menu.actions().at(m_nMenuChoice);
        };
        m_window->show();
    }
    ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    CNVXDlg* operator->() { return m_window.get(); }
    CNVXDlg& operator*() { return *m_window; }

    // Connects to the device and waits for two online polls.
    bool ConnectTo(Device& device)
    {
        m_window->m_strPortOverride = device.Port();
        m_window->OnConnect();
        return WaitFor([&] { return m_window->State() == 2 && m_window->OnlineRun() >= 2; });
    }

    // Disconnects and waits until the port is closed (the session closes it
    // after the poll it may be in): another program may open it.
    bool Disconnect()
    {
        if (m_window->IsConnected())
            m_window->OnConnect();
        return WaitFor([&] { return !m_window->IsConnected() && !m_window->Session().IsOpen(); });
    }

    // Waits for the operation to have ended and the state to be 2.
    bool WaitForOperationEnd(int ms = 20000)
    {
        return WaitFor([&] { return !m_window->IsOperationRunning() && m_window->State() != 3; }, ms);
    }

    std::function<int(QDialog&)> m_onModal;
    int m_nModals = 0;
    int m_nMenuChoice = -1;
    std::vector<QString> m_menuTexts;

private:
    std::unique_ptr<CNVXDlg> m_window;
};

// The download's preview switched off for a test about the writing itself
// (its window would otherwise be answered with Cancel); on again afterwards.
struct NoDownloadPreview
{
    NoDownloadPreview() { CDownloadPreviewDialog::SetEnabled(false); }
    ~NoDownloadPreview() { CDownloadPreviewDialog::SetEnabled(true); }
    NoDownloadPreview(const NoDownloadPreview&) = delete;
    NoDownloadPreview& operator=(const NoDownloadPreview&) = delete;
};

// The profile keeps a download that failed part-way for the next run: a
// test that may leave one starts and ends without it, so that no later test
// meets a reminder of it.
struct NoIncompleteDownload
{
    NoIncompleteDownload() { CIncompleteDownload().Clear(); }
    ~NoIncompleteDownload() { CIncompleteDownload().Clear(); }
    NoIncompleteDownload(const NoIncompleteDownload&) = delete;
    NoIncompleteDownload& operator=(const NoIncompleteDownload&) = delete;
};

// Where a picture goes: the build folder's screenshots, never the sources.
inline QString ShotPath(const QString& name)
{
    const QString folder =
        QDir(ProgramFolder() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Commands the device received, without CR, from position from on.
inline std::vector<QByteArray> CommandsSince(CDeviceSimulator& sim, size_t from)
{
    const std::vector<QByteArray> all = sim.Commands();
    return from < all.size() ? std::vector<QByteArray>(all.begin() + qsizetype(from), all.end())
                             : std::vector<QByteArray>();
}

inline int CountOf(const std::vector<QByteArray>& commands, const QByteArray& command)
{
    int n = 0;
    for (const QByteArray& c : commands)
        n += c == command ? 1 : 0;
    return n;
}
} // namespace MainWindowTest

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
