/*
 * Switches the program's language back and forth and reads the result from g_nLanguage, the number
 * stored in the profile and the two flags for loaded modules. LoadLanguageModule takes 0 for
 * English, 1 for Japanese and -1 to let the default locale decide. All this state belongs to the
 * process, so each test opens with a LanguageScope, whose destructor puts the shared parts back.
 * The stored number is not among them, so a test that depends on it sets it first.
 */
#include "language/LanguageModule.h"
#include "platform/AppProfile.h"
#include "platform/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Restores the default locale, the program folder and the language.
struct LanguageScope
{
    // A default-constructed QLocale is a copy of the current default, so creating the scope is
    // what saves it. The scope must therefore stand before the first setDefault of a test.
    QLocale saved;
    ~LanguageScope()
    {
        OverrideProgramFolder(QString());
        QLocale::setDefault(saved);
        // Set directly and not through LoadLanguageModule, which would also write the number to
        // the profile.
        g_nLanguage = 0;
        TestSupport::ClearRecordedMessageBoxes();
    }
};

// The default of -99 is no language number and not the -1 for "none stored" either, so a missing
// entry can't pass for a stored one.
int ProfileLanguage()
{
    return AppProfile::GetInt(QStringLiteral("Lang"), QStringLiteral("Number"), -99);
}
} // namespace

TEST(LanguageModule, LocaleDecidesWhenNoLanguageIsStored)
{
    LanguageScope scope;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    LoadLanguageModule(-1);
    EXPECT_EQ(g_nLanguage, 1);
    EXPECT_EQ(ProfileLanguage(), 1);
    EXPECT_TRUE(IsLanguageModuleLoaded());
    EXPECT_STREQ(LanguageFileName(), "Japanese.lng");

    // German is not in the language table, so the choice falls to 0. English needs no module,
    // which is why the flag turns false again.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LoadLanguageModule(-1);
    EXPECT_EQ(g_nLanguage, 0);
    EXPECT_EQ(ProfileLanguage(), 0);
    EXPECT_FALSE(IsLanguageModuleLoaded());
}

TEST(LanguageModule, UnknownProfileValueCountsAsAbsent)
{
    LanguageScope scope;
    // Valid numbers are 0 and 1, so 2 is the first one past the table. The answer -1 can be handed
    // straight to LoadLanguageModule, which then asks the locale.
    for (int stored : {5, -3, 2}) {
        AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), stored);
        EXPECT_EQ(ReadLanguageFromProfile(), -1) << stored;
    }
    AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), 1);
    EXPECT_EQ(ReadLanguageFromProfile(), 1);
}

TEST(LanguageModule, IndexBeyondTheTableChangesNothing)
{
    LanguageScope scope;
    LoadLanguageModule(1);
    // The refused index leaves both the running language and the stored number at 1.
    LoadLanguageModule(2);
    EXPECT_EQ(g_nLanguage, 1);
    EXPECT_EQ(ProfileLanguage(), 1);
    LoadLanguageModule(0);
    EXPECT_EQ(g_nLanguage, 0);
}

TEST(LanguageModule, MissingJapaneseModuleWarnsAndKeepsTheChoice)
{
    LanguageScope scope;
    QTemporaryDir empty;
    OverrideProgramFolder(empty.path());
    // Emptied before the load, so that the comparison below sees the boxes of this one call.
    TestSupport::ClearRecordedMessageBoxes();
    LoadLanguageModule(1);
    EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{QStringLiteral("Can't load language module")});
    EXPECT_EQ(g_nLanguage, 1);
    EXPECT_EQ(ProfileLanguage(), 1);
    EXPECT_FALSE(IsLanguageModuleLoaded());
}

// Qt's own texts (standard buttons, file dialogs, context menus) follow the
// language: Japanese with the program's module, English again after.
TEST(LanguageModule, JapaneseTranslatesQtsOwnTextsAndEnglishTakesThemBack)
{
    LanguageScope scope;
    // Lambdas, so that the text is looked up anew after each switch. With no translator for it,
    // translate returns the source text, and "&Yes" therefore shows that Qt's module is gone.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto open = [] { return QCoreApplication::translate("QFileDialog", "&Open"); };
    LoadLanguageModule(0);
    EXPECT_FALSE(IsQtLanguageModuleLoaded());
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    LoadLanguageModule(1);
    ASSERT_TRUE(IsQtLanguageModuleLoaded()) << "Qt's Japanese texts (qtbase_ja.qm) are not installed";
    EXPECT_TRUE(IsLanguageModuleLoaded());
    // Looks for the word within the text, since a Japanese button text may carry an accelerator
    // such as "(&Y)" behind it.
    EXPECT_TRUE(yes().contains(QStringLiteral("はい"))) << yes().toStdString();
    EXPECT_TRUE(open().contains(QStringLiteral("開く"))) << open().toStdString();
    LoadLanguageModule(0);
    EXPECT_FALSE(IsQtLanguageModuleLoaded());
    EXPECT_FALSE(IsLanguageModuleLoaded());
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    EXPECT_EQ(open(), QStringLiteral("&Open"));
}

// Without the program's Japanese module Qt's texts are still Japanese.
TEST(LanguageModule, QtsTextsDoNotDependOnTheProgramsModule)
{
    LanguageScope scope;
    QTemporaryDir empty;
    OverrideProgramFolder(empty.path());
    LoadLanguageModule(1);
    EXPECT_FALSE(IsLanguageModuleLoaded());
    EXPECT_TRUE(IsQtLanguageModuleLoaded());
    LoadLanguageModule(0);
    EXPECT_FALSE(IsQtLanguageModuleLoaded());
}
