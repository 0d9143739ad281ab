// English names looked up for a plan while the window's device threads go
// on wording their texts in the run's language.
#include "language/ResourceDatabase.h"
#include "parameters/SettingIndex.h"

#include <gtest/gtest.h>
#include <thread>

TEST(TextsIn, AnotherThreadKeepsTheRunsLanguageWhileOneLooksUpEnglish)
{
    CResourceDatabase english, japanese;
    english.Load(QStringLiteral("English.lng"));
    japanese.Load(QStringLiteral("Japanese.lng"));
    const QString key = QStringLiteral("IDS_SEC1");
    ASSERT_NE(english.GetText(key), japanese.GetText(key));
    CResourceDatabase* const kept = g_pResourceDatabase;
    g_pResourceDatabase = &japanese;
    QString other;
    {
        const CTextsIn texts(&english);
        EXPECT_EQ(LangText(key), english.GetText(key));
        std::thread worker([&] { other = LangText(key); });
        worker.join();
        // A nested scope of the run's language (null) changes nothing.
        const CTextsIn none(nullptr);
        EXPECT_EQ(LangText(key), english.GetText(key));
    }
    EXPECT_EQ(other, japanese.GetText(key));
    EXPECT_EQ(LangText(key), japanese.GetText(key));
    g_pResourceDatabase = kept;
}
