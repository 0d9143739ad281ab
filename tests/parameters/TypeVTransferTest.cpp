/*
 * Runs type V downloads and uploads against a simulated device and checks the commands sent, their
 * timing and the values that arrive. The usual path is to fill a source set, download it, upload
 * into a second set and compare the two row by row or with CompareParameterSets. Each test makes
 * its own link, so device contents do not carry over from one test to another. The tests hold the
 * link's mutex around every Download and Upload they call. Table points beyond a table's count get
 * special care, since they are normally left unread and must not count as differences.
 */
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/AppProfile.h"
#include "support/SimLink.h"
#include "support/TestTimes.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace
{
int Count(const std::vector<QByteArray>& commands, const QByteArray& prefix)
{
    // Matches by prefix, so "DX" counts point reads such as "DX5" as well as point writes such as
    // "DX5D100". The command list should hold one direction alone if the two must be told apart.
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(), [&](const QByteArray& c) { return c.startsWith(prefix); }));
}

// A set with a value off the default in every section.
void Edit(CParTypeV& set)
{
    set.SetItemValue(50, 1, true);
    set.SetItemString(51, QStringLiteral("-2.500"), true);
    set.SetItemString(52, QStringLiteral("4.750"), true);
    set.SetItemString(53, QStringLiteral("-1500"), true);
    set.SetItemString(54, QStringLiteral("1234"), true);
    set.SetItemValue(55, 4, true);
    set.SetItemValue(56, 67, true);
    set.SetItemString(57, QStringLiteral("Nm3/h"), true);
    set.SetItemString(58, QStringLiteral("7"), true);
    set.SetItemString(10000, QStringLiteral("-1.250"), true);
    set.SetItemString(10001, QStringLiteral("101.500"), true);
    // Switches the last of the four channel enables (items 0 to 3) off and leaves the others on,
    // which gives the enable mask 0x7 in the live input test.
    set.SetItemValue(3, 0, true);
    const char* const high[4] = {"9.5", "4.5", "19.5", "9.25"};
    // Channel items lie 50 apart: k = 3 reaches items 1200 and 1202, and 10008 and 10009 for the
    // scale. The list values run 0, 1, 2, 0.
    for (int k = 0; k < 4; ++k) {
        set.SetItemValue(1050 + 50 * k, k % 3, true);
        set.SetItemString(1052 + 50 * k, QString::fromLatin1(high[k]), true);
        set.SetItemString(10002 + 2 * k, QStringLiteral("0.%1").arg(k + 1), true);
        set.SetItemString(10003 + 2 * k, QStringLiteral("99.%1").arg(k + 1), true);
    }
    for (int item = 30000; item <= 30007; ++item)
        set.SetItemValue(item, (item - 30000) % 7, true);
    set.SetItemValue(30008, 0, true);
    set.SetItemString(30009, QStringLiteral("42"), true);
    set.SetItemString(30010, QStringLiteral("17"), true);
    // Sizes become 2, 22, 42, 62 and 82, with tables 1 and 3 enabled. X rises from -50000 to
    // 940000 while Y falls from 1050000 to 60000, and adding or subtracting t makes each table
    // distinct, so swapped tables or axes show up.
    for (int t = 0; t < 5; ++t) {
        set.m_anTableEnable[t] = t % 2;
        set.m_anTableSize[t] = 2 + t * 20;
        for (int p = 0; p < 111; ++p) {
            set.m_anTableX[t][p] = p * 9000 - 50000 + t;
            set.m_anTableY[t][p] = 1050000 - p * 9000 - t;
        }
    }
}

} // namespace

TEST(TypeVTransfer, WholeDownloadCountsEveryRowAndEndsInNormalMode)
{
    CSimLink link;
    CParTypeV set;
    set.ResetProgress();
    // The total has to be set for the same selection as the transfer, or the finished count would
    // not come out at 100 percent.
    set.SetProgressTotal(-1);
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        set.Download(link.Comm(), -1);
    }
    // The exact count is checked as well as the percentage, which could stay at 100 if a row
    // vanished from both the total and the transfer.
    EXPECT_EQ(set.m_nProgressDone, 1182);
    EXPECT_EQ(set.GetProgress(), 100);
    const auto commands = link.TakeCommands();
    // Every table sends all 111 points, whatever its size (2 here).
    EXPECT_EQ(Count(commands, "DX"), 5 * 111);
    EXPECT_EQ(Count(commands, "DY"), 5 * 111);
    EXPECT_EQ(Count(commands, "DW"), 5);
    const auto modes = link.Sim().ModeHistory();
    // Two entries mean the device enters the setting mode once and leaves it once for the whole
    // download, not once per section.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes.front().m_nMode, 3);
    EXPECT_EQ(modes.back().m_nMode, 0);
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
}

