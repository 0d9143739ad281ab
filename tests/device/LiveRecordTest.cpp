// The rows of a recording and of monitor --csv: every reading a number in a
// column of its own, named with its unit, and exactly the value the lists
// show.
#include "device/LiveRecord.h"
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeV.h"
#include "platform/CsvField.h"
#include "support/SimLink.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <mutex>

namespace
{
// A status poll that reads everything, as monitor makes it.
std::unique_ptr<CParBase> Polled(CSimLink& link, int type)
{
    // The type is a position in "VTRMS", so 0 makes a type V set and 1 a type T set.
    std::unique_ptr<CParBase> set = CreateParameterSet(type);
    // Held until the return, so the output sections and the input section are read as one poll
    // with no other holder of the mutex in between.
    std::scoped_lock lock(link.Comm().m_mutex);
    set->m_bDeviceSide = true;
    for (int k = 0; k < set->LiveOutputCount(); ++k)
        set->Upload(link.Comm(), CParBase::kLiveOutputSection + k);
    set->Upload(link.Comm(), CParBase::kLiveInputSection);
    return set;
}

// Splits a row by position: split keeps empty fields, so a reading left out still holds its place
// and field i belongs to column name i. "t,,5" gives three fields.
QStringList Fields(const QString& row)
{
    // No field of these rows holds a comma or a quote.
    return row.split(QLatin1Char(','));
}

struct TypeCase
{
    char type;
    // The columns after the time stamp up to the first output.
    QStringList input;
};
} // namespace

// Walks the record's items and the row's fields in step. A text or a reading without a percentage
// moves one column on, a reading with a percentage two, so one column too many or too few shifts
// the later comparisons and fails the count at the end.
TEST(LiveRecord, EveryReadingIsTheNumberTheListsShowInColumnsNamedWithItsUnit)
{
    const TypeCase cases[] = {
        {'V', {"input_value [mA]", "input_percent [%]"}},
        {'T', {"input_value [°C]", "input_percent [%]", "cj_temperature [°C]", "tc_voltage [mV]"}},
        {'R', {"input_value [°C]", "input_percent [%]", "rtd_resistance [Ω]"}},
        {'M', {"input_value", "input_percent [%]"}},
        {'S', {"input_value [°]", "input_percent [%]"}},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.type));
        CSimLink link(c.type);
        // The letter's position is the type number: 'R' is found at 2.
        const auto set = Polled(link, static_cast<int>(QByteArrayView("VTRMS").indexOf(c.type)));
        const CLiveRecord record(*set);
        const QStringList names = record.ColumnNames();
        // Column 0 is the time stamp. Type T has four input columns, at 1 to 4, so its first
        // output is expected at 5.
        EXPECT_EQ(names.mid(1, c.input.size()), c.input);
        EXPECT_EQ(names.value(c.input.size() + 1), QStringLiteral("output1_value [mA]"));
        EXPECT_EQ(record.Header(), CsvRow(names));
        const QStringList row = Fields(record.Row(QStringLiteral("2024-05-06T07:08:09.000Z"), *set));
        // Stops here on a mismatch, because the loop below indexes row and names with the same
        // column.
        ASSERT_EQ(row.size(), names.size());
        int numbers = 0;
        qsizetype column = 1;
        for (int item : record.Items()) {
            const QString shown = set->GetItemString(item);
            const LIVEREADING reading = set->GetLiveReading(item);
            // Error and status columns hold the list's text itself and are told apart by their
            // names, which for these carry no number.
            if (names[column].startsWith(QStringLiteral("error")) || names[column] == QStringLiteral("status")) {
                EXPECT_EQ(row[column], shown) << item;
                EXPECT_FALSE(reading.bRead) << item; // a text, no number
                ++column;
                continue;
            }
            ASSERT_TRUE(reading.bRead) << item;
            ++numbers;
            // The number the list shows, without its unit; the percentage
            // in the column after it.
            if (reading.bPercent) {
                // Puts the list's text together again from two fields: "5" and "25" with the unit
                // "u" must give "5u, 25%". The unit is joined with no space added, so any space
                // has to be part of strUnit.
                EXPECT_EQ(row[column] + reading.strUnit + QStringLiteral(", ") + row[column + 1] + QLatin1Char('%'),
                          shown)
                    << item;
                column += 2;
            } else {
                EXPECT_EQ(row[column], shown) << item;
                ++column;
            }
        }
        // Reached only if the items account for all the columns, none left over at the end.
        EXPECT_EQ(column, names.size());
        // Guards against a record of texts alone, which would pass the loop without comparing a
        // number.
        EXPECT_GE(numbers, 3);
    }
}

