// Files the window cannot use: a language file that is missing or broken,
// said with its reason in English while the window runs on its built-in
// texts; a parameter file with a bad value or far too large, said with where
// or how large while the file pane stays as it was; a name that is no
// regular file (gone, a folder, a FIFO), refused with what it is before
// anything is opened.
#include "MainWindowTestSupport.h"

#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "shell/RecentFiles.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace MainWindowTest;

namespace
{
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program folder of this test for the life of the object.
class ProgramFolderOverride
{
public:
    explicit ProgramFolderOverride(const QString& folder) { OverrideProgramFolder(folder); }
    ~ProgramFolderOverride() { OverrideProgramFolder(QString()); }
};

struct BrokenFile
{
    const char* pszName;
    bool bPresent;
    QByteArray bytes;
    const char* pszReason;
};

std::vector<BrokenFile> BrokenFiles(const QByteArray& good)
{
    QByteArray random(4000, '\0');
    QRandomGenerator generator(3);
    for (char& c : random)
        c = static_cast<char>(generator.bounded(256));
    return {
        {"missing", false, {}, "The file cannot be opened: No such file or directory."},
        {"truncated", true, good.left(good.size() / 2), "The file is not well-formed XML: "},
        {"empty", true, {}, "The file is empty."},
        {"random bytes", true, random, "The file "},
        {"wrong root", true, "<?xml version=\"1.0\"?><language><text name=\"IDS_SEC20\">x</text></language>",
         "Illegal format: the root element is <language>, not <root>."},
    };
}
} // namespace

TEST(MainWindowLanguageFile, ABrokenLanguageFileIsNamedWithItsReasonAndTheWindowKeepsItsTexts)
{
    const QByteArray good = ReadFile(ProgramFolder() + QStringLiteral("/English.lng"));
    ASSERT_FALSE(good.isEmpty());
    const QString connect = LangText(QStringLiteral("IDS_CONNECT1"));
    const QString firstTab = LangText(QStringLiteral("IDS_SEC20"));
    ASSERT_FALSE(connect.isEmpty());
    for (const BrokenFile& c : BrokenFiles(good)) {
        SCOPED_TRACE(c.pszName);
        QTemporaryDir dir;
        if (c.bPresent) {
            QFile file(dir.filePath(QStringLiteral("English.lng")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const ProgramFolderOverride folder(dir.path());
        Boxes boxes;
        Window window;
        const std::vector<Box> shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(QLatin1String("English.lng"))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QLatin1String(c.pszReason))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].icon, MessageIcon::Error);
        // Usable: the buttons and tabs have their texts.
        EXPECT_EQ(window->Button(MainIds::Connect)->text(), connect);
        EXPECT_EQ(window->m_deviceTab.tabText(0), firstTab);
        EXPECT_FALSE(window->Button(MainIds::OpenFile)->text().isEmpty());
    }
}

TEST(MainWindowFiles, AFileThatCannotLoadSaysWhereOrHowBigAndTheFilePaneStays)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.cfg"));
    Window window;
    dialogs.Choose(path);
    window->OnSaveFile();
    const QByteArray good = ReadFile(path);
    ASSERT_TRUE(good.contains("P1051=4.000\r\n"));
    ASSERT_EQ(boxes.Count(), 0u);
    const CParBase* before = window->FileSet();

    // A value mended wrongly by hand: its key and line.
    const QByteArray bad = QByteArray(good).replace("P1051=4.000\r\n", "P1051=4.0x0\r\n");
    const int line = static_cast<int>(bad.left(bad.indexOf("P1051=")).count('\n')) + 1;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
    }
    window->OnOpenFile();
    std::vector<Box> shown = boxes.Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("P1051 (line %1): ").arg(line))) << shown[0].text.toStdString();
    EXPECT_EQ(window->FileSet(), before);

    // Far beyond any parameter file: refused with the limit.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good + QByteArray(3 * 1024 * 1024, ';'));
    }
    window->OnOpenFile();
    shown = boxes.Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].text.contains(path)) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QString::number(2 * 1024 * 1024))) << shown[0].text.toStdString();
    EXPECT_EQ(window->FileSet(), before);
}

namespace
{
// Tells whether anyone opened a FIFO to read it: a writer's open without
// waiting succeeds only while a reader has it open. Each time it does, the
// writer closes again at once, so that the reader reads an empty file
// instead of waiting for ever.
class FifoWatch
{
public:
    explicit FifoWatch(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            while (!m_bStop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_bOpened = true;
                    ::close(fd);
                }
                ::usleep(1000);
            }
        });
    }
    ~FifoWatch()
    {
        m_bStop = true;
        m_thread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Opened() const { return m_bOpened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bOpened{false};
    std::thread m_thread;
};

struct ForgetRecentFiles
{
    ForgetRecentFiles() { Forget(); }
    ~ForgetRecentFiles() { Forget(); }
    static void Forget()
    {
        for (int i = 1; i <= CRecentFiles::kMaxFiles; ++i)
            AppProfile::Remove(QStringLiteral("Settings"), QStringLiteral("RecentFile%1").arg(i));
    }
};
} // namespace

TEST(MainWindowFiles, ANameThatIsNoRegularFileIsRefusedWithWhatItIsFromOpenAndTheRecentList)
{
    Boxes boxes;
    FileDialogs dialogs;
    const ForgetRecentFiles forget;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.cfg"));
    const QString folder = dir.filePath(QStringLiteral("folder.cfg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe.cfg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FifoWatch watch(fifo);
    struct Case
    {
        QString path;
        const char* key;
    };
    const Case cases[] = {
        {missing, "IDS_MSG_OPEN_MISSING"},
        {folder, "IDS_MSG_OPEN_FOLDER"},
        {fifo, "IDS_MSG_OPEN_NOT_FILE"},
    };
    // The recent list holds them all (as an earlier run left it).
    for (int i = 0; i < 3; ++i)
        AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("RecentFile%1").arg(i + 1), cases[i].path);
    Window window;
    const CParBase* before = window->FileSet();
    const QString title = window->windowTitle();
    const QString notThisModel = LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL"));
    for (int route = 0; route < 2; ++route) {
        for (int i = 0; i < 3; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE((route == 0 ? "Open: " : "recent list: ") + c.path.toStdString());
            if (route == 0) {
                dialogs.Choose(c.path);
                window->OnOpenFile();
            } else {
                window.m_nMenuChoice = i;
                window->OnRecentFiles(QPoint());
            }
            const std::vector<Box> shown = boxes.Take();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].text, FormatMessageText(LangMessage(QString::fromLatin1(c.key)), {c.path}));
            EXPECT_NE(shown[0].text, notThisModel);
            EXPECT_EQ(shown[1].text, LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_ERROR")));
            EXPECT_EQ(window->FileSet(), before);
            EXPECT_EQ(window->windowTitle(), title);
        }
    }
    // Nobody ever opened the FIFO: the window was never held in it.
    EXPECT_FALSE(watch.Opened());
}

TEST(MainWindowFiles, AFileThatCannotBeReadSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.cfg"));
    Window window;
    dialogs.Choose(path);
    window->OnSaveFile();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    boxes.Take();
    window->OnOpenFile();
    const std::vector<Box> shown = boxes.Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPEN_UNREADABLE")),
                                               {path, CMessageFormatter(EACCES).m_strMessage}));
}