TEST(TypeVTransfer, SettingModeIsLeftOnlyAfterTheSettlePauseThatFollowsTheLastWrite)
{
    CSimLink link;
    CParTypeV set;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        set.Download(link.Comm(), 5);
    }
    const auto commands = link.Sim().Commands();
    // Times run parallel to the commands: times[i] is when commands[i] arrived.
    const auto times = link.Sim().CommandTimesMs();
    const auto modes = link.Sim().ModeHistory();
    ASSERT_EQ(modes.size(), 2u);
    // Find the last display write (device item 11 of group 5) before the mode change.
    qint64 lastWrite = -1;
    // "I11" only selects the item and the value follows in the next command, so that command's
    // time is taken and the loop stops one short of the end. A later match replaces an earlier
    // one.
    for (size_t i = 0; i + 1 < commands.size(); ++i)
        if (commands[i] == "I11")
            lastWrite = times[i + 1];
    // Without this, a write that was not found would leave -1 and make the pause look far longer
    // than it was.
    ASSERT_GE(lastWrite, 0);
    // The pause is a second in normal use (WaitTimes.ProgramWaitsAreThoseTheDevicesNeed).
    EXPECT_GE(modes.back().m_nTimeMs - lastWrite, TestTimes::Now().nSettleMs * 95 / 100);
}

TEST(TypeVTransfer, BrightnessAndDisplayScaleTakeTheirDeviceForms)
{
    CSimLink link;
    CParTypeV set;
    set.SetItemValue(30008, 0, true);
    set.SetItemString(54, QStringLiteral("1234"), true); // 12.34 with two decimals
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        set.Download(link.Comm(), 0);
        set.Download(link.Comm(), 5);
    }
    // The device counts brightness from 1 and the set from 0, so 0 is sent as 1.
    EXPECT_EQ(link.Sim().Value(5, 10), QByteArray("1"));
    // The device takes the scale with four decimals: 12.34 becomes 123400. The 0 in front is the
    // other value sharing this device item, left at its default.
    EXPECT_EQ(link.Sim().Value(1, 14), QByteArray("0 123400"));

    // Sets the device directly, so the upload's conversion is tested with a value no download
    // produced: 4 must read as 3.
    link.Sim().SetValue(5, 10, "4");
    CParTypeV read;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        read.Upload(link.Comm(), 5);
        read.Upload(link.Comm(), 0);
    }
    EXPECT_EQ(read.GetItemValue(30008), 3);
    EXPECT_EQ(read.GetItemString(54), QStringLiteral("1234"));
}

TEST(TypeVTransfer, LiveInputSectionChangesOnlyTypeScaleAndEnables)
{
    CSimLink link;
    CParTypeV source;
    Edit(source);
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        source.Download(link.Comm(), -1);
    }
    CParTypeV set;
    // Keeps the values from before the upload, so that rows outside the live section can be shown
    // to be untouched.
    const auto before = set.Clone();
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        set.Upload(link.Comm(), 20);
    }
    // The four channel enables, the input type (50) and its scale (51 and 52). The source differs
    // from a new set in some of these and in many other rows, so a read that went too far would be
    // noticed.
    const QList<int> changed = {0, 1, 2, 3, 50, 51, 52};
    set.WalkRows([&](int item) {
        if (changed.contains(item))
            EXPECT_EQ(set.GetItemString(item), source.GetItemString(item)) << item;
        else
            EXPECT_EQ(set.GetItemString(item), before->GetItemString(item)) << item;
    });
    // A live read must not advance the progress count, though it does bring in the version and
    // model checked next.
    EXPECT_EQ(set.m_nProgressDone, 0);
    EXPECT_TRUE(set.m_strSoftVersion.startsWith(QStringLiteral("ZN4KV-1")));
    EXPECT_FALSE(set.m_strDevModel.isEmpty());
    // Channel enables land in bits 24..27 of the status word.
    EXPECT_EQ((set.m_anStatus[0] >> 24) & 0xF, 0x7);
}

