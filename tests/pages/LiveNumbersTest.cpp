// The meters, the trend and a recording take a poll's readings as numbers:
// however the lists write those numbers, what they draw and record stays.
#include "PictureCheck.h"

#include "device/LiveRecord.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/MeterPanel.h"
#include "pages/TrendPage.h"
#include "pages/TrendPlot.h"
#include "parameters/ParTypeV.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using PictureCheck::Picture;

namespace
{
using TextForm = QString (*)(const QString& text);

// A type V set whose lists write its numbers in another form: the live
// rows and every setting as the lists show them (the file keeps its own
// strings).
class CReformattedSet final : public CParTypeV
{
public:
    explicit CReformattedSet(TextForm form) : m_form(form) {}
    // The copy keeps both the type and m_form, so a clone still writes its numbers in the other
    // form.
    std::unique_ptr<CParBase> Clone() const override { return std::make_unique<CReformattedSet>(*this); }
    // Takes the base class's text and rewrites it only for the live input and the four output
    // values; other items and empty texts pass through as they are.
    QString GetItemString(int item) const override
    {
        const QString text = CParTypeV::GetItemString(item);
        // The range test relies on the four output value items having consecutive numbers: an item
        // numbered between them would be rewritten too.
        const bool number = item == kLiveInputItem || (item >= OutputValueItem(0) && item <= OutputValueItem(3));
        return number && !text.isEmpty() ? m_form(text) : text;
    }
    QString FormatNumber(int item, int value) const override { return m_form(CParTypeV::FormatNumber(item, value)); }

private:
    TextForm m_form;
};

// As a poll leaves it: the input 12.345 mA (50.12 %) of 4.125 to 20.5 mA,
// output 2 at 2.468 V (24.68 %) of 0 to 10 V, enabled.
template <typename Set> std::unique_ptr<Set> Polled(std::unique_ptr<Set> set, bool outputRange)
{
    // Values, scale ends and percents are integers in ten-thousandths: 123450 stands for 12.345
    // and 501200 for 50.12 %. Index 1 in the output arrays is output 2.
    set->m_bDeviceSide = true;
    set->m_nInScale0 = 41250;
    set->m_nInScale100 = 205000;
    set->m_nInValue = 123450;
    set->m_nInPercent = 501200;
    set->m_anChEnable[1] = 1;
    set->m_anOutType[1] = 1;
    set->m_anOutScale0[1] = 0;
    set->m_anOutScale100[1] = 100000;
    set->m_anOutValue[1] = 24680;
    set->m_anOutPercent[1] = 246800;
    set->m_anStatus[0] = 1 << 25;
    // Without outputRange the scale fields above stay filled but their mark is missing, so the
    // meter has to go by the mark and not by the numbers it finds.
    set->MarkLive(CParBase::kLiveInput | CParBase::kLiveInputRange | CParBase::kLiveStatus | CParBase::kLiveError |
                  CParBase::kLiveEnables | CParBase::LiveOutput(1) | (outputRange ? CParBase::LiveOutputRange(1) : 0u));
    return set;
}

struct FormCase
{
    const char* name;
    TextForm form;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer
// TextForm.
const FormCase kForms[] = {
    {"a decimal comma", [](const QString& t) { return QString(t).replace(QLatin1Char('.'), QLatin1Char(',')); }},
    {"a decimal fewer",
     [](const QString& t) {
         // Both digit runs are greedy, so the group takes everything but the last decimal: 12.345
         // becomes 12.34 and 50.12 becomes 50.1. Each number in the text is shortened.
         static const QRegularExpression last(QStringLiteral("(\\d+\\.\\d*)\\d"));
         return QString(t).replace(last, QStringLiteral("\\1"));
     }},
    {"the percent first",
     [](const QString& t) {
         // Turns "12.345mA, 50.12%" into "50.12% (12.345mA)", so code that read the leading number
         // would take the percent for the value. A text without the separator is returned
         // unchanged.
         const qsizetype comma = t.indexOf(QStringLiteral(", "));
         return comma < 0 ? t : t.mid(comma + 2) + QStringLiteral(" (") + t.left(comma) + QLatin1Char(')');
     }},
};

// Compares the doubles exactly, without a tolerance, because both meters are fed from the same
// integers.
void ExpectSameMeter(const CMeter& shown, const CMeter& plain)
{
    EXPECT_EQ(shown.Value(), plain.Value());
    EXPECT_EQ(shown.Value1().toStdString(), plain.Value1().toStdString());
    EXPECT_EQ(shown.Value2().toStdString(), plain.Value2().toStdString());
    EXPECT_EQ(shown.Min(), plain.Min());
    EXPECT_EQ(shown.Max(), plain.Max());
    EXPECT_EQ(shown.ShowsValue(), plain.ShowsValue());
}
} // namespace

TEST(LiveNumbers, AnotherTextFormInTheListsLeavesMetersTrendAndRecordingAsTheyAre)
{
    for (const FormCase& c : kForms) {
        for (const bool outputRange : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (outputRange ? "" : ", the output's range not read"));
            const auto plain = Polled(std::make_unique<CParTypeV>(), outputRange);
            const auto shown = Polled(std::make_unique<CReformattedSet>(c.form), outputRange);
            // The lists do write the numbers otherwise.
            EXPECT_NE(shown->ShownValue(CParBase::kLiveInputItem), plain->ShownValue(CParBase::kLiveInputItem));
            // Without these two differences the equalities below would prove nothing.
            EXPECT_NE(shown->ShownValue(CParBase::OutputValueItem(1)), plain->ShownValue(CParBase::OutputValueItem(1)));

            CMeterPanel plainMeters, shownMeters;
            for (CMeterPanel* panel : {&plainMeters, &shownMeters}) {
                panel->CreatePages();
                // Wide enough for both pages side by side, so the pictures compared below take in
                // the input and the output meter.
                panel->resize(panel->Page(0)->width() * 2, panel->Page(0)->height());
            }
            plainMeters.ShowDevice(*plain, 1);
            shownMeters.ShowDevice(*shown, 1);
            const CMeter& input = plainMeters.Page(0)->Meter();
            const CMeter& output = plainMeters.Page(1)->Meter();
            EXPECT_DOUBLE_EQ(input.Value(), 12.345);
            EXPECT_EQ(input.Value1(), QStringLiteral("12.345") + plain->GetInputUnitText());
            EXPECT_EQ(input.Value2(), QStringLiteral("50.12%"));
            // The margin is 5 % of the span: 0.05 * 16.375 = 0.81875, which puts the lower end at
            // 3.30625.
            EXPECT_DOUBLE_EQ(input.Min(), 4.125 - 0.05 * (20.5 - 4.125));
            // With its range unread, the output's level is the percent, 24.68, instead of the
            // value, 2.468.
            EXPECT_DOUBLE_EQ(output.Value(), outputRange ? 2.468 : 24.68);
            for (int i = 0; i < 2; ++i)
                ExpectSameMeter(shownMeters.Page(i)->Meter(), plainMeters.Page(i)->Meter());
            EXPECT_EQ(Picture(shownMeters), Picture(plainMeters));

            CTrendPage plainTrend, shownTrend;
            // Both plots get the same fixed clock, so time cannot make their pictures differ.
            const QDateTime clock(QDate(2024, 5, 6), QTime(7, 8, 9));
            for (CTrendPage* page : {&plainTrend, &shownTrend}) {
                page->Plot().SetClock(0, clock);
                page->AddPoll(1000, page == &plainTrend ? plain.get() : shown.get(), 1, nullptr);
                page->AddPoll(2000, page == &plainTrend ? plain.get() : shown.get(), 1, nullptr);
            }
            // Stops the test here if a poll was not added, since index 1 is read below.
            ASSERT_EQ(shownTrend.InputSeries().Size(), 2u);
            EXPECT_DOUBLE_EQ(plainTrend.InputSeries().ValueAt(0), 12.345);
            // Holds with and without the output's range: unlike the meter, the trend keeps the
            // value and does not switch to the percent.
            EXPECT_DOUBLE_EQ(plainTrend.OutputSeries().ValueAt(0), 2.468);
            EXPECT_EQ(shownTrend.InputSeries().ValueAt(1), plainTrend.InputSeries().ValueAt(1));
            EXPECT_EQ(shownTrend.OutputSeries().ValueAt(1), plainTrend.OutputSeries().ValueAt(1));
            EXPECT_EQ(Picture(shownTrend.Plot()), Picture(plainTrend.Plot()));

            const QString stamp = QStringLiteral("2024-05-06T07:08:09.533Z");
            const CLiveRecord record(*plain);
            // Commas separate the fields of a row, so a decimal comma taken over from the list
            // text would break one number into two.
            EXPECT_TRUE(record.Row(stamp, *plain).contains(QStringLiteral(",12.345,50.12,")));
            EXPECT_EQ(CLiveRecord(*shown).Header(), record.Header());
            // Row gets the same stamp for both sets, which leaves the readings as the only
            // possible source of a difference.
            EXPECT_EQ(CLiveRecord(*shown).Row(stamp, *shown).toStdString(), record.Row(stamp, *plain).toStdString());
        }
    }
}
