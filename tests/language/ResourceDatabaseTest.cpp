/*
 * Writes small language files into a temporary folder, loads them and checks what the lookups
 * answer, for good files and for broken ones. A document is made of Header, which leaves the root
 * element open, and kBody, which closes it; a test can put more elements between them or leave the
 * end off. Load passes its failure to the caller, whose text FailureOf picks up, while
 * LoadOrBuiltIn returns the reason in a string and goes on with the built-in English texts. One
 * test addresses CXmlReaderWriter directly, where a missing node is a failure and not an empty
 * text.
 */
#include "language/ResourceDatabase.h"
#include "language/XmlReaderWriter.h"
#include "platform/Exception.h"

#include "support/TestSupport.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::FailureOf;

namespace
{
// The defaults make a header that is accepted, so a test names just the part it wants wrong. The
// root element stays open for what the caller appends.
QString Header(const char* application = "ORVANTO", const char* filetype = "language", const char* language = "Test")
{
    // The three values go in with a single arg call, so a percent sign inside one value is not
    // taken for the place of the next.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><application>%1</application>"
                          "<filetype>%2</filetype><language>%3</language>")
        .arg(QString::fromUtf8(application), QString::fromUtf8(filetype), QString::fromUtf8(language));
}

// Owns the folder the test files live in. It is deleted with this object, so the object must
// outlive each load from a path it returned.
struct LanguageFile
{
    QTemporaryDir dir;
    QString Write(const QString& name, const QString& content)
    {
        const QString path = dir.filePath(name);
        // The file is closed, and so written out, when f goes out of scope on return; the caller
        // can load the path at once.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content.toUtf8());
        return path;
    }
};

// Holds the special cases the tests look for: text 1047 is there but empty, UNIT 4 is a "text"
// entry, 5 is an "item" entry, and 6 exists in both forms with different texts.
const char* const kBody = R"(
  <text name="IDS_SEC1">Input</text>
  <gui name="102"><text name="0">Main</text><text name="1048">Connect.</text><text name="1047"></text></gui>
  <message><text name="IDS_MSG_UPLOAD">Upload?</text></message>
  <parameter name="PARAMETER">
    <text name="IDS_CAP_INPUT">Input</text>
    <list name="UNIT">
      <text name="4">mA</text>
      <item name="5"><text>mV</text></item>
      <text name="6">V</text>
      <item name="6"><text>not this one</text></item>
    </list>
  </parameter>
  <parameter name="STATUS"><text name="IDS_STATUS_GOOD">Good</text></parameter>
</root>)";
} // namespace

TEST(ResourceDatabase, LooksUpEveryKindOfText)
{
    LanguageFile file;
    CResourceDatabase db;
    db.Load(file.Write("Test.lng", Header() + QString::fromUtf8(kBody)));
    EXPECT_EQ(db.GetLanguage(), QStringLiteral("Test"));
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QStringLiteral("Input"));
    EXPECT_EQ(db.GetGuiText(102, 0), QStringLiteral("Main"));
    EXPECT_EQ(db.GetGuiText(102, 1048), QStringLiteral("Connect."));
    EXPECT_EQ(db.GetMessage(QStringLiteral("IDS_MSG_UPLOAD")), QStringLiteral("Upload?"));
    EXPECT_EQ(db.GetParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_GOOD")), QStringLiteral("Good"));
    // Both list entry forms; the "text" form wins where both exist.
    EXPECT_EQ(db.GetParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), 4), QStringLiteral("mA"));
    EXPECT_EQ(db.GetParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), 5), QStringLiteral("mV"));
    EXPECT_EQ(db.GetParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), 6), QStringLiteral("V"));
}

TEST(ResourceDatabase, DeeplyNestedTextIsCollectedInDocumentOrder)
{
    // Nesting this deep exhausts the stack of a reader that recurses.
    constexpr int kDepth = 50000;
    // The expected text is "abcd": a stands directly in the element, b in a child, c at the bottom
    // of 50000 nested elements, and d follows an empty element after the way back up.
    QString nested = QStringLiteral("<text name=\"IDS_DEEP\">a<b>b</b>");
    for (int i = 0; i < kDepth; ++i)
        nested += QStringLiteral("<n>");
    nested += QStringLiteral("c");
    for (int i = 0; i < kDepth; ++i)
        nested += QStringLiteral("</n>");
    nested += QStringLiteral("<e/>d</text>");
    LanguageFile file;
    CResourceDatabase db;
    db.Load(file.Write("Test.lng", Header() + nested + QString::fromUtf8(kBody)));
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_DEEP")), QStringLiteral("abcd"));
}

TEST(ResourceDatabase, MissingKeysAndEmptyEntriesGiveEmptyTexts)
{
    LanguageFile file;
    CResourceDatabase db;
    db.Load(file.Write("Test.lng", Header() + QString::fromUtf8(kBody)));
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_NOPE")), QString());
    // The entry exists without text. A caller can't tell that from the missing dialog 999 or the
    // missing key above.
    EXPECT_EQ(db.GetGuiText(102, 1047), QString());
    EXPECT_EQ(db.GetGuiText(999, 0), QString());
    // IDS_SEC1 exists, but as a general text. GetMessage looks among the messages and doesn't fall
    // back to other sections.
    EXPECT_EQ(db.GetMessage(QStringLiteral("IDS_SEC1")), QString());
    EXPECT_EQ(db.GetParameterListText(QStringLiteral("PARAMETER"), QStringLiteral("UNIT"), 99), QString());
    // The quotes in a key are part of the name. Pasted as they are into an XPath condition, they
    // would make it true for other entries and return some text instead of none.
    EXPECT_EQ(db.GetText(QStringLiteral("x' or '1'='1")), QString());
}

TEST(ResourceDatabase, WrongHeaderIsAnIllegalFormat)
{
    struct Case
    {
        const char* application;
        const char* filetype;
        const char* language;
    };
    // One part is wrong in each row: the case of the application, the case of the file type, and a
    // missing language name. Names are thus compared with case, and the language may be any text
    // but not empty.
    const Case cases[] = {{"orvanto", "language", "X"}, {"ORVANTO", "Language", "X"}, {"ORVANTO", "language", ""}};
    for (const Case& c : cases) {
        LanguageFile file;
        CResourceDatabase db;
        const QString path =
            file.Write("Bad.lng", Header(c.application, c.filetype, c.language) + QString::fromUtf8(kBody));
        EXPECT_EQ(FailureOf([&] { db.Load(path); }),
                  QStringLiteral("Can't read resource file \"%1\".\nIllegal format").arg(path));
        // The rejected document still answers.
        EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QStringLiteral("Input"));
    }
}

TEST(ResourceDatabase, UnreadableFileNamesTheFileAndTheReadersText)
{
    LanguageFile file;
    CResourceDatabase db;
    // Loaded first so that the last check of this test has a document that could be lost.
    db.Load(file.Write("Good.lng", Header() + QString::fromUtf8(kBody)));
    const QString broken = file.Write("Broken.lng", Header() + QStringLiteral("<text name='a'>unclosed"));
    // The reason in the program's own English: the file has no texts to
    // tell it with.
    const QString brokenFailure = FailureOf([&] { db.Load(broken); });
    // Compares the beginning alone, because the XML parser's own description of the error follows
    // the colon.
    EXPECT_TRUE(brokenFailure.startsWith(
        QStringLiteral("Can't read resource file \"%1\".\nThe file is not well-formed XML: ").arg(broken)))
        << brokenFailure.toStdString();
    // With no folder in the name, the message repeats the name as it was passed in.
    EXPECT_EQ(FailureOf([&] { db.Load(QStringLiteral("NoSuchLanguage.lng")); }),
              QStringLiteral("Can't read resource file \"NoSuchLanguage.lng\".\nThe file cannot be opened: No such "
                             "file or directory."));
    // The earlier document stays usable.
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QStringLiteral("Input"));
}

TEST(ResourceDatabase, FreshDocumentAnswersEverythingEmpty)
{
    CResourceDatabase db;
    // Asked even before Create: a database with no document answers empty and doesn't fail.
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QString());
    db.Create();
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QString());
    EXPECT_EQ(db.GetLanguage(), QString());
}

TEST(XmlReaderWriter, MissingNodeIsAFailureAndEmptyNodeIsEmptyText)
{
    CXmlReaderWriter xml;
    xml.Create();
    // Create leaves a document with an empty root element, so a path below it finds nothing and
    // throws, while the root itself is found and has no text.
    EXPECT_THROW(xml.GetNodeText(QStringLiteral("/root/application")), CPrivateException);
    EXPECT_EQ(xml.GetNodeText(QStringLiteral("/root")), QString());
    // An expression that is not valid XPath throws as well, so a mistyped path can't pass for an
    // empty node.
    EXPECT_THROW(xml.GetNodeText(QStringLiteral("/root[")), CPrivateException);
}

TEST(ResourceDatabase, EachBrokenFileGivesItsReasonAndTheBuiltInTextsStandIn)
{
    LanguageFile file;
    // The reasons are compared as beginnings. That of Cut.lng ends in a colon because the parser's
    // text comes after it.
    const struct
    {
        const char* pszName;
        QString text;
        const char* pszReason;
    } cases[] = {
        {"Empty.lng", QString(), "The file is empty."},
        {"Cut.lng", Header() + QStringLiteral("<text name='IDS_SEC1'>In"), "The file is not well-formed XML: "},
        {"Root.lng", QStringLiteral("<?xml version='1.0'?><texts/>"),
         "Illegal format: the root element is <texts>, not <root>."},
    };
    for (const auto& c : cases) {
        // Adds the file name to a failure anywhere in this pass of the loop.
        SCOPED_TRACE(c.pszName);
        const QString path = file.Write(c.pszName, c.text);
        CResourceDatabase db;
        QString failure;
        db.LoadOrBuiltIn(path, &failure);
        EXPECT_TRUE(failure.startsWith(
            QStringLiteral("Can't read resource file \"%1\".\n%2").arg(path, QLatin1String(c.pszReason))))
            << failure.toStdString();
        // After the reason, the message tells the user which texts are now in use.
        EXPECT_TRUE(failure.endsWith(QStringLiteral("built-in English texts."))) << failure.toStdString();
        // The English texts of the program, whatever the file held.
        EXPECT_EQ(db.GetText(QStringLiteral("IDS_CONNECT1")), LangText(QStringLiteral("IDS_CONNECT1")));
        // Without this, the comparison above would also hold if both lookups came back empty.
        EXPECT_FALSE(db.GetText(QStringLiteral("IDS_CONNECT1")).isEmpty());
    }
    CResourceDatabase db;
    // A leftover text shows that a successful load clears the string, so callers may test it for
    // being empty.
    QString failure = QStringLiteral("stale");
    db.LoadOrBuiltIn(file.Write("Good.lng", Header() + QString::fromUtf8(kBody)), &failure);
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_EQ(db.GetText(QStringLiteral("IDS_SEC1")), QStringLiteral("Input"));
}