TEST(TypeVTransfer, FullUploadAfterFullDownloadReproducesEverySettingInUse)
{
    CSimLink link;
    CParTypeV source;
    Edit(source);
    CParTypeV read;
    read.m_bDeviceSide = true;
    read.ResetProgress();
    // Uses the same selection as the upload below, so that the done count can be held against the
    // total at the end.
    read.SetProgressTotal(0x0F00);
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        source.Download(link.Comm(), -1);
        read.Upload(link.Comm(), 0x0F00);
    }
    // Counts the rows passed over as not in use. The sizes add up to 210 of 555 points, leaving
    // 345, and with an X and a Y row for each that makes 690.
    int unused = 0;
    source.WalkRows([&](int item) {
        if (read.IsRowInUse(item))
            EXPECT_EQ(read.GetItemString(item), source.GetItemString(item)) << item;
        else
            ++unused;
    });
    // Tables of 2, 22, 42, 62 and 82 points: the rest is unread and holds
    // what a new set holds.
    EXPECT_EQ(unused, 2 * (5 * 111 - (2 + 22 + 42 + 62 + 82)));
    const CParTypeV fresh;
    // Points count from 0, so a table of size 2 uses points 0 and 1 and the first unread one is 2,
    // the size itself.
    for (int t = 0; t < 5; ++t)
        for (int p = source.m_anTableSize[t]; p < 111; ++p) {
            EXPECT_EQ(read.m_anTableX[t][p], fresh.m_anTableX[t][p]) << t << " " << p;
            EXPECT_EQ(read.m_anTableY[t][p], fresh.m_anTableY[t][p]) << t << " " << p;
            // Equal defaults alone would not tell an unread point from one that was read and
            // happened to match; HoldsValue does.
            EXPECT_FALSE(read.HoldsValue(CParTypeV::TablePointItem(t, p, true))) << t << " " << p;
        }
    // The points left unread must not leave the progress short of its total.
    EXPECT_EQ(read.m_nProgressDone, read.m_nProgressTotal);
    EXPECT_EQ(CompareParameterSets(read, source, 0x0F00).nDiffering, 0);
}

namespace
{
// The device's tables as source has them, and an upload of them with the
// profile's ReadWholeTables as given: the points each table's reads asked
// for, and the set read.
struct TableReads
{
    std::vector<int> pointsRead; // per table, the "DX" reads
    std::unique_ptr<CParTypeV> read;
};

TableReads ReadTables(const CParTypeV& source, bool wholeTables)
{
    // The setting is on only while the link is built, so the link has to pick it up at that
    // moment. Putting it back to 0 straight afterwards keeps it from reaching other tests.
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("ReadWholeTables"), wholeTables ? 1 : 0);
    CSimLink link;
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("ReadWholeTables"), 0);
    TableReads out;
    out.read = std::make_unique<CParTypeV>();
    out.read->m_bDeviceSide = true;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        // Download needs a set it may change, and source is const, so a clone is sent.
        source.Clone()->Download(link.Comm(), -1);
        // Drops the download's commands; its point writes also begin with "DX" and would be
        // counted as reads.
        link.TakeCommands();
        out.read->Upload(link.Comm(), 0x0F00);
    }
    int table = -1;
    for (const QByteArray& c : link.TakeCommands()) {
        // A bare "DZ" asks for a table's size and opens the next table's count, whereas a size
        // write carries a number. The point reads that follow belong to that table, and the table
        // >= 0 test keeps one that came too early from indexing with -1.
        if (c == "DZ")
            out.pointsRead.push_back(0), ++table;
        else if (c.startsWith("DX") && table >= 0)
            ++out.pointsRead[table];
    }
    return out;
}
} // namespace

TEST(TypeVTransfer, TablesAreReadAsFarAsTheirCountOrWholeWhenTheProfileSaysSo)
{
    CParTypeV source;
    // Covers an empty table, a full one and short ones. A count of 0 must lead to no point reads
    // at all.
    const int sizes[5] = {5, 0, 111, 2, 7};
    for (int t = 0; t < 5; ++t) {
        source.m_anTableEnable[t] = 1;
        source.m_anTableSize[t] = sizes[t];
        for (int p = 0; p < 111; ++p) {
            source.m_anTableX[t][p] = p * 9000 - 50000 + t;
            source.m_anTableY[t][p] = 1050000 - p * 9000 - t;
        }
    }
    struct Case
    {
        bool whole;
        std::vector<int> points;
    };
    for (const Case& c : {Case{false, {5, 0, 111, 2, 7}}, Case{true, {111, 111, 111, 111, 111}}}) {
        const TableReads reads = ReadTables(source, c.whole);
        EXPECT_EQ(reads.pointsRead, c.points) << c.whole;
        // Holds for both ways of reading: points past the count stay at their defaults in a
        // partial read, yet are no difference.
        EXPECT_EQ(CompareParameterSets(*reads.read, source, 0x0F00).nDiffering, 0) << c.whole;
        // A whole read holds every point as the device has it.
        EXPECT_EQ(reads.read->m_anTableX[0][50] == source.m_anTableX[0][50], c.whole);
        // Point 50 lies past table 0's count of 5, so a read by count does not ask for it. The
        // source has 50 * 9000 - 50000 = 400000 there.
        EXPECT_EQ(reads.read->HoldsValue(CParTypeV::TablePointItem(0, 50, false)), c.whole);
    }
}

TEST(TypeVTransfer, AFileWhoseUnusedPointsDifferComparesEqualWithTheDevice)
{
    CSimLink link;
    CParTypeV file;
    file.m_anTableEnable[0] = 1;
    file.m_anTableSize[0] = 5;
    for (int p = 0; p < 5; ++p)
        file.m_anTableX[0][p] = file.m_anTableY[0][p] = p * 200000;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        file.Download(link.Comm(), -1);
    }
    // The points beyond the count change in the file only.
    for (int p = 5; p < 111; ++p)
        file.m_anTableX[0][p] = file.m_anTableY[0][p] = 1000000 - p;
    // Reads the device back after the file has changed, so it still returns the points as they
    // were downloaded.
    const std::unique_ptr<CParBase> device = UploadedSettings(link.Comm());
    const COMPARERESULT result = CompareParameterSets(*device, file, 0x0F00);
    EXPECT_EQ(result.nDiffering, 0);
    int points = 0;
    // Keeps the point rows of section 6 and leaves out its rows with lower item numbers. Five X
    // and five Y rows must remain.
    for (const COMPAREROW& row : result.vecRows)
        if (row.nSection == 6 && row.nItem >= CParTypeV::TablePointItem(0, 0, false))
            ++points;
    EXPECT_EQ(points, 2 * 5);
    // A point in use that differs still shows.
    file.m_anTableY[0][4] += 10000;
    // Compares with the set already read, so the altered Y of point 4, now 810000 against 800000,
    // is the one difference.
    EXPECT_EQ(CompareParameterSets(*device, file, 0x0F00).nDiffering, 1);
}

TEST(TypeVTransfer, UserUnitTravelsInTheDeviceForm)
{
    CSimLink link;
    CParTypeV set;
    set.SetItemString(57, QStringLiteral("kg/h"), true);
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        set.Download(link.Comm(), 0);
    }
    EXPECT_EQ(link.Sim().Value(1, 19), QByteArray("kg/h"));
    // The literal is split because "\x81C" would be read as one longer hex escape. The length of 2
    // is given explicitly.
    link.Sim().SetValue(1, 19,
                        QByteArray("\x81"
                                   "C",
                                   2));
    CParTypeV read;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        read.Upload(link.Comm(), 0);
    }
    // The byte 0x81 becomes a backslash and its two hex digits in the text, and the plain "C"
    // follows unchanged.
    EXPECT_EQ(read.GetItemString(57), QStringLiteral("\\81C"));
    // An empty unit is the single byte 0xD0 on the device.
    CParTypeV empty;
    {
        std::scoped_lock lock(link.Comm().m_mutex);
        empty.Download(link.Comm(), 0);
    }
    EXPECT_EQ(link.Sim().Value(1, 19), QByteArray("\xD0"));
}

TEST(TypeVTransfer, ReadingItemsOfAChannelSelectsItsGroupOnce)
{
    CSimLink link;
    // Held for the whole test, as the link's calls are made directly here.
    std::scoped_lock lock(link.Comm().m_mutex);
    link.Comm().SelectGroup(2);
    const QString zeroSpan = link.Comm().ReadItem(81);
    // Selecting the group already in force must send nothing, hence the single "G02" in the
    // expected commands.
    link.Comm().SelectGroup(2);
    link.Comm().ReadItem(5);
    // Item numbers are sent with two digits, so item 5 goes out as "I05".
    EXPECT_EQ(link.TakeCommands(), (std::vector<QByteArray>{"G02", "I81", "D", "I05", "D"}));
    // One read of item 81 returns two numbers, and the answer's leading blank is kept, so callers
    // have to allow for it.
    EXPECT_EQ(zeroSpan, QStringLiteral(" 0 1000000"));
}
