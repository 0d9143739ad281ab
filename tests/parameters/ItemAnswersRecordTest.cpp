// What the sets of types T, R, M and S answer for every item, in states far
// apart: caption, edit kind, value, the texts with and without unit, the
// number form, the list entries, the limits a checked store names, what a
// typed text becomes, and the parameter file the state is saved as. The
// record beside this test (tests/parameters/golden/items-<type>.txt) was
// written by the sets as they stood before their item tables; a change to
// how items resolve must leave every line as it is. ORVANTO_WRITE_ITEM_RECORD=1
// writes the record anew instead of comparing.
#include "device/DeviceType.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeT.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string_view>

using TestSupport::FailureOf;

namespace
{
std::unique_ptr<CParTypeV> AsTypeV(std::unique_ptr<CParBase> set)
{
    return std::unique_ptr<CParTypeV>(dynamic_cast<CParTypeV*>(set.release()));
}

// A new set of the type of a letter of "VTRMS".
std::unique_ptr<CParTypeV> NewSet(char type)
{
    // The place of the letter is the type number handed to CreateParameterSet: 'V' is 0, 'T' 1,
    // 'R' 2, 'M' 3 and 'S' 4. The order of the letters in this string has to stay in step with
    // those numbers.
    return AsTypeV(CreateParameterSet(static_cast<int>(std::string_view("VTRMS").find(type))));
}

struct Step
{
    int item;
    int value;
    // False lets in a value outside the limits, though a set may still refuse some rows, as
    // CParTypeV does for item 52.
    bool check;
};

// Every live value read, with numbers that show their decimals; status and
// error words as given.
void ReadEverything(CParTypeV& set, int status, int error)
{
    set.m_nInValue = 1234567;
    set.m_nInPercent = 555555;
    for (int k = 0; k < CParTypeV::kChannels; ++k) {
        // Each channel gets a number of its own, 123456, 124456 and so on, so a row that reads the
        // wrong channel changes its line in the record.
        set.m_anOutValue[k] = 123456 + 1000 * k;
        set.m_anOutPercent[k] = 505050 + k;
        set.m_anStatus[k] = status;
    }
    set.m_anError[0] = error;
    set.m_strDevModel = QStringLiteral("MODEL");
    set.m_strSoftVersion = QStringLiteral("1.02");
    if (auto* t = dynamic_cast<CParTypeT*>(&set)) {
        t->m_nCjmValue = 253456;
        t->m_nTcVoltage = 41234;
    }
    if (auto* r = dynamic_cast<CParTypeR*>(&set))
        r->m_nRtdResistance = 1385012;
    // Marks every group of live values as read; without it the status and error rows would record
    // nothing but blanks.
    set.MarkLive(~0u);
}

struct State
{
    const char* name;
    bool deviceSide;
    std::vector<Step> steps;
    // The mark for no read is -1 and not 0, because 0 is the status word of the state "read,
    // good".
    int status = -1; // read everything with this status word when not -1
    int error = 0;
};

// Gives six states shared by the types, then those of the type itself. The record is compared line
// by line, so a state added anywhere but at the end shifts every line after it.
std::vector<State> States(char type)
{
    std::vector<State> states = {
        {"default", false, {}},
        {"outputs apart",
         false,
         {{1050, 0, true}, {1100, 1, true}, {58, 7, true}, {30000, 3, true}, {30001, 5, true}, {30008, 1, true}}},
        {"device side",
         true,
         {{1050, 1, false}, {1051, -40000, false}, {1052, 45000, false}, {55, 0, false}, {58, 0, false}}},
        {"read, good", false, {}, 0, 0},
        {"read, fixed and locked", false, {}, 0x0C | 0x8000, 0x0F000F00},
        {"read, sensor broken", false, {}, 0x00400000 | 0x0C, 0x00F00000},
    };
    switch (type) {
    case 'T':
    case 'R':
        states.push_back({"unit F", false, {{250, 1, true}}});
        states.push_back({"unit K, no decimals", false, {{250, 2, true}, {55, 0, true}}});
        states.push_back({"unit K, two decimals", false, {{250, 2, true}, {55, 2, true}}});
        states.push_back({"other sensor", false, {{50, type == 'T' ? 5 : 7, true}, {55, 2, true}, {251, 1, true}}});
        states.push_back(
            {"own rows", false, {{252, 12345, false}, {253, 0, true}, {254, 1, true}, {255, 250000, false}}});
        states.push_back(
            {"device side unit K",
             true,
             {{250, 2, false}, {55, 1, false}, {51, 3000000, false}, {52, 5000000, false}, {255, 2981500, false}}});
        states.push_back({"odd decimal point", false, {{55, 4, false}}});
        break;
    case 'M':
        states.push_back({"device side scale", true, {{55, 0, false}, {51, 123456, false}, {52, 900000, false}}});
        states.push_back({"user unit and tables",
                          false,
                          {{56, 67, true}, {55, 3, true}, {20000, 1, true}, {21000, 1, true}, {21001, 5, true}}});
        states.push_back({"narrow input", false, {{51, 200000, false}, {52, 300000, false}}});
        break;
    default:
        states.push_back({"own rows",
                          false,
                          {{300, 100000, false},
                           {301, 3000000, false},
                           {304, 1, true},
                           {305, -20000, false},
                           {310, 1020000, false},
                           {20000, 1, true}}});
        break;
    }
    return states;
}

std::unique_ptr<CParTypeV> Prepared(char type, const State& state)
{
    auto set = NewSet(type);
    // The side has to be set before the steps run: on the file side a change of type resets
    // dependent rows, on the device side it leaves them as they are.
    set->m_bDeviceSide = state.deviceSide;
    for (const Step& step : state.steps)
        set->SetItemValue(step.item, step.value, step.check);
    if (state.status != -1)
        ReadEverything(*set, state.status, state.error);
    return set;
}

// The stores tried in Answers run on clones, so that none of them changes the set being recorded
// or the outcome of the next store.
std::unique_ptr<CParTypeV> CloneOf(const CParTypeV& set)
{
    return AsTypeV(set.Clone());
}

// The items asked: every walked and live row of the set, and the items of
// every other type's rows (which a set must answer as nothing of its own).
std::vector<int> Items(const CParTypeV& set)
{
    // A std::set drops items named twice and keeps them in rising order, so the lines of the
    // record don't depend on the order in which the rows are walked.
    std::set<int> items;
    set.WalkRows([&](int item) { items.insert(item); });
    for (int i = 0; i < set.GetItemCount(10); ++i)
        items.insert(set.GetItemId(10, i));
    for (int item : {0,     1,     2,     3,     50,    51,    52,    53,    54,    55,    56,    57,    58,    250,
                     251,   252,   253,   254,   255,   300,   301,   304,   305,   306,   309,   310,   1050,  1051,
                     1052,  1100,  1101,  1102,  1150,  10000, 10001, 10002, 10003, 10004, 10005, 10006, 20000, 20001,
                     20002, 20003, 21000, 21001, 21002, 22000, 30000, 30001, 30002, 30003, 30008, 30009, 30010, 60000,
                     60001, 60002, 60003, 60005, 60006, 60007, 61000, 61001, 61002, 61005, 61006})
        items.insert(item);
    return {items.begin(), items.end()};
}

QString Joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('|'));
}