// The sets are filled by hand, without a link, and hold nonzero values. An empty field therefore
// comes from the reading's state and not from a value that happens to be zero.
TEST(LiveRecord, AReadingThatIsNoMeasurementLeavesItsColumnsEmpty)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CParBase>()> make;
        int item;
        QString shown; // what the list shows instead
    };
    const Case cases[] = {
        {"an input that was not read",
         [] {
             auto set = std::make_unique<CParTypeV>();
             set->m_bDeviceSide = true;
             // The value is set but never marked live, which is what makes it count as not read.
             set->m_nInValue = 120000;
             return set;
         },
         CParBase::kLiveInputItem, QString()},
        {"an output whose channel is off",
         [] {
             auto set = std::make_unique<CParTypeV>();
             set->m_bDeviceSide = true;
             set->m_anOutValue[2] = 120000;
             set->m_anChEnable[2] = 0;
             // Marks the enables along with the value, so the channel is known to be off and the
             // value is not merely unread.
             set->MarkLive(CParBase::LiveOutput(2) | CParBase::kLiveEnables);
             return set;
         },
         CParBase::OutputValueItem(2), QString()},
        {"a resistance in burnout",
         [] {
             auto set = std::make_unique<CParTypeR>();
             set->m_bDeviceSide = true;
             set->m_nRtdResistance = 1212000;
             set->m_anStatus[0] = 0x00400000;
             // Resistance and status both count as read, so it is the status word that empties the
             // column.
             set->MarkLive(CParBase::kLiveRtd | CParBase::kLiveStatus);
             return set;
         },
         CParBase::kRtdResistanceItem,
         LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_RTD_BO"))},
    };
    for (const Case& c : cases) {
        const auto set = c.make();
        const CLiveRecord record(*set);
        const QStringList names = record.ColumnNames();
        const QStringList row = Fields(record.Row(QStringLiteral("t"), *set));
        ASSERT_EQ(row.size(), names.size()) << c.name;
        // Without this the loop below could match no column name and pass with nothing checked.
        const auto at = std::find(record.Items().begin(), record.Items().end(), c.item);
        ASSERT_NE(at, record.Items().end()) << c.name;
        // This name has no unit, hence the prefix match. For output index 2, "output3_value" finds
        // "output3_value [mA]", and the replaced form finds "output3_percent [%]". A name without
        // "_value" stays as it is and is matched twice to the same effect.
        const QString name = CLiveRecord::ColumnName(c.item);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].startsWith(name) ||
                names[i].startsWith(QString(name).replace(QStringLiteral("_value"), QStringLiteral("_percent")))) {
                EXPECT_TRUE(row[i].isEmpty()) << c.name << " " << names[i].toStdString();
            }
        }
        // The list may still explain the state, as with the burnout text, while the row stays
        // empty.
        EXPECT_EQ(set->GetItemString(c.item), c.shown) << c.name;
    }
}

// A record keeps the column names of the set it was made from. A set fits when its own names would
// be the same, so a changed output unit is enough to refuse it.
TEST(LiveRecord, ColumnsFitOnlyReadingsOfTheirTypeInTheirUnits)
{
    auto set = std::make_unique<CParTypeV>();
    set->m_anOutType[2] = 2; // milliamperes
    const CLiveRecord record(*set);
    EXPECT_TRUE(record.Fits(*set));
    EXPECT_TRUE(record.Fits(*set->Clone()));
    // The clone is changed and the first set keeps its milliamperes, so the two differ in the unit
    // of the third output alone.
    auto volts = set->Clone();
    static_cast<CParTypeV&>(*volts).m_anOutType[2] = 1;
    QString was, now;
    // On a changed unit, was receives the record's column name and now the one the set would need.
    EXPECT_FALSE(record.Fits(*volts, &was, &now));
    EXPECT_EQ(was, QStringLiteral("output3_value [mA]"));
    EXPECT_EQ(now, QStringLiteral("output3_value [V]"));
    // Another type has other columns.
    was.clear();
    // With another type was stays empty, since no single renamed column explains the difference.
    // It is cleared first because it still holds the name from the check above.
    EXPECT_FALSE(record.Fits(*CreateParameterSet(1), &was, &now));
    EXPECT_TRUE(was.isEmpty());

    // A reading that found no device: the time, and the reason in the
    // status column, the others empty.
    const QStringList failed = Fields(record.FailedRow(QStringLiteral("t"), QStringLiteral("gone")));
    const QStringList names = record.ColumnNames();
    ASSERT_EQ(failed.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(failed[i], i == 0                                 ? QStringLiteral("t")
                             : names[i] == QStringLiteral("status") ? QStringLiteral("gone")
                                                                    : QString())
            << names[i].toStdString();
}

TEST(LiveRecord, ALiveRowWithoutACaptionOfItsOwnTakesTheOneOfTheTypeVLayout)
{
    // Type T reads the live input of type V but its catalogue does not
    // name it.
    const auto t = CreateParameterSet(1);
    // If type T named this row itself, the comparison below would not reach the borrowed caption.
    ASSERT_TRUE(t->GetItemCaption(CParBase::kLiveInputItem).isEmpty());
    EXPECT_EQ(CLiveRecord::Caption(*t, CParBase::kLiveInputItem),
              CreateParameterSet(0)->GetItemCaption(CParBase::kLiveInputItem));
    for (int item : CLiveRecord::LiveItems(*t))
        EXPECT_FALSE(CLiveRecord::Caption(*t, item).isEmpty()) << item;
    // A row with a caption keeps its own.
    EXPECT_EQ(CLiveRecord::Caption(*t, CParBase::kColdJunctionItem), t->GetItemCaption(CParBase::kColdJunctionItem));
}
