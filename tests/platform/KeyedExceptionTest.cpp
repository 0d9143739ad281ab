#include "platform/KeyedException.h"
#include "platform/TextLookup.h"

#include <gtest/gtest.h>

namespace
{
// The language the lookup speaks; switched by the tests.
bool g_bJapanese = false;

QString TestTexts(const QString& key)
{
    if (key == QLatin1String("OPEN"))
        return g_bJapanese ? QStringLiteral("%1 を開けません。") : QStringLiteral("Cannot open %1.");
    if (key == QLatin1String("REASON"))
        return QStringLiteral("%1: %2");
    if (key == QLatin1String("HINT"))
        return QStringLiteral("Close the other program (100%%).");
    return QString();
}

class KeyedException : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_bJapanese = false;
        SetTextLookup(&TestTexts);
    }
    void TearDown() override { SetTextLookup(nullptr); }
};
} // namespace

TEST_F(KeyedException, IsWordedWhenItsTextIsAskedFor)
{
    CKeyedException failure(QStringLiteral("OPEN"), {QStringLiteral("COM3")});
    failure.AddLine(QStringLiteral("REASON"), {QStringLiteral("/dev/ttyS2"), QStringLiteral("busy")});
    failure.AddLine(QStringLiteral("HINT"));
    // A line without text is left out, the others follow in order.
    failure.AddLine(QStringLiteral("NO_SUCH_TEXT"), {1});
    // The language is switched between the throw and the message box.
    g_bJapanese = true;
    try {
        throw failure;
    } catch (const CPrivateException& e) {
        // A line without inserts is taken as it stands.
        const QString expected =
            QStringLiteral("COM3 を開けません。\n/dev/ttyS2: busy\nClose the other program (100%%).");
        EXPECT_EQ(e.GetErrorText(), expected);
        char16_t buffer[256];
        ASSERT_TRUE(e.GetErrorMessage(buffer, 256));
        EXPECT_EQ(QString::fromUtf16(buffer), expected);
        EXPECT_STREQ(e.what(), expected.toUtf8().constData());
    }
    EXPECT_EQ(failure.Key(), QStringLiteral("OPEN"));
}

TEST_F(KeyedException, WithoutTextsIsEmptyNotACrash)
{
    SetTextLookup(nullptr);
    const CKeyedException failure(QStringLiteral("OPEN"), {QStringLiteral("COM3")});
    EXPECT_TRUE(failure.GetErrorText().isEmpty());
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_TRUE(failure.GetErrorMessage(buffer, 4));
    EXPECT_EQ(buffer[0], 0);
}
