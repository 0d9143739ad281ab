// Settings given by name and text, set as the file pane's editor sets them.
#include "parameters/RowSettings.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "parameters/ParTypeM.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeS.h"
#include "parameters/ParTypeT.h"
#include "parameters/ParTypeV.h"
#include "parameters/SettingEdit.h"
#include "parameters/SettingIndex.h"
#include "platform/MessageFormat.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The database is loaded once, on the first call, by the initialiser of the second static. It
// lives until the program ends, so the reference may be kept by an index or a CTextsIn.
const CResourceDatabase& Japanese()
{
    static CResourceDatabase db;
    static const bool loaded = [] {
        db.Load(QStringLiteral("Japanese.lng"));
        return true;
    }();
    EXPECT_TRUE(loaded);
    return db;
}

// Types 1 to 4 are T, R, M and S. Any other number gives type V, which the tests ask for as 0.
std::unique_ptr<CParBase> CreateParameterSet(int type)
{
    switch (type) {
    case 1:
        return std::make_unique<CParTypeT>();
    case 2:
        return std::make_unique<CParTypeR>();
    case 3:
        return std::make_unique<CParTypeM>();
    case 4:
        return std::make_unique<CParTypeS>();
    default:
        return std::make_unique<CParTypeV>();
    }
}

// Builds a column name as "section/caption" from the given language, the same form as the English
// "Input/Input type".
QString Caption(const CResourceDatabase& db, const char* section, const char* caption)
{
    return db.GetText(QString::fromLatin1(section)) + QLatin1Char('/') +
           db.GetParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(caption));
}

// The column is either a key such as P51 or a "section/caption" name, and the text is what a user
// would type or pick.
struct Cell
{
    QString column;
    QString text;
};

// Sets the cells into set with the run's texts (English, or Japanese with
// the English names also taken); the faults as "column: reason".
QStringList Apply(CParBase& set, const std::vector<Cell>& cells, bool japanese = false,
                  std::vector<int>* applied = nullptr)
{
    // Read before CTextsIn puts the Japanese texts in place; afterwards the English names could no
    // longer be taken from here.
    const CResourceDatabase* english = g_pResourceDatabase;
    const CTextsIn run(japanese ? &Japanese() : nullptr);
    // Built after the switch of language, so that its own column names are those of the run. The
    // English database adds the second set of names, and null means there is none.
    const CSettingIndex index(set, japanese ? english : nullptr);
    std::vector<SETTINGVALUE> values;
    for (size_t i = 0; i < cells.size(); ++i) {
        const int setting = index.Find(cells[i].column);
        EXPECT_GE(setting, 0) << cells[i].column.toStdString();
        // The expectation above does not stop the helper, and a negative index must not reach
        // Settings().
        if (setting < 0)
            continue;
        // A value given by key is read differently from one given by name: P56 takes the entry
        // number 23 where "Input/Scaling unit" takes the text kPa. Letter case does not count, so
        // p52 is a key too.
        const bool byKey = cells[i].column.compare(index.Settings()[setting].strKey, Qt::CaseInsensitive) == 0;
        // The tag is the position in cells. ApplySettings works in its own order, and the tag
        // leads from a fault back to the column it belongs to.
        values.push_back(SETTINGVALUE{setting, byKey, cells[i].text, static_cast<int>(i)});
    }
    QStringList faults;
    for (const SETTINGFAULT& f : ApplySettings(set, index, values, applied))
        faults << cells[f.nTag].column + QStringLiteral(": ") + f.strReason;
    return faults;
}

QString Message(const char* key, std::initializer_list<CFormatArg> args)
{
    return FormatMessageText(LangMessage(QString::fromLatin1(key)), args);
}
} // namespace

