/*
 * Builds Qt dialogs from tables of controls measured in dialog units and checks their positions,
 * texts, styles and ids. A small sample template covers the control classes, and the program's own
 * templates go through the same placement check. Expected pixels are worked out here
 * independently, from the base units of the dialog's current font. The text tests then lay
 * language file entries or the Japanese module over the template texts. Both use process-wide
 * state, which has to be put back before the next test.
 */
#include "widgets/DialogTemplate.h"
#include "widgets/DialogTexts.h"

#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/ProgramFolder.h"
#include "views/Templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace
{
// Every control class and style the helper knows, in one small dialog.
const DIALOGTEMPLATE g_dlgSample = {900,
                                    "SampleDialog",
                                    "Sample Caption",
                                    DLGF_POPUP,
                                    200,
                                    120,
                                    {
                                        {10, DlgClass::GroupBox, "Group", DLGS_NONE, 4, 2, 192, 100},
                                        {11, DlgClass::Label, "Left text", DLGS_NONE, 10, 14, 60, 8},
                                        {12, DlgClass::Label, "Centred", DLGS_CENTRE, 10, 26, 60, 8},
                                        {13, DlgClass::PushButton, "Push", DLGS_DEFAULT, 80, 12, 50, 14},
                                        {14, DlgClass::CheckBox, "Check", DLGS_DISABLED, 80, 30, 60, 10},
                                        {15, DlgClass::Edit, "", DLGS_READONLY, 10, 44, 100, 14},
                                        {16, DlgClass::DropList, "", DLGS_NONE, 10, 62, 90, 60},
                                        {17, DlgClass::ListView, "", DLGS_HIDDEN, 110, 44, 80, 40},
                                        {18, DlgClass::Custom, "", DLGS_NONE, 10, 80, 40, 10},
                                        {19, DlgClass::Trackbar, "", DLGS_NONE, 56, 88, 50, 12},
                                        {20, DlgClass::RadioButton, "Radio", DLGS_NONE, 110, 88, 50, 10},
                                        {1, DlgClass::PushButton, "OK", DLGS_NONE, 90, 104, 50, 14},
                                        {2, DlgClass::PushButton, "Cancel", DLGS_NONE, 146, 104, 50, 14},
                                    }};

// The same conversion written out the way Windows rounds it (MulDiv).
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so it cannot overflow. Adding half the divisor rounds halves
    // up for values that are not negative: 1 * 6 / 4 becomes (6 + 2) / 4 = 2.
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + c / 2) / c);
}

// Edges are converted and the size is their difference, so neighbouring controls meet without
// gaps. At base width 6, x = 1 and cx = 1 give edges at 2 and 3 px, a width of 1.
QRect Expected(const TEMPLATECONTROL& c, const QSize& base)
{
    const int left = MulDiv(c.x, base.width(), 4);
    const int top = MulDiv(c.y, base.height(), 8);
    return QRect(left, top, MulDiv(c.x + c.cx, base.width(), 4) - left, MulDiv(c.y + c.cy, base.height(), 8) - top);
}

void ExpectPlacedAsTemplate(const QWidget& dialog, const DIALOGTEMPLATE& tmpl)
{
    // Read from the dialog's present font, so the same check holds again after a font change.
    const QSize base = DialogBaseUnits(dialog.font());
    EXPECT_EQ(dialog.size(), QSize(MulDiv(tmpl.cx, base.width(), 4), MulDiv(tmpl.cy, base.height(), 8)));
    for (const TEMPLATECONTROL& c : tmpl.vecControls) {
        const QWidget* w = DlgItem(&dialog, c.nId);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(w, nullptr) << c.nId;
        const QRect want = Expected(c, base);
        // The template height of a drop list includes its opened list, so the closed box may be
        // lower but never higher.
        if (c.eClass == DlgClass::DropList) {
            EXPECT_EQ(w->geometry().topLeft(), want.topLeft()) << c.nId;
            EXPECT_EQ(w->width(), want.width()) << c.nId;
            EXPECT_LE(w->height(), want.height()) << c.nId;
        } else {
            EXPECT_EQ(w->geometry(), want) << c.nId;
        }
    }
}

// Restores English when a test leaves.
struct JapaneseForTheTest
{
    JapaneseForTheTest() { LoadLanguageModule(1); }
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit Japanese.
    ~JapaneseForTheTest() { LoadLanguageModule(0); }
};
} // namespace

