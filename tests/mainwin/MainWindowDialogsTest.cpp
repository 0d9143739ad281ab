// The main window's own dialogs: link settings, the about box, and message
// boxes asked for on a worker thread.
#include "MainWindowTestSupport.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "platform/AppProfile.h"
#include "shell/AboutDlg.h"
#include "shell/AppOptions.h"
#include "shell/DialogTemplate.h"
#include "shell/NVXApp.h"
#include "shell/WidgetMessageBox.h"
#include "views/ComSettingDialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <thread>

using namespace MainWindowTest;

namespace
{
class LinkSettings : public ::testing::TestWithParam<bool>
{
};
} // namespace

// OK reopens the link with the profile's port (the command line's port of
// this run gives way); Cancel keeps the link as it is.
TEST_P(LinkSettings, ReopenTheLinkOnlyWhenAccepted)
{
    const bool accepted = GetParam();
    Device first('V');
    Device second('T');
    Window window;
    ASSERT_TRUE(window.ConnectTo(first));
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), second.Port());
    bool settingsShown = false;
    window.m_onModal = [&](QDialog& dialog) {
        settingsShown = dynamic_cast<CComSettingDialog*>(&dialog) != nullptr;
        return static_cast<int>(accepted ? QDialog::Accepted : QDialog::Rejected);
    };
    window->Button(1047)->click();
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->m_strPortOverride.isEmpty(), accepted);
    ASSERT_TRUE(WaitFor([&] {
        return window->DeviceSnapshot() && window->DeviceSnapshot()->m_nType == (accepted ? 1 : 0) &&
               window->OnlineRun() >= 1;
    }));
    EXPECT_EQ(window->Button(1048)->text(), LangText(QStringLiteral("IDS_CONNECT2")));
    AppProfile::Remove(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"));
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
    EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QString version;
    window.m_onModal = [&](QDialog& dialog) {
        if (auto* box = dynamic_cast<CAboutDlg*>(&dialog)) {
            version = ControlText(DlgItem(box, 1089));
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
    worker.join();
    EXPECT_EQ(answer, IDYES);
}

TEST(MainWindowRun, ALanguageSwitchShowsTheWindowAgainUntilItIsClosed)
{
    g_StaticBuffer.m_pFileSet = CreateParameterSet(1);
    g_StaticBuffer.m_nFileTab = 2;
    g_StaticBuffer.m_nDeviceTab = 3;
    int showings = 0;
    bool secondStayed = false;
    int secondFileType = -1;
    const int code = CNVXApp::RunMainWindow(CAppOptions(), [&](CNVXDlg& window) {
        ++showings;
        window.m_runModal = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        if (showings == 1) {
            auto* timer = new QTimer(&window);
            QObject::connect(timer, &QTimer::timeout, &window, [&window, timer] {
                if (window.State() == 0) {
                    timer->stop();
                    window.Button(1055)->click();
                }
            });
            timer->start(20);
        } else {
            // The window runs on until it is closed.
            QTimer::singleShot(1500, &window, [&] {
                secondStayed = window.isVisible();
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
    LoadLanguageModule(0);
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0);
}