TEST(RowSettings, KeysAndCaptionsInEitherLanguageSetWhatThePaneShows)
{
    struct Case
    {
        int type;
        bool japanese;
        Cell cell;
        int item;
        QString paneText;
    };
    const CResourceDatabase& ja = Japanese();
    const Case cases[] = {
        {0, false, {"P51", "5.5"}, 51, "5.500"},
        {0, false, {"p52", "16"}, 52, "16.000"},
        {0, false, {"Input/Input scale 100%", "12.25"}, 52, "12.250"},
        {0, false, {" input / input SCALE 100% ", "12"}, 52, "12.000"},
        {0, false, {"Input/Scaling unit", "kPa"}, 56, "kPa"},
        {0, false, {"P56", "23"}, 56, "kPa"},
        {0, false, {"Output 2/Output type", "-5 to +5 V DC"}, 1100, "-5 to +5 V DC"},
        {0, false, {"Display/Display 1 upper line", "Output 1"}, 30000, "Output 1"},
        {1, false, {"Input / Output 1/Input type", "J"}, 50, "J"},
        {1, false, {"Input / Output 1/Input scale 100%", "500"}, 52, "500.0"},
        {1, false, {"P250", "1"}, 250, "°F"},
        {0, true, {Caption(ja, "IDS_SEC1", "IDS_CAP_INPUT_SCALE0"), "6"}, 51, "6.000"},
        {0, true, {Caption(ja, "IDS_SEC1", "IDS_CAP_INPUT_TYPE"), "DC -5 ～ +5 V"}, 50, "DC -5 ～ +5 V"},
        // A list entry in English in a Japanese run, a caption in English too.
        {0, true, {Caption(ja, "IDS_SEC1", "IDS_CAP_INPUT_TYPE"), "-5 to +5 V DC"}, 50, "DC -5 ～ +5 V"},
        {0, true, {"Output 2/Output type", "-10 to +10 V DC"}, 1100, "DC -10 ～ +10 V"},
        {1, true, {Caption(ja, "IDS_SEC_T0", "IDS_CAP_INPUT_UNIT"), "K"}, 250, "K"},
    };
    // Each case gets its own set, so a type or unit chosen in one does not change the limits of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.column.toStdString() + " = " + c.cell.text.toStdString());
        std::unique_ptr<CParBase> set = CreateParameterSet(c.type);
        std::vector<int> applied;
        EXPECT_EQ(Apply(*set, {c.cell}, c.japanese, &applied), QStringList());
        // Holds the item numbers that were set; the list must name this one item and no other.
        EXPECT_EQ(applied, std::vector<int>{c.item});
        // The language chosen inside Apply ended with that call, so it is chosen again before the
        // pane's text is read.
        const CTextsIn run(c.japanese ? &ja : nullptr);
        EXPECT_EQ(CSettingEdit::EditorText(*set, c.item), c.paneText);
    }
}

TEST(RowSettings, ATypeIsSetBeforeItsRangeWhateverTheColumnOrder)
{
    // -8 to 8 fits only the -10 to +10 V input; the range's columns come first.
    CParTypeV set;
    EXPECT_EQ(Apply(set, {{"Input/Input scale 0%", "-8"},
                          {"Input/Input scale 100%", "8"},
                          {"Input/Input type", "-10 to +10 V DC"}}),
              QStringList());
    // Entry 0 is the -10 to +10 V input. The set started at entry 2, 0 to 20 mA, where -8 would
    // have been refused.
    EXPECT_EQ(set.GetItemString(50), QStringLiteral("0"));
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("-8.000"));
    EXPECT_EQ(set.GetItemString(52), QStringLiteral("8.000"));

    // A temperature type: unit, sensor and decimal point before the scale
    // (the decimal point would cut a scale set before it).
    CParTypeT t;
    EXPECT_EQ(Apply(t, {{"Input / Output 1/Input scale 0%", "12.5"},
                        {"Input / Output 1/Decimal point", "0.0"},
                        {"Input / Output 1/Input type", "J"}}),
              QStringList());
    EXPECT_EQ(t.GetItemString(51), QStringLiteral("12.5"));
}

TEST(RowSettings, AnEndBeyondTheOtherEndIsSetOnceTheOtherIsIn)
{
    // From 4 to 8 mA to 10 to 18 mA: the 0 % end fits only after the 100 % end.
    CParTypeV set;
    set.SetItemString(52, QStringLiteral("8"), true);
    // While the 100 % end still stands at 8, a 0 % end of 10 lies above it. Setting the columns
    // strictly from left to right would refuse the first one.
    EXPECT_EQ(Apply(set, {{"Input/Input scale 0%", "10"}, {"Input/Input scale 100%", "18"}}), QStringList());
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("10.000"));
    EXPECT_EQ(set.GetItemString(52), QStringLiteral("18.000"));
}

