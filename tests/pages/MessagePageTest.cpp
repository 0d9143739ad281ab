/*
 * Checks the banner page against its dialog template and against the Japanese language module. The
 * page takes its texts while it is constructed, so the module has to be loaded before that. The
 * last test goes through the templates directly and asks the module for each text.
 */
#include "pages/MessagePage.h"
#include "TemplateCheck.h"
#include "pages/Templates.h"

#include "language/LanguageModule.h"
#include "platform/ProgramFolder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(MessagePage, ShowsTheTemplateTextCentredWhereTheTemplatePutsIt)
{
    CMessagePage banner;
    TemplateCheck::ExpectPlacedAsTemplate(banner, g_dlgMessagePage);
    auto* text = DlgItem<QLabel>(&banner, 1055);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("I/O of transmitter is constant now."));
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width());
}

TEST(MessagePage, JapaneseModuleGivesTheJapaneseText)
{
    LoadLanguageModule(1);
    ASSERT_TRUE(IsLanguageModuleLoaded());
    CMessagePage banner;
    // Switched back before the text is read: the banner must keep what it took at construction.
    LoadLanguageModule(0);
    auto* text = DlgItem<QLabel>(&banner, 1055);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("変換器の入出力は現在固定されています。"));
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width());
    // The first character of the text. A width alone would not reveal a font without Japanese
    // glyphs.
    EXPECT_TRUE(QFontMetrics(text->font()).inFont(QChar(0x5909)));
    TemplateCheck::ExpectPlacedAsTemplate(banner, g_dlgMessagePage);
}

TEST(MessagePage, JapaneseModuleCarriesEveryTextOfTheMonitoringTemplates)
{
    QTranslator module;
    ASSERT_TRUE(module.load(ProgramFolder() + QStringLiteral("/ORVANTO_jpn.qm")));
    for (const DIALOGTEMPLATE* tmpl : {&g_dlgMeterPage, &g_dlgMessagePage, &g_dlgAdjustInputPage, &g_dlgAOTestPage}) {
        // Empty texts are skipped, as there is nothing to translate; for a missing entry
        // QTranslator returns an empty string.
        if (*tmpl->pszCaption) {
            EXPECT_FALSE(module.translate(tmpl->pszContext, tmpl->pszCaption).isEmpty()) << tmpl->nId;
        }
        for (const TEMPLATECONTROL& c : tmpl->vecControls) {
            if (*c.pszText) {
                EXPECT_FALSE(module.translate(tmpl->pszContext, c.pszText).isEmpty()) << tmpl->nId << "/" << c.nId;
            }
        }
    }
}
