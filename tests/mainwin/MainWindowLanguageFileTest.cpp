// A language file that is missing or broken: the window says which file and
// why, in English, and runs on its built-in texts.
#include "MainWindowTestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>

using namespace MainWindowTest;

namespace
{
// A file that cannot be opened and one with no bytes both come back as an empty array, so the
// caller has to test for that.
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
    // Running in the destructor, this ends the override even when a failed ASSERT leaves the test
    // early.
    ~ProgramFolderOverride() { OverrideProgramFolder(QString()); }
};

// With bPresent false no file is written and bytes goes unused. pszReason is matched as a part of
// the message, so it may stop before wording that varies.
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
    // The fixed seed gives the same 4000 bytes on each run, so a failure can be repeated.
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
    // With nothing read, the truncated case would turn into the empty one.
    ASSERT_FALSE(good.isEmpty());
    // Both texts are taken before the folder is overridden, so they show what the window has to
    // display without a readable file.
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
        // The order of these objects matters: the folder is switched and the boxes are caught
        // before the window is built, because the message is expected straight after construction.
        // Destruction runs backwards, so the override ends before the temporary folder is deleted.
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