TEST(RowSettings, EachRefusedValueIsNamedWithThePanesReason)
{
    CParTypeV set;
    // Four of the five values are refused. P50 offers the entries 0 to 2, so 3 is one too many,
    // and the filter time of 7 must go in although its neighbours fail.
    const QStringList faults = Apply(set, {{"Input/Input scale 100%", "250.0"},
                                           {"Input/Scaling unit", "furlong"},
                                           {"P53", "12x"},
                                           {"Input/Filter time", "7"},
                                           {"P50", "3"}});
    // Input type 2 is still in force because the 3 for P50 was refused. The limits are therefore
    // those of 0 to 20 mA, and the message names that type after the range.
    const QString over = Message("IDS_MSG_OVER_RANGE", {set.GetItemCaption(52), "5.000", "20.000"});
    const QString withType = Message("IDS_MSG_PLAN_RANGE_OF", {set.GetItemCaption(50), "0 to 20 mA DC"});
    QStringList entries = CSettingEdit::ListEntries(set, 56);
    const QStringList expected{
        "P50: " + Message("IDS_MSG_PLAN_VALUE_REFUSED",
                          {"3", Message("IDS_MSG_PLAN_NO_ENTRY_NUMBER", {set.GetItemCaption(50), 2})}),
        "Input/Scaling unit: " +
            Message("IDS_MSG_PLAN_VALUE_REFUSED",
                    {"furlong",
                     Message("IDS_MSG_PLAN_NO_ENTRY", {set.GetItemCaption(56), entries.join(QStringLiteral(" | "))})}),
        "Input/Input scale 100%: " + Message("IDS_MSG_PLAN_VALUE_REFUSED", {"250.0", over}) + " " + withType,
        "P53: " + Message("IDS_MSG_PLAN_VALUE_REFUSED", {"12x", LangMessage("IDS_ERROR_INVALID_INPUT_INT_VALUE")}),
    };
    // Lists first, then the numbers, each in the pane's order.
    EXPECT_EQ(faults, expected);
    // What was not refused is in.
    EXPECT_EQ(set.GetItemString(58), QStringLiteral("7"));
}

TEST(RowSettings, ARowThePaneShowsWithoutAnEditorTakesOnlyWhatItHolds)
{
    CParTypeV set;
    set.SetItemValue(1, 0, true); // output 2 off: its rows show only
    const QString type = "Output 2/Output type";
    // The values are those the rows already hold, type 2 and 4.000, so they pass although the rows
    // cannot be edited. "4" counts as equal to 4.000: the value decides, not its spelling.
    EXPECT_EQ(Apply(set, {{type, "0 to 20 mA DC"}, {"Output 2/Output scale 0%", "4"}}), QStringList());
    const QStringList refused = Apply(set, {{type, "-5 to +5 V DC"}});
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0],
              type + ": " +
                  Message("IDS_MSG_PLAN_VALUE_REFUSED",
                          {"-5 to +5 V DC", Message("IDS_MSG_PLAN_NOT_EDITABLE", {set.GetItemCaption(1100)})}));
    // The refused text left the type as it was.
    EXPECT_EQ(set.GetItemValue(1100), 2);
    // Switched on in the same row, it takes its type (the enable is set first).
    EXPECT_EQ(Apply(set, {{type, "-5 to +5 V DC"}, {"Output 2/Channel enable", "Enabled"}}), QStringList());
    // The enable stands in the later column but had to be applied first; entry 1 is the -5 to +5 V
    // output.
    EXPECT_EQ(set.GetItemValue(1100), 1);
}

TEST(RowSettings, EveryRowOfTheFileIsASettingByKeyAndByName)
{
    // Every type: each setting's key and both its names find it, and no
    // heading or live row is one.
    const CResourceDatabase* english = g_pResourceDatabase;
    for (int type = 0; type < 5; ++type) {
        std::unique_ptr<CParBase> set = CreateParameterSet(type);
        const CTextsIn run(&Japanese());
        const CSettingIndex index(*set, english);
        int rows = 0;
        // Counts the settings independently of the index: rows below the live values whose
        // catalogue kind is not 0. The equal count then shows that the index has neither left out
        // a row nor added one.
        set->WalkRows([&](int item) {
            if (item < CParBase::kLiveInputItem && set->GetCatalogKind(item) != 0)
                ++rows;
        });
        EXPECT_EQ(static_cast<int>(index.Settings().size()), rows) << type;
        for (size_t i = 0; i < index.Settings().size(); ++i) {
            const SETTINGNAME& name = index.Settings()[i];
            // Finding its own position i also proves the names distinct: if two settings shared a
            // name, one of them would find the other's position.
            EXPECT_EQ(index.Find(name.strKey), static_cast<int>(i));
            EXPECT_EQ(index.Find(name.strColumn), static_cast<int>(i)) << name.strColumn.toStdString();
            EXPECT_EQ(index.Find(name.strEnglishColumn), static_cast<int>(i)) << name.strEnglishColumn.toStdString();
            // If both names were the same, the two lookups above would test a single language.
            EXPECT_NE(name.strColumn, name.strEnglishColumn);
        }
        // A known section with an unknown caption must give kNone and not some row of that
        // section.
        EXPECT_EQ(index.Find(QStringLiteral("Input/No such row")), CSettingIndex::kNone);
    }
}