// Returns four lines for an item whatever it answers: the plain answers, the formatted entries,
// the checked stores and the typed texts. The fixed number keeps later items in place when one
// answer changes.
QStringList Answers(const CParTypeV& set, int item)
{
    QStringList lines;
    lines << QStringLiteral("%1 caption[%2] kind %3 value %4 string[%5] text[%6] unit[%7] number[%8]")
                 .arg(item)
                 .arg(set.GetItemCaption(item))
                 .arg(set.GetEditKind(item))
                 .arg(set.GetItemValue(item))
                 .arg(set.GetItemString(item), set.GetItemText(item),
                      set.FormatItemValue(item, set.GetItemValue(item), true), set.FormatNumber(item, 123456));
    QStringList entries;
    // A list row answers with an empty text outside its entries, so the record also holds the
    // length of a short list: one of 3 entries gives text for 0, 1 and 2 only. Of a list longer
    // than 13 entries just the first 13 are recorded.
    for (int v = -1; v <= 12; ++v)
        entries << set.FormatItemValue(item, v, false);
    QStringList withUnit;
    // Zero and both signs are asked because some rows, such as the zero adjustments, print a plus
    // sign when the unit is shown.
    for (int v : {0, 1, -150000, 150000})
        withUnit << set.FormatItemValue(item, v, true);
    lines << QStringLiteral("  entries[%1] with unit[%2]").arg(Joined(entries), Joined(withUnit));

    QStringList stores;
    // The two extremes draw out the refusal that names the limits; the item's own value shows
    // whether the present state would pass the check. The text after the arrow is what the row
    // holds afterwards, so a refused store that still changed the row would show.
    for (int v : {-2000000000, 2000000000, set.GetItemValue(item)}) {
        auto probe = CloneOf(set);
        const QString failure = FailureOf([&] { probe->SetItemValue(item, v, true); });
        stores << failure + QStringLiteral(" -> ") + probe->GetItemString(item);
    }
    lines << QStringLiteral("  stores[%1]").arg(Joined(stores));
    QStringList typed;
    for (const char* text : {"12.345", "-0.5", "3", "abc"})
        for (bool check : {false, true}) {
            auto probe = CloneOf(set);
            const QString failure = FailureOf([&] { probe->SetItemString(item, QString::fromLatin1(text), check); });
            typed << QStringLiteral("%1 %2 -> %3 [%4]")
                         .arg(failure)
                         .arg(check)
                         .arg(probe->GetItemValue(item))
                         .arg(probe->GetItemString(item));
        }
    lines << QStringLiteral("  typed[%1]").arg(Joined(typed));
    return lines;
}

