// Files the window cannot use: a language file that is missing or broken,
// said with its reason in English while the window runs on its built-in
// texts; a parameter file with a bad value or far too large, said with where
// or how large while the file pane stays as it was.
#include "MainWindowTestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>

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
        EXPECT_EQ(window->Button(1048)->text(), connect);
        EXPECT_EQ(window->m_deviceTab.tabText(0), firstTab);
        EXPECT_FALSE(window->Button(1042)->text().isEmpty());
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
