// Lines that lose commands: a poll, an upload, a compare and a download end
// with what the device really holds, each lost command sent once more; a
// device that answers nothing at all is still given up after two unanswered
// commands; a garbled identity is asked again; and a busy device's late
// answer is never taken for the next command's.
#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/Exception.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

using TestSupport::FailureOf;

namespace
{
constexpr int kAllChannels = 0x0F00;
const QString kNoFailure = QStringLiteral("<no failure>");

// What the device holds, read over the same port with its faults off.
std::unique_ptr<CParBase> TrueSettings(CSimLink& link, int selection = kAllChannels)
{
    link.Sim().SetFaults(false);
    std::unique_ptr<CParBase> set = UploadedSettings(link.Comm(), selection);
    link.Sim().SetFaults(true);
    return set;
}

// Every row of every section as the lists show it, one line each.
std::string Rows(const CParBase& set)
{
    QStringList rows;
    for (int section = 0; section <= 24; ++section)
        for (int i = 0; i < set.GetItemCount(section); ++i) {
            const int item = set.GetItemId(section, i);
            rows << QStringLiteral("%1 [%2] [%3]").arg(item).arg(set.GetItemString(item), set.GetItemText(item));
        }
    return rows.join(QLatin1Char('\n')).toStdString();
}

// A file that differs from what the device holds: a setting of every
// type, and for type V an output scale and a linearization table of four
// points.
std::unique_ptr<CParBase> FileFor(const CParBase& found)
{
    std::unique_ptr<CParBase> file = found.Clone();
    file->m_bDeviceSide = false;
    file->SetItemString(58, found.GetItemString(58) == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"),
                        true);
    if (found.m_nType == 0) {
        file->SetItemString(1051, QStringLiteral("2.000"), true);
        file->SetItemValue(CParTypeV::TableEnableItem(0), 1, false);
        file->SetItemValue(CParTypeV::TableSizeItem(0), 4, false);
        for (int p = 0; p < 4; ++p) {
            file->SetItemValue(CParTypeV::TablePointItem(0, p, false), 250000 * p + 1000, false);
            file->SetItemValue(CParTypeV::TablePointItem(0, p, true), 200000 * p + 3000, false);
        }
    }
    return file;
}

// The simulator's value clock stopped and its input held, so two polls
// read the same values.
CSimOptions Still(char type, int dropEvery = 0)
{
    CSimOptions options;
    options.m_chType = type;
    options.m_nDropEvery = dropEvery;
    return options;
}

void HoldStill(CSimLink& link)
{
    link.Sim().HoldInput(625000);
    link.Sim().FreezeClock(47000);
}

enum class EOperation { Poll, Upload, Compare, Download, DownloadWithBackup };

struct LossyCase
{
    const char* name;
    EOperation eOperation;
    char type;
    int nDropEvery;
    // What an upload or a compare reads: every channel, or one.
    int nSelection = kAllChannels;
    // A poll goes first on the same line, as in the window.
    bool bPolledFirst = false;
};

void PrintTo(const LossyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LossyLine : public ::testing::TestWithParam<LossyCase>
{
};

// Counts what the line lost and sent again during one operation.
struct LossCount
{
    CSimLink& link;
    int every;
    quint64 commandsBefore = link.Sim().CommandCount();
    unsigned long retriesBefore = link.Comm().RetryCount();
    unsigned long costBefore = link.Comm().RetryCommandCount();

    quint64 Commands() const { return link.Sim().CommandCount() - commandsBefore; }
    quint64 Dropped() const { return link.Sim().CommandCount() / every - commandsBefore / every; }
    unsigned long Retries() const { return link.Comm().RetryCount() - retriesBefore; }
    unsigned long Cost() const { return link.Comm().RetryCommandCount() - costBefore; }
};
} // namespace

TEST_P(LossyLine, EndsWithWhatTheDeviceHolds)
{
    const LossyCase& c = GetParam();
    CSimLink link(Still(c.type, c.nDropEvery));
    HoldStill(link);
    // Each lost command is met by exactly one second attempt (selections
    // included), and nothing else is sent again.
    const auto expectEachLossSentOnceMore = [&](const LossCount& loss) {
        EXPECT_GT(loss.Dropped(), 0u);
        EXPECT_EQ(loss.Retries(), loss.Dropped());
        EXPECT_LE(loss.Cost(), 3 * loss.Retries());
        EXPECT_GE(loss.Cost(), loss.Retries());
    };

    switch (c.eOperation) {
    case EOperation::Poll: {
        std::string expected;
        quint64 cleanCommands = 0;
        {
            CSimLink clean(Still(c.type));
            HoldStill(clean);
            CDeviceInterface device;
            device.m_pComm = &clean.Comm();
            device.PollDevice();
            ASSERT_TRUE(device.m_bOnline);
            expected = Rows(*device.m_pParSet);
            cleanCommands = clean.Sim().CommandCount();
        }
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        const LossCount loss{link, c.nDropEvery};
        ASSERT_EQ(FailureOf([&] { device.PollDevice(); }), kNoFailure);
        EXPECT_TRUE(device.m_bOnline);
        EXPECT_FALSE(device.m_bUnknownIdentity);
        EXPECT_EQ(Rows(*device.m_pParSet), expected);
        expectEachLossSentOnceMore(loss);
        EXPECT_EQ(loss.Commands(), cleanCommands + loss.Cost());
        break;
    }
    case EOperation::Upload:
    case EOperation::Compare: {
        if (c.bPolledFirst) {
            CDeviceInterface device;
            device.m_pComm = &link.Comm();
            ASSERT_EQ(FailureOf([&] { device.PollDevice(); }), kNoFailure);
            ASSERT_TRUE(device.m_bOnline);
        }
        std::unique_ptr<CParBase> read;
        const LossCount loss{link, c.nDropEvery};
        ASSERT_EQ(FailureOf([&] { read = UploadedSettings(link.Comm(), c.nSelection); }), kNoFailure);
        expectEachLossSentOnceMore(loss);
        const quint64 lossyCommands = loss.Commands();
        const quint64 before = link.Sim().CommandCount();
        const std::unique_ptr<CParBase> truth = TrueSettings(link, c.nSelection);
        EXPECT_EQ(lossyCommands, link.Sim().CommandCount() - before + loss.Cost());
        if (c.eOperation == EOperation::Upload) {
            EXPECT_EQ(Rows(*read), Rows(*truth));
            break;
        }
        // The compare lists the same rows, with the same texts, as a
        // compare of what the device holds.
        const std::unique_ptr<CParBase> file = FileFor(*truth);
        const COMPARERESULT got = CompareParameterSets(*read, *file, c.nSelection);
        const COMPARERESULT want = CompareParameterSets(*truth, *file, c.nSelection);
        EXPECT_GT(want.nDiffering, 0);
        EXPECT_EQ(got.nDiffering, want.nDiffering);
        ASSERT_EQ(got.vecRows.size(), want.vecRows.size());
        for (size_t i = 0; i < got.vecRows.size(); ++i) {
            EXPECT_EQ(got.vecRows[i].bDiffers, want.vecRows[i].bDiffers) << i;
            EXPECT_EQ(got.vecRows[i].strFirstText, want.vecRows[i].strFirstText) << i;
        }
        break;
    }
    case EOperation::Download:
    case EOperation::DownloadWithBackup: {
        const std::unique_ptr<CParBase> found = TrueSettings(link);
        const std::unique_ptr<CParBase> file = FileFor(*found);
        ASSERT_GT(CompareParameterSets(*found, *file, kAllChannels).nDiffering, 0);
        QTemporaryDir root;
        CAsFoundBackup backup(root.path());
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        const LossCount loss{link, c.nDropEvery};
        const bool withBackup = c.eOperation == EOperation::DownloadWithBackup;
        ASSERT_EQ(FailureOf([&] { device.DownloadSettings(*file, kAllChannels, withBackup ? &backup : nullptr); }),
                  kNoFailure);
        expectEachLossSentOnceMore(loss);
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        const std::vector<CModeChange> modes = link.Sim().ModeHistory();
        ASSERT_GE(modes.size(), 2u);
        EXPECT_EQ(modes.front().m_nMode, 3);
        EXPECT_EQ(modes.back().m_nMode, 0);
        const std::unique_ptr<CParBase> held = TrueSettings(link);
        EXPECT_EQ(CompareParameterSets(*held, *file, kAllChannels).nDiffering, 0);
        EXPECT_EQ(held->GetItemString(58), file->GetItemString(58));
        if (c.type == 'V') {
            EXPECT_EQ(held->GetItemValue(CParTypeV::TableSizeItem(0)), 4);
            EXPECT_EQ(held->GetItemValue(CParTypeV::TablePointItem(0, 3, true)), 603000);
        }
        if (withBackup) {
            // The backup holds what the device held before, read on the same
            // lossy line.
            std::unique_ptr<CParBase> saved = found->Clone();
            ASSERT_EQ(FailureOf([&] { saved->LoadFile(backup.m_strLastPath); }), kNoFailure);
            EXPECT_EQ(CompareParameterSets(*saved, *found, kAllChannels).nDiffering, 0);
        }
        break;
    }
    }
}

// One command in 10, 30 and 50 lost for each operation (the types spread so
// that a case stays short: each loss costs the one-second read time-out),
// and one in 200 for a whole download behind its backup.
INSTANTIATE_TEST_SUITE_P(
    Cases, LossyLine,
    ::testing::Values(LossyCase{"PollV10", EOperation::Poll, 'V', 10}, LossyCase{"PollV30", EOperation::Poll, 'V', 30},
                      LossyCase{"PollV50", EOperation::Poll, 'V', 50}, LossyCase{"PollM10", EOperation::Poll, 'M', 10},
                      LossyCase{"UploadT10", EOperation::Upload, 'T', 10},
                      LossyCase{"UploadAfterAPollM30", EOperation::Upload, 'M', 30, kAllChannels, true},
                      LossyCase{"UploadV50", EOperation::Upload, 'V', 50},
                      LossyCase{"CompareR10", EOperation::Compare, 'R', 10},
                      LossyCase{"CompareChannel1V30", EOperation::Compare, 'V', 30, 0x0100},
                      LossyCase{"CompareV50", EOperation::Compare, 'V', 50},
                      LossyCase{"DownloadM10", EOperation::Download, 'M', 10},
                      LossyCase{"DownloadT30", EOperation::Download, 'T', 30},
                      LossyCase{"DownloadV50", EOperation::Download, 'V', 50},
                      LossyCase{"DownloadWithBackupV200", EOperation::DownloadWithBackup, 'V', 200}),
    [](const ::testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

namespace
{
using Operation = std::function<void(CCommInterface&)>;

void Poll(CCommInterface& comm)
{
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.PollDevice();
}

void Identify(CCommInterface& comm)
{
    std::scoped_lock lock(comm.m_mutex);
    CDeviceInterface::ReadIdentityText(comm);
}

void Upload(CCommInterface& comm)
{
    UploadedSettings(comm);
}

void DownloadDefaults(CCommInterface& comm)
{
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.DownloadSettings(*CDeviceType().SelectType(0)->Clone(), kAllChannels);
}

// The number (from 1) of the first command that pick takes in a clean run
// of operation, from the middle of the run on when fromMiddle is set; 0
// when there is none.
quint64 NumberOf(const Operation& operation, const std::function<bool(const QByteArray&)>& pick,
                 bool fromMiddle = false)
{
    CSimLink clean('V');
    operation(clean.Comm());
    const std::vector<QByteArray> commands = clean.Sim().Commands();
    for (size_t i = fromMiddle ? commands.size() / 2 : 0; i < commands.size(); ++i)
        if (pick(commands[i]))
            return i + 1;
    return 0;
}

struct SilentCase
{
    const char* name;
    Operation operation;
    // The first command left unanswered; null: the very first.
    std::function<bool(const QByteArray&)> firstUnanswered;
    // What the device receives from then on; "=" stands for that command.
    std::vector<QByteArray> unanswered;
};

void PrintTo(const SilentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentDevice : public ::testing::TestWithParam<SilentCase>
{
};
} // namespace

// Each unanswered command costs the one-second read time-out. A device that
// stops answering is reported after at most two of them, the command and
// the first of its second attempt, so within 2.5 seconds.
TEST_P(SilentDevice, IsGivenUpAfterTwoUnansweredCommands)
{
    const SilentCase& c = GetParam();
    const quint64 number = c.firstUnanswered ? NumberOf(c.operation, c.firstUnanswered) : 1;
    ASSERT_GT(number, 0u);
    CSimOptions options;
    options.m_nNoAnswerAfter = static_cast<int>(number - 1);
    CSimLink link(options);
    EXPECT_EQ(FailureOf([&] { c.operation(link.Comm()); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    const std::vector<QByteArray> commands = link.Sim().Commands();
    ASSERT_GE(commands.size(), number);
    const std::vector<QByteArray> after(commands.begin() + static_cast<qsizetype>(number - 1), commands.end());
    std::vector<QByteArray> expected = c.unanswered;
    for (QByteArray& command : expected)
        if (command == "=")
            command = commands[number - 1];
    EXPECT_EQ(Lines(after), Lines(expected));
    EXPECT_LE(after.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentDevice,
    ::testing::Values(
        SilentCase{"Poll", Poll, nullptr, {"G05", "G05"}}, SilentCase{"Identify", Identify, nullptr, {"G05", "G05"}},
        SilentCase{"Upload", Upload, nullptr, {"G05", "G05"}},
        SilentCase{"UploadFromAGroupSelection", Upload, [](const QByteArray& c) { return c == "G02"; }, {"=", "="}},
        SilentCase{"UploadFromAnItemSelection", Upload, [](const QByteArray& c) { return c == "I61"; }, {"=", "G01"}},
        SilentCase{"UploadFromAValueRead", Upload, [](const QByteArray& c) { return c == "D"; }, {"=", "G01"}},
        SilentCase{"UploadFromATablePrepare", Upload, [](const QByteArray& c) { return c == "DR"; }, {"=", "="}},
        SilentCase{"PollFromTheIdentityRequest", Poll, [](const QByteArray& c) { return c == "D2"; }, {"=", "G05"}}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

TEST(GarbledIdentity, IsAskedAgainNotTakenForAnUnknownModel)
{
    const QString identity = QStringLiteral("ZN4KV-1 Ver1.05");
    // After three other commands the request is command 6: its answer is
    // garbage, the second attempt's is not.
    {
        CSimOptions options;
        options.m_nGarbageEvery = 6;
        CSimLink link(options);
        std::scoped_lock lock(link.Comm().m_mutex);
        link.Comm().SelectGroup(1);
        link.Comm().ReadItem(11);
        QString read;
        EXPECT_EQ(FailureOf([&] { read = CDeviceInterface::ReadIdentityText(link.Comm()); }), kNoFailure);
        EXPECT_EQ(read, identity);
        EXPECT_EQ(link.Comm().RetryCount(), 1u);
        EXPECT_EQ(Lines(link.Sim().Commands()), Lines({"G01", "I11", "D", "G05", "I00", "D2", "G05", "I00", "D2"}));
    }
    // The request of a later poll: the device stays online, known.
    {
        quint64 firstPoll = 0;
        {
            CSimLink clean('V');
            Poll(clean.Comm());
            firstPoll = clean.Sim().CommandCount();
        }
        CSimOptions options;
        options.m_nGarbageEvery = static_cast<int>(firstPoll + 3);
        CSimLink link(options);
        CDeviceInterface device;
        device.m_pComm = &link.Comm();
        device.PollDevice();
        ASSERT_TRUE(device.m_bOnline);
        EXPECT_EQ(FailureOf([&] { device.PollDevice(); }), kNoFailure);
        EXPECT_TRUE(device.m_bOnline);
        EXPECT_FALSE(device.m_bUnknownIdentity);
        EXPECT_TRUE(device.m_strUnknownIdentity.isEmpty());
        EXPECT_EQ(link.Comm().RetryCount(), 1u);
    }
    // Garbage twice (the request and the first answer of its second
    // attempt) is a failure of the answer, not an unknown model.
    {
        CSimOptions options;
        options.m_nGarbageEvery = 6;
        options.m_nFaultRun = 2;
        CSimLink link(options);
        std::scoped_lock lock(link.Comm().m_mutex);
        link.Comm().SelectGroup(1);
        link.Comm().ReadItem(11);
        EXPECT_EQ(FailureOf([&] { CDeviceInterface::ReadIdentityText(link.Comm()); }),
                  TestSupport::Message("IDS_MSG_INVALID_D_RESPONSE"));
    }
}

namespace
{
struct LateCase
{
    const char* name;
    bool download;
    // The command answered late, from the middle of the run on.
    std::function<bool(const QByteArray&)> late;
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateAnswer : public ::testing::TestWithParam<LateCase>
{
};
} // namespace

// A busy device answers a command after its read time-out; the second
// attempt of that command takes the late answer for its own, and the
// device's answer to the second attempt follows a few bytes later. It is
// let pass, so it is never taken for the next command's answer: the upload
// reads what the device holds, the download leaves the device holding the
// file. (The line is paced, so that answer really comes after the late one.)
TEST_P(LateAnswer, IsNotTakenForTheNextCommandsAnswer)
{
    const LateCase& c = GetParam();
    const Operation operation = c.download ? Operation(DownloadDefaults) : Operation(Upload);
    const quint64 number = NumberOf(operation, c.late, true);
    ASSERT_GT(number, 0u);
    CSimOptions options;
    options.m_nBaud = 38400;
    options.m_bWholeAnswers = true;
    options.m_nLateAnswer = static_cast<int>(number);
    options.m_nLateAnswerMs = 1300;
    CSimLink link(options);
    HoldStill(link);
    if (c.download) {
        // The device holds other settings than the file.
        link.Sim().SetValue(1, 71, "5");
        link.Sim().SetTable(1, 63, 3, {1, 2, 3}, {4, 5, 6});
    }
    std::unique_ptr<CParBase> read;
    ASSERT_EQ(FailureOf([&] {
                  if (c.download)
                      DownloadDefaults(link.Comm());
                  else
                      read = UploadedSettings(link.Comm());
              }),
              kNoFailure);
    EXPECT_EQ(link.Comm().RetryCount(), 1u);
    const std::unique_ptr<CParBase> truth = TrueSettings(link);
    if (c.download) {
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        EXPECT_EQ(CompareParameterSets(*truth, *CDeviceType().SelectType(0)->Clone(), kAllChannels).nDiffering, 0);
        EXPECT_EQ(truth->GetItemString(58), CDeviceType().SelectType(0)->GetItemString(58));
    } else {
        EXPECT_EQ(Rows(*read), Rows(*truth));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateAnswer,
    ::testing::Values(LateCase{"UploadGroupSelection", false, [](const QByteArray& c) { return c.startsWith('G'); }},
                      LateCase{"UploadTablePrepare", false, [](const QByteArray& c) { return c == "DR"; }},
                      LateCase{"DownloadTablePoint", true,
                               [](const QByteArray& c) { return c.startsWith("DX") && c.indexOf('D', 2) > 0; }}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });
