// A setting row written or read on its own, as the device pane writes a row
// the user edited and reads rows back, reaches its own setting on the device
// whatever group the last poll or command left selected.
#include "device/DeviceType.h"
#include "parameters/Catalogue.h"
#include "parameters/ParTempSensor.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "support/SimLink.h"

#include <QByteArrayView>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace
{
// What the link did last before each single transfer.
enum class EBefore {
    Poll,        // a status poll, as the pane's polls run between edits
    OtherGroup5, // a command that left group 5 (the display or identity group) selected
};

struct SingleRowCase
{
    char type;
    EBefore before;
};

void PrintTo(const SingleRowCase& c, std::ostream* os)
{
    *os << c.type << (c.before == EBefore::Poll ? " after a poll" : " after group 5");
}

std::unique_ptr<CParBase> NewSet(char type)
{
    return CreateParameterSet(static_cast<int>(QByteArrayView("VTRMS").indexOf(type)));
}

void Precede(EBefore before, char type, CCommInterface& comm)
{
    if (before == EBefore::OtherGroup5) {
        comm.SelectGroup(5);
        return;
    }
    const std::unique_ptr<CParBase> poll = NewSet(type);
    poll->m_bDeviceSide = true;
    for (int k = 0; k < poll->LiveOutputCount(); ++k)
        poll->Upload(comm, CParBase::kLiveOutputSection + k);
    poll->Upload(comm, CParBase::kLiveInputSection);
}

// The setting rows a single transfer carries: those with a device command
// of their own (not the display and table rows, which only their section's
// transfer carries).
std::vector<int> RowsTravellingAlone(const CParBase& set)
{
    const auto& v = dynamic_cast<const CParTypeV&>(set);
    std::vector<int> rows;
    set.WalkRows([&](int item) {
        const CTypeVPlace place = v.Place(item);
        if (item < CParBase::kFirstHeadingItem && place && place.pRow->TravelsAlone())
            rows.push_back(item);
    });
    return rows;
}

// The input type and the output types, which limit the ranges.
bool IsTypeRow(int item)
{
    for (int k = 0; k < CParTypeV::kChannels; ++k)
        if (item == CParBase::OutputTypeItem(k))
            return true;
    return item == CParBase::kInputTypeItem;
}

// Every setting row as the whole upload reads it, by value (the user unit
// by its text).
std::map<int, QString> Settings(const CParBase& set)
{
    std::map<int, QString> values;
    set.WalkRows([&](int item) {
        if (item < CParBase::kFirstHeadingItem)
            values[item] =
                item == CParBase::kUserUnitItem ? set.GetItemString(item) : QString::number(set.GetItemValue(item));
    });
    return values;
}

// Changes a row as a user would: the next list entry, or a value a little
// above the present one (below it where above is refused).
void ChangeRow(CParBase& set, int item)
{
    if (item == CParBase::kUserUnitItem) {
        set.SetItemString(item, QStringLiteral("Nm3/h"), true);
        return;
    }
    const int value = set.GetItemValue(item);
    if (item == CParTempSensor::kTempUnitItem) {
        // Kelvin: the device converts the settings it holds in degC to the
        // unit shown, exactly only for an offset.
        set.SetItemValue(item, 2, true);
        return;
    }
    if (set.GetCatalogKind(item) == PARKIND_LIST) {
        int entries = 0;
        while (entries < 1000 && !set.FormatItemValue(item, entries, false).isEmpty())
            ++entries;
        ASSERT_GE(entries, 2) << item;
        set.SetItemValue(item, (value + 1) % entries, true);
        return;
    }
    // The smallest step the row's text form shows and its limits take.
    for (int step : {1, 10, 100, 1000, 10000, -1, -10, -100, -1000, -10000}) {
        try {
            set.SetItemString(item, set.FormatItemValue(item, value + step, false), true);
        } catch (const CException&) {
            continue;
        }
        if (set.GetItemValue(item) != value)
            return;
    }
    FAIL() << "no changed value taken: " << item;
}

class SingleRowTransfer : public ::testing::TestWithParam<SingleRowCase>
{
protected:
    const SingleRowCase c = GetParam();
    CSimLink link{c.type};
    CCommInterface& comm = link.Comm();
    std::scoped_lock<std::recursive_mutex> lock{comm.m_mutex};
};
} // namespace

TEST_P(SingleRowTransfer, EachWrittenRowHoldsItsValueAndNothingElseChanges)
{
    // The device pane's set, as a whole upload read it.
    const std::unique_ptr<CParBase> pane = NewSet(c.type);
    pane->Upload(comm, -1);
    std::map<int, QString> before = Settings(*pane);

    // Each row edited and written on its own (the temperature unit first,
    // the walk's order); the input and output types
    // after the ranges they limit, the channel enables last, so that their
    // channels' rows are written while enabled.
    std::vector<int> rows = RowsTravellingAlone(*pane);
    ASSERT_GT(rows.size(), 8u);
    std::stable_partition(rows.begin(), rows.end(), [](int item) { return item > 3; });
    std::stable_partition(rows.begin(), rows.end(), [](int item) { return item > 3 && !IsTypeRow(item); });
    std::map<int, QString> expected = before;
    for (int item : rows) {
        SCOPED_TRACE(testing::Message() << c.type << " row " << item);
        ASSERT_NO_FATAL_FAILURE(ChangeRow(*pane, item));
        Precede(c.before, c.type, comm);
        pane->DownloadItem(comm, item, true);
        // What the row held when it went out (a later edit of another row
        // may change how the set holds it, not the device).
        expected[item] = Settings(*pane)[item];
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        if (item == CParTempSensor::kTempUnitItem) {
            // The device shows its temperatures in the new unit: the pane
            // reads them again before the next edit.
            pane->Upload(comm, -1);
            before = Settings(*pane);
            before[item] = expected[item];
            expected = before;
        }
    }

    const std::unique_ptr<CParBase> device = NewSet(c.type);
    device->Upload(comm, -1);
    const std::map<int, QString> after = Settings(*device);
    for (const auto& [item, value] : expected)
        EXPECT_EQ(after.at(item).toStdString(), value.toStdString())
            << c.type << " row " << item << (before.at(item) == value ? " (not written)" : " (written)");
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
}

TEST_P(SingleRowTransfer, EachRowReadOnItsOwnIsWhatTheWholeUploadReads)
{
    // A device whose settings differ from a new set's, and those of one
    // section from the same settings of the others (the channels left on),
    // so that a read of another setting shows.
    {
        const std::unique_ptr<CParBase> edited = NewSet(c.type);
        for (int section = 0; section < edited->CountSettingSections(); ++section) {
            for (int i = 0; i < edited->GetItemCount(section); ++i) {
                const int item = edited->GetItemId(section, i);
                const std::vector<int> alone = RowsTravellingAlone(*edited);
                if (item <= 3 || std::find(alone.begin(), alone.end(), item) == alone.end())
                    continue;
                for (int n = 0; n <= section; ++n)
                    ASSERT_NO_FATAL_FAILURE(ChangeRow(*edited, item));
            }
        }
        edited->Download(comm, -1);
    }
    const std::unique_ptr<CParBase> whole = NewSet(c.type);
    whole->Upload(comm, -1);
    const std::map<int, QString> expected = Settings(*whole);

    const std::unique_ptr<CParBase> single = NewSet(c.type);
    single->m_bDeviceSide = true;
    const std::vector<int> rows = RowsTravellingAlone(*single);
    for (int item : rows) {
        Precede(c.before, c.type, comm);
        single->UploadItem(comm, item);
    }
    // Compared once all are read: a row read later (the decimal point) may
    // change how the set holds one read before, as in the whole upload.
    const std::map<int, QString> read = Settings(*single);
    for (int item : rows)
        EXPECT_EQ(read.at(item).toStdString(), expected.at(item).toStdString()) << c.type << " row " << item;
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryType, SingleRowTransfer,
                         ::testing::Values(SingleRowCase{'V', EBefore::Poll}, SingleRowCase{'V', EBefore::OtherGroup5},
                                           SingleRowCase{'T', EBefore::Poll}, SingleRowCase{'T', EBefore::OtherGroup5},
                                           SingleRowCase{'R', EBefore::Poll}, SingleRowCase{'R', EBefore::OtherGroup5},
                                           SingleRowCase{'M', EBefore::Poll}, SingleRowCase{'M', EBefore::OtherGroup5},
                                           SingleRowCase{'S', EBefore::Poll}, SingleRowCase{'S', EBefore::OtherGroup5}),
                         [](const ::testing::TestParamInfo<SingleRowCase>& info) {
                             return std::string(1, info.param.type) +
                                    (info.param.before == EBefore::Poll ? "AfterAPoll" : "AfterGroup5");
                         });