TEST(DialogTemplate, BaseUnitsAreTheRoundedAverageLetterWidthAndTheFontHeight)
{
    QFont font = DialogFont();
    for (qreal points : {8.0, 11.0, 20.0}) {
        font.setPointSizeF(points);
        const QFontMetrics m(font);
        const int extent = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const QSize base = DialogBaseUnits(font);
        // The string has 52 letters, so extent / 26 is twice the average width, and adding 1
        // before halving rounds it. An extent of 338 gives 13, then 14 / 2 = 7, for an average of
        // 6.5.
        EXPECT_EQ(base.width(), (extent / 26 + 1) / 2) << points;
        EXPECT_EQ(base.height(), m.ascent() + m.descent()) << points;
    }
}

TEST(DialogTemplate, DialogUnitsConvertEdgeByEdgeWithRounding)
{
    struct Case
    {
        QRect du;
        QSize base;
        QRect px;
    };
    // In the first case the left edge is 6 * 6 / 4 = 9 and the right edge 384 * 6 / 4 = 576, so
    // the width is 567. The top is 9.75, rounded to 10, and the bottom 272 * 13 / 8 = 442, so the
    // height is 432.
    const Case cases[] = {
        {{6, 6, 378, 266}, {6, 13}, {9, 10, 567, 432}},
        {{0, 0, 4, 8}, {7, 15}, {0, 0, 7, 15}},
        // 1 du at base 6 is 1.5 px: each edge rounds, so two neighbours of
        // 1 du each cover exactly the 3 px of 2 du.
        {{1, 1, 1, 1}, {6, 12}, {2, 2, 1, 1}},
        {{0, 0, 1, 1}, {6, 12}, {0, 0, 2, 2}},
        {{334, 276, 50, 14}, {8, 16}, {668, 552, 100, 28}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.du, c.base), c.px) << c.du.x() << "," << c.du.y();
}

