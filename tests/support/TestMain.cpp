// Test entry: an application object, a private profile folder and the
// English texts, so that every test sees the same clean surroundings.
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Binaries that link the widgets (and so see their headers) get a widget
// application.
#if defined(ORV_TEST_GUI) || __has_include(<QApplication>)
#define ORV_TEST_WIDGETS
#endif

#ifdef ORV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#elif __has_include(<QGuiApplication>)
// Binaries that lay out text (the report's PDF) without widgets.
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(__SANITIZE_THREAD__)
// Makes Qt's posted-event ordering visible to ThreadSanitizer (see
// support/TsanQtBridge.cpp): notify() runs in the receiving thread first.
namespace TestSupport
{
void AcquirePostedEvent(QEvent* event);
}

class CTsanApplication : public TestApplication
{
public:
    using TestApplication::TestApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        TestSupport::AcquirePostedEvent(event);
        return TestApplication::notify(receiver, event);
    }
};
#define TestApplication CTsanApplication
#endif

int main(int argc, char** argv)
{
    // Profile and data (backups) in private folders, never the user's.
    QTemporaryDir profileDir;
    qputenv("XDG_CONFIG_HOME", profileDir.path().toLocal8Bit());
    QTemporaryDir dataDir;
    qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
    // One screen of a common desktop's size (the platform's own is 800 x
    // 800, smaller than the main window): a placement is fitted to it.
    QTemporaryDir screenDir;
    const QString screens = screenDir.filePath(QStringLiteral("screens.json"));
    {
        QFile file(screens);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1600, "height": 1000}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    // Short waits, for the child processes too, before anything reads them.
    TestTimes::Shorten();
    ::testing::InitGoogleTest(&argc, argv);
    // Against a real transmitter only the tests written for one run; the
    // others need the simulator's insides.
    if (!qEnvironmentVariableIsEmpty("ORVANTO_TEST_PORT")) {
        const std::string filter = GTEST_FLAG_GET(filter);
        if (filter.find("DeviceOnPort") == std::string::npos)
            GTEST_FLAG_SET(filter, filter == "*" ? "DeviceOnPort.*" : "-*");
    }
    TestApplication app(argc, argv);
    TestSupport::InstallEnglishTexts();
    TestSupport::InstallMessageBoxRecorder();
    return RUN_ALL_TESTS();
}
