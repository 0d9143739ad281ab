// What a faulty line must never do: pass garbage off as a value, shift the
// answers after a late one, or leave the device in a setting mode.
#include "device/DeviceInterface.h"
#include "device/DeviceInterfaceThread.h"
#include "device/DeviceType.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/Exception.h"
#include "support/NotificationCounter.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

using TestSupport::FailureOf;
using namespace std::chrono_literals;

namespace
{
constexpr int kAllChannels = 0x0F00;

// The form of a command that reads a value: "D", "DZ", "DX", "DY"; empty for
// every other command.
QByteArray ReadForm(const QByteArray& command)
{
    if (command == "D" || command == "DZ")
        return command;
    if ((command.startsWith("DX") || command.startsWith("DY")) && command.size() > 2) {
        for (char c : command.mid(2))
            if (c < '0' || c > '9')
                return {};
        return command.left(2);
    }
    return {};
}

// Numbers (counted from 1) of the value reads in a command sequence, one for
// each selected item and read form, so every kind of read is met once.
std::vector<quint64> SampleOfValueReads(const std::vector<QByteArray>& commands)
{
    std::vector<quint64> numbers;
    std::map<QByteArray, bool> seen;
    QByteArray group, item;
    for (size_t i = 0; i < commands.size(); ++i) {
        const QByteArray& c = commands[i];
        if (c.startsWith('G'))
            group = c;
        else if (c.startsWith('I'))
            item = c;
        const QByteArray form = ReadForm(c);
        if (form.isEmpty())
            continue;
        const QByteArray key = group + item + form;
        if (!seen[key]) {
            seen[key] = true;
            numbers.push_back(i + 1);
        }
    }
    return numbers;
}

std::unique_ptr<CParBase> NewSet(char type)
{
    CDeviceType types;
    const int number = QByteArrayLiteral("VTRMS").indexOf(type);
    return types.SelectType(number)->Clone();
}

int Differences(const CParBase& a, const CParBase& b)
{
    return CompareParameterSets(a, b, kAllChannels).nDiffering;
}

CSimOptions Faulty(char type, const std::function<void(CSimOptions&)>& fault)
{
    CSimOptions options;
    options.m_chType = type;
    fault(options);
    return options;
}

// The number of the first command in a clean run of operation that
// satisfies pick.
quint64 NumberOfCommand(char type, const std::function<void(CCommInterface&)>& operation,
                        const std::function<bool(const QByteArray&)>& pick)
{
    CSimLink clean(type);
    operation(clean.Comm());
    const std::vector<QByteArray> commands = clean.Sim().Commands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (pick(commands[i]))
            return i + 1;
    ADD_FAILURE() << "no such command";
    return 0;
}

void DownloadDefaults(CCommInterface& comm, char type)
{
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.DownloadSettings(*NewSet(type), kAllChannels);
}
} // namespace

class GarbageReads : public ::testing::TestWithParam<char>
{
};