QStringList SetAnswers(const CParTypeV& set)
{
    int zeroMin = 0, zeroMax = 0, spanMin = 0, spanMax = 0;
    set.GetAdjustLimits(0, &zeroMin, &zeroMax, &spanMin, &spanMax);
    int low = 0, high = 0;
    set.GetInputRangeItems(&low, &high);
    QStringList tests;
    // A CParTypeV allows -50000 to 1050000, that is -5.00 to 105.00 percent. 1080000 lies just
    // above this and 1200000 well above, so a type with a slightly wider range answers differently
    // for the two.
    for (int channel : {0, 1})
        for (int value : {-200000, 0, 1080000, 1200000})
            tests << FailureOf([&] { set.CheckTestOutput(value, channel); });
    return {QStringLiteral("units input[%1] adjust[%2|%3] percent[%4] output[%5|%6] decimals %7 %8")
                .arg(set.GetInputUnitText(), set.GetAdjustUnitText(0), set.GetAdjustUnitText(1),
                     set.GetPercentUnitText(), set.GetOutputUnitText(0), set.GetOutputUnitText(1))
                .arg(set.GetInputDecimals(0))
                .arg(set.GetOutputDecimals()),
            QStringLiteral("adjust limits %1 %2 %3 %4 input range items %5 %6")
                .arg(zeroMin)
                .arg(zeroMax)
                .arg(spanMin)
                .arg(spanMax)
                .arg(low)
                .arg(high),
            QStringLiteral("test outputs[%1]").arg(Joined(tests))};
}

QStringList SavedFile(const CParTypeV& set)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.cfg"));
    set.SaveFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("not saved")};
    // Latin-1 turns each byte into one character, so no byte is lost in decoding. A file that ends
    // in a line break leaves an empty last entry, which becomes an empty line of the record.
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

QStringList Record(char type)
{
    QStringList out;
    for (const State& state : States(type)) {
        const auto set = Prepared(type, state);
        out << QStringLiteral("== %1").arg(QString::fromLatin1(state.name));
        out << SetAnswers(*set);
        for (int item : Items(*set))
            out << Answers(*set, item);
        out << QStringLiteral("-- file");
        out << SavedFile(*set);
    }
    return out;
}

QString RecordPath(char type)
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/parameters/golden/items-%1.txt").arg(QLatin1Char(type));
}

class ItemAnswersRecord : public ::testing::TestWithParam<char>
{
};
} // namespace

TEST_P(ItemAnswersRecord, EveryItemAnswersAsRecorded)
{
    const char type = GetParam();
    const QStringList lines = Record(type);
    QFile record(RecordPath(type));
    // An unset variable reads as 0, so comparing is the normal case. When writing, the test ends
    // here and passes without comparing anything.
    if (qEnvironmentVariableIntValue("ORVANTO_WRITE_ITEM_RECORD") == 1) {
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << RecordPath(type).toStdString();
    QStringList expected = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
    // Every line is written with a line break after it, so splitting gives one empty entry too
    // many, and just that one goes. The lines "a" and "" are written as a and two breaks, split
    // into three entries and must come back as two.
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    int differing = 0;
    const qsizetype n = std::min(lines.size(), expected.size());
    // Reporting stops after 20 lines, since one added or missing line can make nearly all the
    // later ones differ. Lines beyond the shorter list aren't compared here; the size check below
    // catches them.
    for (qsizetype i = 0; i < n && differing < 20; ++i)
        if (lines.at(i) != expected.at(i)) {
            ++differing;
            ADD_FAILURE() << "line " << i + 1 << "\n  now: " << lines.at(i).toStdString()
                          << "\n  was: " << expected.at(i).toStdString();
        }
    EXPECT_EQ(lines.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(TwoOutputTypes, ItemAnswersRecord, ::testing::Values('T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

namespace
{
class FileRoundTrip : public ::testing::TestWithParam<char>
{
};
} // namespace

TEST_P(FileRoundTrip, EveryStateLoadsAndSavesByteForByte)
{
    // A file of each state loads into a new set and saves as the same bytes
    // (a device side state too: its file is what a backup holds).
    const char type = GetParam();
    for (const State& state : States(type)) {
        const auto set = Prepared(type, state);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.cfg"));
        const QString second = dir.filePath(QStringLiteral("second.cfg"));
        set->SaveFile(first);
        // The new set stays on the file side even when the state is a device side one.
        auto loaded = NewSet(type);
        ASSERT_EQ(FailureOf([&] { loaded->LoadFile(first); }), QStringLiteral("<no failure>")) << state.name;
        loaded->SaveFile(second);
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        // Keeps two empty or nearly empty files from passing as equal.
        EXPECT_GT(bytes.size(), 200) << state.name;
        EXPECT_TRUE(bytes == b.readAll()) << state.name;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoOutputTypes, FileRoundTrip, ::testing::Values('T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });
