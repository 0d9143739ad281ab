// The main window's own dialogs: link settings, the about box, and message
// boxes asked for on a worker thread.
#include "MainWindowTestSupport.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "shell/AboutDlg.h"
#include "shell/AppOptions.h"
#include "shell/NVXApp.h"
#include "shell/WidgetMessageBox.h"
#include "views/ComSettingDialog.h"
#include "widgets/DialogTemplate.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <thread>

using namespace MainWindowTest;

namespace
{
// Runs the window against simulated devices and plays the user at its modal dialogs: a test
// installs m_onModal, triggers a button or action, and the callback gets the dialog, works its
// controls and returns the code the window goes on with. What the callback sees is kept in locals
// of the test and checked after the click has returned. Tests that store a port in the profile
// remove it at their end, as the profile outlives the window. The last test runs the application's
// own window loop instead and steers it with timers.
class LinkSettings : public ::testing::TestWithParam<bool>
{
};
} // namespace

// OK with another port reopens the link with it (the command line's port of
// this run gives way); Cancel keeps the link as it is. The dialog opens on
// the port in use, this run's.
TEST_P(LinkSettings, ReopenTheLinkOnlyWhenAccepted)
{
    const bool accepted = GetParam();
    Device first('V');
    // Of another type than the first, so the type number in the window's snapshot tells which
    // device it talks to: 1 for this one after OK, 0 for the first after Cancel.
    Device second('T');
    Window window;
    ASSERT_TRUE(window.ConnectTo(first));
    // Stored while the link runs on the first device's port, so the dialog shows whether it opens
    // on the port in use or on the stored one. Cancel must leave this value in place.
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), QStringLiteral("COM1"));
    bool settingsShown = false;
    window.m_onModal = [&](QDialog& dialog) {
        auto* settings = dynamic_cast<CComSettingDialog*>(&dialog);
        settingsShown = settings != nullptr;
        // Both returns must be int, or the lambda's return type cannot be deduced; hence the cast
        // of the enumerator.
        if (!settings)
            return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(settings->m_comboPort->currentText(), first.Port());
        settings->m_comboPort->setEditText(second.Port());
        if (accepted)
            settings->accept();
        else
            settings->reject();
        return settings->result();
    };
    window->Button(MainIds::Settings)->click();
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(window->IsConnected());
    // OK empties the override and Cancel keeps it, so the expected value of isEmpty() is accepted
    // itself.
    EXPECT_EQ(window->m_strPortOverride.isEmpty(), accepted);
    ASSERT_TRUE(WaitFor([&] {
        return window->DeviceSnapshot() && window->DeviceSnapshot()->m_nType == (accepted ? 1 : 0) &&
               window->OnlineRun() >= 1;
    }));
    EXPECT_EQ(window->Button(MainIds::Connect)->text(), LangText(QStringLiteral("IDS_CONNECT2")));
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName")),
              accepted ? second.Port() : QStringLiteral("COM1"));
    EXPECT_TRUE(window->windowTitle().contains(accepted ? second.Port() : first.Port()))
        << window->windowTitle().toStdString();
    AppProfile::Remove(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"));
    AppProfile::Remove(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName"));
}

// OK on the port in use keeps the link: the device is not lost. The port's
// name is taken away after connecting, so a reopen could only fail.
TEST(MainWindowDialogs, LinkSettingsOkOnThePortInUseKeepsTheLinkOpen)
{
    Device device('V');
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString port = QDir(dir.path()).filePath(QStringLiteral("this-run"));
    // A second name for the device's port, which can be taken away while the open connection goes
    // on.
    ASSERT_TRUE(QFile::link(device.Port(), port));
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), QStringLiteral("COM1"));
    Boxes boxes;
    Window window;
    // Set by hand instead of through ConnectTo(), so that the port in use is the link's name.
    window->m_strPortOverride = port;
    window->OnConnect();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }));
    ASSERT_TRUE(QFile::remove(port));

    QString shown;
    window.m_onModal = [&](QDialog& dialog) {
        auto* settings = dynamic_cast<CComSettingDialog*>(&dialog);
        if (!settings)
            return static_cast<int>(QDialog::Rejected);
        shown = settings->m_comboPort->currentText();
        settings->accept();
        return settings->result();
    };
    window->Button(MainIds::Settings)->click();
    EXPECT_EQ(shown, port);
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->m_strPortOverride, port);
    // Two more polls prove that the link still carries data, which IsConnected() alone would not.
    const int polls = window->PollCount();
    ASSERT_TRUE(WaitFor([&] { return window->PollCount() >= polls + 2; }));
    EXPECT_EQ(window->State(), 2);
    // Accepting the unchanged port must not turn this run's override into the stored setting.
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName")),
              QStringLiteral("COM1"));
    AppProfile::Remove(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"));
}

// While connected the title names the port in use; without a link it is the
// program's name alone.
TEST(MainWindowDialogs, TheTitleNamesThePortWhileConnected)
{
    Device device('V');
    Window window;
    const QString plain = window->windowTitle();
    EXPECT_FALSE(plain.contains(device.Port()));
    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_EQ(window->windowTitle(),
              FormatMessageText(LangText(QStringLiteral("IDS_TITLE_WITH_PORT")), {plain, device.Port()}));
    // The same handler connects and disconnects: with a link up it closes it.
    window->OnConnect();
    EXPECT_FALSE(window->IsConnected());
    EXPECT_EQ(window->windowTitle(), plain);
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, LinkSettings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Ok" : "Cancel");
                         });

TEST(MainWindowDialogs, TheAboutBoxIsOnTheContextMenuAndShowsTheVersion)
{
    Window window;
    QAction* about = nullptr;
    for (QAction* action : window->actions())
        if (action->text() == LangText(QStringLiteral("IDS_ABOUTBOX")))
            about = action;
    ASSERT_NE(about, nullptr);
    // With this policy Qt builds the context menu from actions(), so finding the action there and
    // checking the policy together prove the menu entry.
    EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QString version;
    window.m_onModal = [&](QDialog& dialog) {
        if (auto* box = dynamic_cast<CAboutDlg*>(&dialog)) {
            version = ControlText(DlgItem(box, AboutIds::Version));
            box->show();
            EXPECT_TRUE(box->grab().save(ShotPath(QStringLiteral("about-box-en"))));
        }
        return 0;
    };
    about->trigger();
    EXPECT_EQ(window.m_nModals, 1);
    EXPECT_EQ(version, QStringLiteral(ORV_TEST_VERSION));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVANTO"));
}

TEST(MainWindowDialogs, AMessageBoxAskedForOnAWorkerThreadBlocksNothing)
{
    int answer = 0;
    std::thread worker([&] {
        answer = ShowWidgetMessageBox(QStringLiteral("from a worker"), QString(), MessageIcon::Question,
                                      MessageButtons::YesNo);
    });
    // Joining keeps this thread from handling events, so a call that waited for a box shown here
    // would hang the test. The question comes back answered with Yes instead.
    worker.join();
    EXPECT_EQ(answer, IDYES);
}

TEST(MainWindowRun, ALanguageSwitchShowsTheWindowAgainUntilItIsClosed)
{
    // Type 1 is the mark to look for later: the second window must still hold a set of this type
    // after the switch.
    g_StaticBuffer.m_pFileSet = CreateParameterSet(1);
    g_StaticBuffer.m_nFileTab = 2;
    g_StaticBuffer.m_nDeviceTab = 3;
    int showings = 0;
    bool secondStayed = false;
    int secondFileType = -1;
    const int code = CNVXApp::RunMainWindow(CAppOptions(), [&](CNVXDlg& window) {
        ++showings;
        // Rejects any dialog at once, so that no modal loop holds up the run.
        window.m_runModal = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        if (showings == 1) {
            auto* timer = new QTimer(&window);
            QObject::connect(timer, &QTimer::timeout, &window, [&window, timer] {
                if (window.State() == 0) {
                    // Stopped before the click, so that the switch is asked for once.
                    timer->stop();
                    window.Button(MainIds::Language)->click();
                }
            });
            timer->start(20);
        } else {
            // The window runs on until it is closed.
            QTimer::singleShot(1500, &window, [&] {
                secondStayed = window.isVisible();
                // -1 stands for a window without a file set and fails the check for type 1.
                secondFileType = window.FileSet() ? window.FileSet()->m_nType : -1;
                window.close();
            });
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(showings, 2);
    EXPECT_TRUE(secondStayed);
    EXPECT_EQ(secondFileType, 1);
    EXPECT_EQ(g_nLanguage, 1);
    // The language and the stored DeviceId outlive the window, so both go back to 0 for the tests
    // that follow.
    LoadLanguageModule(0);
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0);
}