TEST_P(GarbageReads, AnAnswerThatIsNotAValueFailsEveryKindOfRead)
{
    const char type = GetParam();
    const QString invalid = TestSupport::Message("IDS_MSG_INVALID_D_RESPONSE");
    struct Operation
    {
        const char* name;
        std::function<void(CCommInterface&)> run;
    };
    const Operation operations[] = {
        {"upload", [](CCommInterface& comm) { UploadedSettings(comm); }},
        {"poll",
         [](CCommInterface& comm) {
             CDeviceInterface device;
             device.m_pComm = &comm;
             device.PollDevice();
             if (!device.m_bOnline)
                 throw CPrivateException(QStringLiteral("offline"));
         }},
    };
    for (const Operation& operation : operations) {
        std::vector<QByteArray> commands;
        {
            CSimLink clean(type);
            operation.run(clean.Comm());
            commands = clean.Sim().Commands();
        }
        const std::vector<quint64> reads = SampleOfValueReads(commands);
        ASSERT_FALSE(reads.empty());
        for (quint64 number : reads) {
            // The answer to the read and the first answer of its second
            // attempt are garbage.
            CSimLink link(Faulty(type, [&](CSimOptions& o) {
                o.m_nGarbageEvery = static_cast<int>(number);
                o.m_nFaultRun = 2;
            }));
            EXPECT_EQ(FailureOf([&] { operation.run(link.Comm()); }), invalid)
                << operation.name << " of type " << type << ": garbage as the answer to command " << number << " ("
                << commands[number - 1].toStdString() << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachType, GarbageReads, ::testing::Values('V', 'T', 'R', 'M', 'S'));

TEST(LinkIntegrity, AnAnswerWithoutANumberLeavesTheValueAsItWas)
{
    // A device without the item answers "D" alone: not a failure.
    CSimLink link('V');
    link.Sim().SetValue(1, 81, "x");
    std::unique_ptr<CParBase> set;
    ASSERT_NO_THROW(set = UploadedSettings(link.Comm()));
    EXPECT_EQ(set->GetItemString(10000), NewSet('V')->GetItemString(10000));
}

TEST(LinkIntegrity, ALateAnswerDoesNotShiftTheAnswersAfterIt)
{
    std::unique_ptr<CParBase> reference;
    {
        CSimLink clean('V');
        reference = UploadedSettings(clean.Comm());
    }
    // Command 12 is a value read inside the first poll; its answer comes
    // 1.3 read time-outs late, after the read has given up.
    CSimLink link(Faulty('V', [](CSimOptions& o) {
        o.m_nLateAnswer = 12;
        o.m_nLateAnswerMs = TestTimes::ReadTimeouts(1.3);
    }));
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    EXPECT_EQ(FailureOf([&] { device.PollDevice(); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    // At most one more poll meets the late answer; then the device is back.
    int failures = 0;
    for (int i = 0; i < 4 && !device.m_bOnline; ++i)
        if (!FailureOf([&] { device.PollDevice(); }).startsWith(QLatin1String("<no")))
            ++failures;
    EXPECT_TRUE(device.m_bOnline);
    EXPECT_LE(failures, 1);
    // And every answer belongs to its command again.
    std::unique_ptr<CParBase> after = UploadedSettings(link.Comm());
    EXPECT_EQ(Differences(*after, *reference), 0);
    EXPECT_EQ(device.m_pParSet->GetItemString(61005).isEmpty(), false);
}

class SettingMode : public ::testing::TestWithParam<char>
{
};

TEST_P(SettingMode, AFailedDownloadLeavesTheDeviceInNormalOperation)
{
    const char type = GetParam();
    // Drop a command in the middle of the download (a table point for type
    // V, an output setting for the others) and the first of its second
    // attempt.
    const quint64 number = NumberOfCommand(
        type, [&](CCommInterface& comm) { DownloadDefaults(comm, type); },
        [&](const QByteArray& c) { return type == 'V' ? c.startsWith("DX50D") : c == "I62"; });
    ASSERT_GT(number, 0u);
    CSimLink link(Faulty(type, [&](CSimOptions& o) {
        o.m_nDropEvery = static_cast<int>(number);
        o.m_nFaultRun = 2;
    }));
    EXPECT_EQ(FailureOf([&] { DownloadDefaults(link.Comm(), type); }),
              TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
    const std::vector<CModeChange> modes = link.Sim().ModeHistory();
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes.front().m_nMode, 3);
    EXPECT_EQ(modes.back().m_nMode, 0);
}

INSTANTIATE_TEST_SUITE_P(EachType, SettingMode, ::testing::Values('V', 'T', 'S'));

TEST(LinkIntegrity, TheReturnToNormalOperationWaitsForALateAnswerToPass)
{
    const quint64 number = NumberOfCommand(
        'V', [](CCommInterface& comm) { DownloadDefaults(comm, 'V'); },
        [](const QByteArray& c) { return c.startsWith("DY7D"); });
    // Later than the read time-outs of the write and of its second attempt
    // together.
    CSimLink link(Faulty('V', [&](CSimOptions& o) {
        o.m_nLateAnswer = static_cast<int>(number);
        o.m_nLateAnswerMs = TestTimes::ReadTimeouts(2.3);
    }));
    EXPECT_EQ(FailureOf([&] { DownloadDefaults(link.Comm(), 'V'); }),
              TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
}

TEST(LinkIntegrity, AnAdapterThatDropsOffAndReturnsDuringADownloadGetsTheDeviceBackToNormal)
{
    const quint64 number = NumberOfCommand(
        'V', [](CCommInterface& comm) { DownloadDefaults(comm, 'V'); },
        [](const QByteArray& c) { return c.startsWith("DX20D"); });
    CSimLink link(Faulty('V', [&](CSimOptions& o) {
        o.m_nHangupAfter = static_cast<int>(number);
        // Back well within the time a lost port is tried again.
        o.m_nReturnAfterMs = TestTimes::Now().nPortReturnMs * 4 / 15;
    }));
    EXPECT_FALSE(FailureOf([&] { DownloadDefaults(link.Comm(), 'V'); }).startsWith(QLatin1String("<no")));
    EXPECT_TRUE(link.Sim().IsPresent());
    EXPECT_EQ(link.Sim().OperatingMode(), 0);
}

TEST(LinkIntegrity, ADeviceThatWentSilentGetsOneAttemptAndTheFirstFailure)
{
    const quint64 number = NumberOfCommand(
        'V', [](CCommInterface& comm) { DownloadDefaults(comm, 'V'); },
        [](const QByteArray& c) { return c.startsWith("DX3D"); });
    CSimLink link(Faulty('V', [&](CSimOptions& o) { o.m_nNoAnswerAfter = static_cast<int>(number - 1); }));
    EXPECT_EQ(FailureOf([&] { DownloadDefaults(link.Comm(), 'V'); }),
              TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    const std::vector<QByteArray> commands = link.Sim().Commands();
    ASSERT_GE(commands.size(), number);
    // After the unanswered write: its second attempt, then the group
    // selection towards mode 0 and its second attempt, no more (none is
    // answered).
    const std::vector<QByteArray> after(commands.begin() + static_cast<qsizetype>(number), commands.end());
    EXPECT_EQ(after, (std::vector<QByteArray>{commands[number - 1], "G00", "G00"}));
}

TEST(LinkIntegrity, FailedSingleWritesAndAdjustmentsLeaveTheAdjustmentMode)
{
    // A type change written from a device list runs in adjustment mode. The
    // selection and the first command of its second attempt are lost.
    {
        const auto write = [](CCommInterface& comm) {
            std::scoped_lock lock(comm.m_mutex);
            CParTypeV set;
            set.SetItemValue(50, 3, true);
            comm.SelectGroup(1);
            set.DownloadItem(comm, 50, true);
        };
        const quint64 number = NumberOfCommand('V', write, [](const QByteArray& c) { return c == "I11"; });
        CSimLink link(Faulty('V', [&](CSimOptions& o) {
            o.m_nDropEvery = static_cast<int>(number);
            o.m_nFaultRun = 2;
        }));
        EXPECT_FALSE(FailureOf([&] { write(link.Comm()); }).startsWith(QLatin1String("<no")));
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        EXPECT_EQ(link.Sim().ModeHistory().front().m_nMode, 1);
    }
    {
        const auto send = [](CCommInterface& comm) {
            CDeviceInterface device;
            device.m_pComm = &comm;
            device.SendAdjustment(CAdjustInfo());
        };
        const quint64 number = NumberOfCommand('V', send, [](const QByteArray& c) { return c == "I92"; });
        CSimLink link(Faulty('V', [&](CSimOptions& o) {
            o.m_nDropEvery = static_cast<int>(number);
            o.m_nFaultRun = 2;
        }));
        EXPECT_FALSE(FailureOf([&] { send(link.Comm()); }).startsWith(QLatin1String("<no")));
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        EXPECT_EQ(link.Sim().ModeHistory().front().m_nMode, 1);
    }
}

TEST(LinkIntegrity, StoppingAWorkerEndsOnlyItsOwnReads)
{
    // A slow device: a first poll (which reads everything) takes seconds.
    CSimLink link(Faulty('V', [](CSimOptions& o) { o.m_nSplitBytesMs = 5; }));
    CNotificationCounter statusDone;
    CDeviceInterfaceThread status(&link.Comm());
    status.AddObserver(&statusDone);
    status.start();
    status.PostCommand(EDeviceCommand::Poll);
    std::this_thread::sleep_for(200ms);
    // An upload thread waits for the link the poll holds, and is stopped
    // before it ever gets it.
    auto operation = std::make_unique<CDeviceInterfaceThread>(&link.Comm());
    operation->start();
    DEVICEJOB upload;
    upload.eCommand = EDeviceCommand::ReadParameters;
    upload.nSelection = kAllChannels;
    operation->Post(std::move(upload));
    std::this_thread::sleep_for(100ms);
    operation->Stop(100);
    EXPECT_TRUE(operation->isFinished());
    operation.reset();
    ASSERT_TRUE(statusDone.WaitFor(1, 20s));
    const std::optional<DEVICERESULT> polled = status.TakeResult();
    ASSERT_TRUE(polled);
    EXPECT_TRUE(polled->bOnline);
    status.Stop();
}

TEST(LinkIntegrity, ADownloadCommandWithoutASetIsAFailure)
{
    CSimLink link('V');
    CNotificationCounter done;
    CDeviceInterfaceThread thread(&link.Comm());
    thread.AddObserver(&done);
    thread.start();
    DEVICEJOB download;
    download.eCommand = EDeviceCommand::WriteParameters;
    download.nSelection = kAllChannels;
    thread.Post(std::move(download));
    ASSERT_TRUE(done.WaitFor(1, 20s));
    const std::optional<DEVICERESULT> result = thread.TakeResult();
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->bFailed);
    EXPECT_EQ(result->FailureText(), TestSupport::Message("IDS_MSG_UNEXPECTED_FAILURE"));
    EXPECT_TRUE(link.Sim().Commands().empty());
    thread.Stop();
}

TEST(LinkIntegrity, AnUploadOnANoisyLineCompletesWithEachBadReadSentOnceMore)
{
    // One garbled answer in 100 commands, and one in 50: every read that
    // meets one is sent once more, and the upload reads what a clean line
    // gives. What the second attempts cost is marked in the wire trace.
    std::unique_ptr<CParBase> reference;
    quint64 cleanCommands = 0;
    {
        CSimLink clean('V');
        reference = UploadedSettings(clean.Comm());
        cleanCommands = clean.Sim().CommandCount();
        EXPECT_EQ(clean.Comm().RetryCount(), 0u);
    }
    for (const int every : {100, 50}) {
        SCOPED_TRACE(every);
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("wire.txt"));
        CSimLink link(Faulty('V', [&](CSimOptions& o) {
            o.m_nGarbageEvery = every;
            o.m_strTrace = trace;
        }));
        std::unique_ptr<CParBase> set;
        const QString failure = FailureOf([&] { set = UploadedSettings(link.Comm()); });
        ASSERT_EQ(failure, QStringLiteral("<no failure>"));
        EXPECT_EQ(Differences(*set, *reference), 0);
        const unsigned long retries = link.Comm().RetryCount();
        const unsigned long cost = link.Comm().RetryCommandCount();
        const quint64 commands = link.Sim().CommandCount();
        const quint64 garbled = commands / static_cast<quint64>(every);
        // Each garbled answer costs one second attempt of at most three
        // commands (group, item, read), and nothing else is sent again.
        EXPECT_LE(retries, garbled);
        EXPECT_GT(retries, 0u);
        EXPECT_LE(cost, 3 * retries);
        EXPECT_GE(cost, retries);
        EXPECT_LE(commands, cleanCommands + cost);
        link.Sim().NoteInTrace(QStringLiteral("upload done: %1 commands (%2 on a clean line), %3 garbled answers, "
                                              "%4 commands sent once more, costing %5 commands")
                                   .arg(commands)
                                   .arg(cleanCommands)
                                   .arg(garbled)
                                   .arg(retries)
                                   .arg(cost)
                                   .toLatin1());
        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_EQ(static_cast<unsigned long>(text.count("# sent once more: ")), retries);
        // Each garbled answer (one that does not begin with "D") to a
        // selection or a value read is followed by the mark of its second
        // attempt. (Commands whose answer the upload does not look at, such
        // as a table's "DR", need none.)
        const QList<QByteArray> lines = text.split('\n');
        QByteArray unanswered;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(" < ");
            if (at < 0 || lines[i].mid(at + 3).startsWith('D'))
                continue;
            const qsizetype sent = lines[i - 1].indexOf(" > ");
            const QByteArray command = sent < 0 ? QByteArray() : lines[i - 1].mid(sent + 3).chopped(2);
            const bool checked = command.startsWith('G') || command.startsWith('I') || !ReadForm(command).isEmpty();
            if (checked && !lines[i + 1].contains("# sent once more: "))
                unanswered += lines[i - 1] + '\n' + lines[i] + '\n' + lines[i + 1] + '\n';
        }
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.toStdString();
        EXPECT_TRUE(text.contains("# upload done: ")) << text.right(300).toStdString();
        std::printf("upload with one garbled answer in %d: %llu commands (%llu on a clean line), %llu garbled, "
                    "%lu commands sent once more, costing %lu commands\n",
                    every, static_cast<unsigned long long>(commands), static_cast<unsigned long long>(cleanCommands),
                    static_cast<unsigned long long>(garbled), retries, cost);
    }
}

TEST(LinkIntegrity, ALostWriteIsSentOnceMoreAWriteWithAGarbledAnswerIsNot)
{
    // A write whose answer is lost is sent again at once: sending it twice
    // leaves the device as once. One that was answered, if with garbage,
    // reached the device and is not sent again (its answer is never
    // examined). Either way the download completes.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "garbled");
        const quint64 number = NumberOfCommand(
            'V', [](CCommInterface& comm) { DownloadDefaults(comm, 'V'); },
            [](const QByteArray& c) { return c.startsWith("DX50D"); });
        ASSERT_GT(number, 0u);
        CSimLink link(Faulty(
            'V', [&](CSimOptions& o) { (drop ? o.m_nDropEvery : o.m_nGarbageEvery) = static_cast<int>(number); }));
        EXPECT_EQ(FailureOf([&] { DownloadDefaults(link.Comm(), 'V'); }), QStringLiteral("<no failure>"));
        const std::vector<QByteArray> commands = link.Sim().Commands();
        ASSERT_GT(commands.size(), number + 1);
        const QByteArray write = commands[number - 1];
        EXPECT_EQ(commands[number] == write, drop) << write.toStdString();
        EXPECT_NE(commands[number + 1], write);
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
    }
}