TEST(DialogTemplate, BuildsEveryControlByIdWithItsClassTextAndStyle)
{
    QDialog dialog;
    CreateDialogControls(&dialog, g_dlgSample);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample Caption"));
    EXPECT_EQ(dialog.font().pointSizeF(), 8.0);
    // DlgItem gives null for a missing id or another widget class, so the pointer is checked
    // before it is used.
    ASSERT_NE(DlgItem<QGroupBox>(&dialog, 10), nullptr);
    EXPECT_EQ(DlgItem<QGroupBox>(&dialog, 10)->title(), QStringLiteral("Group"));
    EXPECT_EQ(DlgItem<QLabel>(&dialog, 11)->text(), QStringLiteral("Left text"));
    EXPECT_TRUE(DlgItem<QLabel>(&dialog, 11)->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(DlgItem<QLabel>(&dialog, 12)->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(DlgItem<QLabel>(&dialog, 11)->textFormat(), Qt::PlainText);
    EXPECT_TRUE(DlgItem<QPushButton>(&dialog, 13)->isDefault());
    EXPECT_FALSE(DlgItem<QCheckBox>(&dialog, 14)->isEnabled());
    EXPECT_TRUE(DlgItem<QLineEdit>(&dialog, 15)->isReadOnly());
    EXPECT_NE(DlgItem<QComboBox>(&dialog, 16), nullptr);
    EXPECT_NE(DlgItem<QTableWidget>(&dialog, 17), nullptr);
    EXPECT_NE(DlgItem(&dialog, 18), nullptr);
    ASSERT_NE(DlgItem<QSlider>(&dialog, 19), nullptr);
    EXPECT_EQ(DlgItem<QSlider>(&dialog, 19)->orientation(), Qt::Horizontal);
    ASSERT_NE(DlgItem<QRadioButton>(&dialog, 20), nullptr);
    EXPECT_EQ(DlgItem<QRadioButton>(&dialog, 20)->text(), QStringLiteral("Radio"));
    EXPECT_EQ(DlgItem(&dialog, 99), nullptr);
    // The address is compared, not the content: the dialog refers to the template it was built
    // from, so a template must outlive its dialogs.
    EXPECT_EQ(DialogTemplateOf(&dialog), &g_dlgSample);

    // isVisible() is false for every child of a dialog that is not shown, so the hidden style can
    // be told apart only after this call.
    dialog.show();
    EXPECT_FALSE(DlgItem(&dialog, 17)->isVisible());
    EXPECT_TRUE(DlgItem(&dialog, 11)->isVisible());
    ExpectPlacedAsTemplate(dialog, g_dlgSample);

    // Buttons 1 and 2 end the dialog as OK and Cancel.
    DlgItem<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The first click hid the dialog, so it is shown again before the other button is tried.
    dialog.show();
    DlgItem<QPushButton>(&dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(DialogTemplate, TheDialogsOwnWidgetTakesItsControlsPlaceAndId)
{
    QDialog dialog;
    // Made without a parent; building the dialog adopts it, and the dialog then deletes it.
    auto* mine = new QLabel;
    // The key is the id of the control in the template whose place the widget takes.
    CreateDialogControls(&dialog, g_dlgSample, {{18, mine}});
    EXPECT_EQ(DlgItem(&dialog, 18), mine);
    EXPECT_EQ(mine->parentWidget(), &dialog);
    EXPECT_EQ(ControlId(mine), 18);
    ExpectPlacedAsTemplate(dialog, g_dlgSample);
}

TEST(DialogTemplate, ProportionsHoldWithAnyFontAndFollowAFontChange)
{
    for (const DIALOGTEMPLATE* tmpl : {&g_dlgSample, &g_dlgCompare, &g_dlgComSetting, &g_dlgInputSettingPage,
                                       &g_dlgDeviceSummaryPage, &g_dlgTableFile, &g_dlgDownloadPreview}) {
        QDialog dialog;
        CreateDialogControls(&dialog, *tmpl);
        ExpectPlacedAsTemplate(dialog, *tmpl);
        // Taken before the font grows. Base units are whole pixels, so the ratio is not exactly 2:
        // a base width going from 6 to 13 gives about 2.17, which the tolerance below allows for.
        const QSize small = dialog.size();
        QFont big = dialog.font();
        big.setPointSizeF(16.0);
        dialog.setFont(big);
        // Nothing but setFont was called, so the dialog has to move and resize its controls by
        // itself.
        ExpectPlacedAsTemplate(dialog, *tmpl);
        // Twice the points, about twice the size.
        EXPECT_NEAR(double(dialog.width()) / small.width(), 2.0, 0.35) << tmpl->nId;
        EXPECT_NEAR(double(dialog.height()) / small.height(), 2.0, 0.35) << tmpl->nId;
    }
}

TEST(DialogTemplate, ControlsNeverOverlapTheDialogEdge)
{
    // Only the tables are read here and no dialog is built. A control may touch the edge but not
    // cross it.
    for (const DIALOGTEMPLATE* tmpl : {&g_dlgCompare, &g_dlgComSetting, &g_dlgInputSettingPage, &g_dlgDeviceSummaryPage,
                                       &g_dlgTableFile, &g_dlgDownloadPreview})
        for (const TEMPLATECONTROL& c : tmpl->vecControls) {
            EXPECT_LE(c.x + c.cx, tmpl->cx) << tmpl->nId << "/" << c.nId;
            // Drop lists are exempt because their height counts the opened list, which may hang
            // below the dialog.
            if (c.eClass != DlgClass::DropList) {
                EXPECT_LE(c.y + c.cy, tmpl->cy) << tmpl->nId << "/" << c.nId;
            }
        }
}

TEST(DialogTemplate, ApplyDialogTextsSetsCaptionAndDirectChildrenAndKeepsTemplateTextsForEmptyEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.lng"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Entry 0 is the caption and the other names are control ids. Entry 13 is empty, control 12
    // has no entry, and entry 5 names a control that is not a direct child of the dialog.
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<root><application>ORVANTO</application><filetype>language</filetype><language>Test</language>
<gui name="900">
  <text name="0">From the file</text>
  <text name="11">Label from the file</text>
  <text name="13"></text>
  <text name="10">Group from the file</text>
  <text name="5">Grandchild text</text>
  <text name="1">Yes</text>
</gui></root>)");
    // Closing writes out the buffered text; loading earlier could find an incomplete file.
    file.close();
    CResourceDatabase db;
    db.Load(path);
    // The global pointer is aimed at a local database, so it must be restored before this test can
    // return. No ASSERT may stand between here and the restoring line.
    CResourceDatabase* saved = g_pResourceDatabase;
    g_pResourceDatabase = &db;

    // A grandchild with an id of its own is not visited.
    static const DIALOGTEMPLATE inner = {
        901, "SampleDialog", "", DLGF_CHILD, 40, 10, {{5, DlgClass::Label, "Inner", DLGS_NONE, 0, 0, 40, 8}}};
    QDialog dialog;
    auto* custom = new QWidget;
    // The inner label is built first, and its parent then goes in as control 18, which makes label
    // 5 a grandchild of the dialog.
    CreateDialogControls(custom, inner);
    CreateDialogControls(&dialog, g_dlgSample, {{18, custom}});
    ApplyDialogTexts(900, &dialog);
    // The texts are already in the widgets, so the checks below no longer need the test database.
    g_pResourceDatabase = saved;

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("From the file"));
    EXPECT_EQ(ControlText(DlgItem(&dialog, 11)), QStringLiteral("Label from the file"));
    EXPECT_EQ(ControlText(DlgItem(&dialog, 10)), QStringLiteral("Group from the file"));
    EXPECT_EQ(ControlText(DlgItem(&dialog, 13)), QStringLiteral("Push"));    // empty entry
    EXPECT_EQ(ControlText(DlgItem(&dialog, 12)), QStringLiteral("Centred")); // no entry
    EXPECT_EQ(ControlText(DlgItem(&dialog, 1)), QStringLiteral("Yes"));
    // Unchanged although the file has an entry for id 5.
    EXPECT_EQ(ControlText(DlgItem(custom, 5)), QStringLiteral("Inner"));
}

TEST(DialogTemplate, ApplyDialogTextsGivesTheProgramsDialogsTheirEnglishTexts)
{
    QDialog compare;
    CreateDialogControls(&compare, g_dlgCompare);
    ApplyDialogTexts(134, &compare);
    EXPECT_EQ(compare.windowTitle(), g_pResourceDatabase->GetGuiText(134, 0));
    EXPECT_EQ(ControlText(DlgItem(&compare, 2)), g_pResourceDatabase->GetGuiText(134, 2));
    EXPECT_EQ(ControlText(DlgItem(&compare, 1055)), QStringLiteral("##"));

    QDialog settings;
    CreateDialogControls(&settings, g_dlgComSetting);
    ApplyDialogTexts(135, &settings);
    // Id 0 stands for the caption, which has no widget of its own. Each text must also be
    // non-empty, because an empty entry would leave the template text in place and prove nothing.
    for (int id : {0, 1, 2, 1087}) {
        const QString want = g_pResourceDatabase->GetGuiText(135, id);
        EXPECT_FALSE(want.isEmpty()) << id;
        EXPECT_EQ(id == 0 ? settings.windowTitle() : ControlText(DlgItem(&settings, id)), want) << id;
    }
}

TEST(DialogTemplate, TheJapaneseModuleTranslatesEveryTemplateText)
{
    JapaneseForTheTest japanese;
    // Loading in the constructor reports nothing to the test, so success is checked here before
    // anything depends on it.
    ASSERT_TRUE(IsLanguageModuleLoaded());
    for (const DIALOGTEMPLATE* tmpl : {&g_dlgCompare, &g_dlgComSetting, &g_dlgInputSettingPage, &g_dlgDeviceSummaryPage,
                                       &g_dlgTableFile, &g_dlgDownloadPreview}) {
        // Empty texts are left out, as they have nothing to translate.
        std::vector<const char*> texts;
        if (*tmpl->pszCaption)
            texts.push_back(tmpl->pszCaption);
        for (const TEMPLATECONTROL& c : tmpl->vecControls)
            if (*c.pszText)
                texts.push_back(c.pszText);
        // The module file is asked directly because translate() returns an empty string for an
        // unknown text, while tr() would fall back to the source text and hide the gap.
        QTranslator module;
        ASSERT_TRUE(module.load(ProgramFolder() + QStringLiteral("/ORVANTO_jpn.qm")));
        for (const char* text : texts)
            EXPECT_FALSE(module.translate(tmpl->pszContext, text).isEmpty()) << tmpl->pszContext << ": " << text;
    }

    // A dialog built while Japanese is on shows the module's texts in a
    // font that has Japanese letters.
    QDialog dialog;
    // Built only after the language switch, since the texts and the font are chosen during
    // creation.
    CreateDialogControls(&dialog, g_dlgComSetting);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("通信設定"));
    EXPECT_EQ(ControlText(DlgItem(&dialog, 2)), QStringLiteral("キャンセル"));
    // U+901A is the first character of the caption checked above.
    EXPECT_TRUE(QFontMetrics(dialog.font()).inFont(QChar(0x901A)));
}
