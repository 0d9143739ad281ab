// The whole conversation of a download, an upload, a status poll, a
// selection's transfers and single-row writes with each device type,
// commands and answers byte for byte, and every row of the sets on both
// sides, compared with a record kept beside this test
// (tests/parameters/golden/<type>.txt). The record was written by a build
// known to be right; ORVANTO_WRITE_GOLDEN=1 writes it anew instead of
// comparing, for a change that means to alter the wire.
#include "parameters/ParTypeM.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeS.h"
#include "parameters/ParTypeT.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace
{
std::unique_ptr<CParBase> NewSet(char type)
{
    switch (type) {
    case 'T':
        return std::make_unique<CParTypeT>();
    case 'R':
        return std::make_unique<CParTypeR>();
    case 'M':
        return std::make_unique<CParTypeM>();
    case 'S':
        return std::make_unique<CParTypeS>();
    default:
        return std::make_unique<CParTypeV>();
    }
}

// The trace lines the simulator wrote since the last call, without their
// time stamps and without the notes about the port (its path changes).
class CTraceReader
{
public:
    explicit CTraceReader(QString path) : m_strPath(std::move(path)) {}

    QStringList Take()
    {
        QFile file(m_strPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(m_nOffset);
        const QByteArray bytes = file.readAll();
        m_nOffset += bytes.size();
        QStringList lines;
        for (const QByteArray& line : bytes.split('\n')) {
            // "yyyy-MM-dd hh:mm:ss.zzz D text"
            if (line.size() < 25 || line.at(24) == '#')
                continue;
            lines << QString::fromLatin1(line.mid(24));
        }
        return lines;
    }

private:
    QString m_strPath;
    qint64 m_nOffset = 0;
};

QString Failure(const std::function<void()>& action)
{
    try {
        action();
        return {};
    } catch (const CException& e) {
        return QStringLiteral("! ") + e.GetErrorText();
    }
}

// Every row of every section as the lists show it: item, edit kind, the
// value's text, its list text and its text with unit.
void DumpRows(const CParBase& set, QStringList* out)
{
    for (int section = 0; section <= 24; ++section) {
        const int rows = set.GetItemCount(section);
        if (rows <= 0)
            continue;
        *out << QStringLiteral("section %1: %2 rows").arg(section).arg(rows);
        for (int i = 0; i < rows; ++i) {
            const int item = set.GetItemId(section, i);
            *out << QStringLiteral("%1 k%2 v%3 [%4] [%5] [%6] [%7]")
                        .arg(item)
                        .arg(set.GetEditKind(item))
                        .arg(set.GetItemValue(item))
                        .arg(set.GetItemString(item), set.GetItemText(item),
                             set.FormatItemValue(item, set.GetItemValue(item), true), set.GetItemCaption(item));
        }
    }
}

// Changes every editable setting row as a user would: the next list entry,
// or a text a little above the value (below it when above is refused),
// logging what the set made of it. The channel enables stay on until the
// end, so that the channel rows are edited too; then channel 4 goes off.
void EditEveryRow(CParBase& set, QStringList* out)
{
    // Items 0 to 3 are the channel enables.
    std::vector<int> items;
    set.WalkRows([&](int item) {
        if (item > 3)
            items.push_back(item);
    });
    items.push_back(3);
    for (int item : items) {
        if (item >= 60000)
            continue;
        const int kind = set.GetEditKind(item);
        QString failure;
        if (kind == PARKIND_LIST) {
            int entries = 0;
            while (entries < 1000 && !set.FormatItemValue(item, entries, false).isEmpty())
                ++entries;
            if (entries < 2)
                continue;
            const int value = (set.GetItemValue(item) + 1) % entries;
            failure = Failure([&] { set.SetItemValue(item, value, true); });
        } else if (kind == PARKIND_TEXT) {
            if (item == 57) {
                failure = Failure([&] { set.SetItemString(item, QStringLiteral("Nm3/h"), true); });
            } else {
                const int value = set.GetItemValue(item);
                const int step = std::max(1, std::abs(value) / 50);
                failure =
                    Failure([&] { set.SetItemString(item, set.FormatItemValue(item, value + step, false), true); });
                if (!failure.isEmpty())
                    failure += QLatin1Char(' ') + Failure([&] {
                                   set.SetItemString(item, set.FormatItemValue(item, value - step, false), true);
                               });
            }
        } else {
            continue;
        }
        *out << QStringLiteral("edit %1 -> [%2] %3").arg(item).arg(set.GetItemText(item), failure);
    }
}

void Progress(const CParBase& set, QStringList* out)
{
    const auto& v = dynamic_cast<const CParTypeV&>(set);
    *out << QStringLiteral("progress %1 of %2, %3 %")
                .arg(v.m_nProgressDone)
                .arg(v.m_nProgressTotal)
                .arg(v.GetProgress());
}

QStringList Converse(char type)
{
    QTemporaryDir dir;
    CSimOptions options;
    options.m_chType = type;
    options.m_strTrace = dir.filePath(QStringLiteral("wire.trace"));
    CSimLink link(options);
    link.Sim().HoldInput(625000);
    link.Sim().FreezeClock(47000);
    CTraceReader trace(options.m_strTrace);
    CCommInterface& comm = link.Comm();
    std::scoped_lock lock(comm.m_mutex);
    QStringList out;
    trace.Take();

    const std::unique_ptr<CParBase> file = NewSet(type);
    out << QStringLiteral("== edits");
    EditEveryRow(*file, &out);
    out << QStringLiteral("== file rows");
    DumpRows(*file, &out);

    out << QStringLiteral("== download");
    file->ResetProgress();
    file->SetProgressTotal(-1);
    out << Failure([&] { file->Download(comm, -1); });
    Progress(*file, &out);
    out << trace.Take();

    const std::unique_ptr<CParBase> device = NewSet(type);
    device->m_bDeviceSide = true;
    out << QStringLiteral("== upload");
    device->ResetProgress();
    device->SetProgressTotal(-1);
    out << Failure([&] { device->Upload(comm, -1); });
    Progress(*device, &out);
    out << trace.Take();

    out << QStringLiteral("== poll");
    device->ForgetLiveValues();
    out << Failure([&] {
        for (int k = 0; k < device->LiveOutputCount(); ++k)
            device->Upload(comm, CParBase::kLiveOutputSection + k);
        device->Upload(comm, CParBase::kLiveInputSection);
    });
    out << trace.Take();
    // A later poll of the same device: it begins with the identity request,
    // whose answer is the version text, and reads only what may have
    // changed since the first.
    out << QStringLiteral("== later poll");
    out << Failure([&] {
        comm.SelectGroup(5);
        comm.SelectItem(0);
        device->m_pollKnown = {true, comm.ReadSelected(QStringLiteral("D2\r"))};
        for (int k = 0; k < device->LiveOutputCount(); ++k)
            device->Upload(comm, CParBase::kLiveOutputSection + k);
        device->Upload(comm, CParBase::kLiveInputSection);
    });
    device->m_pollKnown = {};
    out << trace.Take();
    out << QStringLiteral("== device rows");
    DumpRows(*device, &out);

    // Channel 2's sections (type V; one section for the others, whose
    // channel selections are whole downloads), then section 3 alone, as the
    // selections of the window send them.
    const int selection = type == 'V' ? 0x0200 : 1;
    out << QStringLiteral("== download selection %1").arg(selection);
    file->ResetProgress();
    file->SetProgressTotal(selection);
    out << Failure([&] { file->Download(comm, selection); });
    Progress(*file, &out);
    out << trace.Take();
    out << QStringLiteral("== upload section 3");
    device->ResetProgress();
    device->SetProgressTotal(3);
    out << Failure([&] { device->Upload(comm, 3); });
    Progress(*device, &out);
    out << trace.Take();

    // Each setting row written on its own, as the device list writes an
    // edited row.
    out << QStringLiteral("== single writes");
    std::vector<int> items;
    file->WalkRows([&](int item) { items.push_back(item); });
    for (int item : items) {
        if (item >= 60000)
            continue;
        const QString failure = Failure([&] { file->DownloadItem(comm, item, true); });
        const QStringList lines = trace.Take();
        if (!lines.isEmpty() || !failure.isEmpty())
            out << QStringLiteral("write %1 %2").arg(item).arg(failure) << lines;
    }
    return out;
}

QString GoldenPath(char type)
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/parameters/golden/%1.txt").arg(QLatin1Char(type));
}

class WireTraceGolden : public ::testing::TestWithParam<char>
{
};
} // namespace

TEST_P(WireTraceGolden, ConversationAndRowsMatchTheRecord)
{
    if (!CSimLink::RealPort().isEmpty())
        GTEST_SKIP() << "the record is of the simulator";
    const char type = GetParam();
    const QStringList lines = Converse(type);
    ASSERT_GT(lines.size(), 100);
    QFile golden(GoldenPath(type));
    if (qEnvironmentVariableIntValue("ORVANTO_WRITE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << GoldenPath(type).toStdString();
    QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    const qsizetype n = std::min(lines.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i)
        ASSERT_EQ(lines.at(i).toStdString(), expected.at(i).toStdString()) << "line " << i + 1;
    EXPECT_EQ(lines.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(EveryType, WireTraceGolden, ::testing::Values('V', 'T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

namespace
{
// One side of a conversation for the second-attempt cases: what a
// download, an upload or a poll of a fresh set sends.
enum class EConversation { Download, Upload, Poll };

void RunConversation(EConversation conversation, char type, CCommInterface& comm)
{
    std::scoped_lock lock(comm.m_mutex);
    const std::unique_ptr<CParBase> set = NewSet(type);
    set->m_bDeviceSide = conversation != EConversation::Download;
    switch (conversation) {
    case EConversation::Download:
        set->Download(comm, -1);
        return;
    case EConversation::Upload:
        set->Upload(comm, -1);
        return;
    case EConversation::Poll:
        for (int k = 0; k < set->LiveOutputCount(); ++k)
            set->Upload(comm, CParBase::kLiveOutputSection + k);
        set->Upload(comm, CParBase::kLiveInputSection);
        return;
    }
}

// A command with the group and item selected before it.
struct CWireCommand
{
    QByteArray text;
    QByteArray group; // the last "G.." before it
    QByteArray item;  // the last "I.." before it
};

std::vector<CWireCommand> InContext(const std::vector<QByteArray>& commands)
{
    std::vector<CWireCommand> out;
    QByteArray group, item;
    for (const QByteArray& c : commands) {
        out.push_back({c, group, item});
        if (c.startsWith('G')) {
            group = c;
            item.clear();
        } else if (c.startsWith('I')) {
            item = c;
        }
    }
    return out;
}

bool IsTableCommand(const QByteArray& c)
{
    // A table's size, point, store or prepare; not its reads ("DZ", "DX5").
    static const QRegularExpression form(QStringLiteral("^D(Z-?\\d+|[XY]\\d+D-?\\d+|W|R)$"));
    return form.match(QString::fromLatin1(c)).hasMatch();
}

// The commands the second attempt of a lost command sends: a selection or
// a value's read or write selects its group and item again first; a table's
// command goes alone, since a selection might start its table afresh.
std::vector<QByteArray> SecondAttempt(const CWireCommand& c)
{
    if (c.text.startsWith('G'))
        return {c.text};
    if (c.text.startsWith('I'))
        return {c.group, c.text};
    if (IsTableCommand(c.text))
        return {c.text};
    return {c.group, c.item, c.text};
}

struct RetryCase
{
    const char* name;
    char type;
    EConversation conversation;
    // Picks the command to lose (with the group and item selected before it).
    std::function<bool(const CWireCommand&)> pick;
};

void PrintTo(const RetryCase& c, std::ostream* os)
{
    *os << c.name;
}

bool Is(const CWireCommand& c, const char* text)
{
    return c.text == text;
}

bool IsModeWrite(const CWireCommand& c)
{
    return c.group == "G00" && c.item == "I00" && c.text.size() > 1;
}

bool IsIdentityRequest(const CWireCommand& c)
{
    return (c.text == "D2" || c.text == "D0") && ((c.group == "G05" && c.item == "I00") || c.item == "I90");
}

class SecondAttempts : public ::testing::TestWithParam<RetryCase>
{
};
} // namespace

// One command lost in a conversation, the first of its kind past the
// middle, so that the line loses no other (or one more near the end, where
// the same count comes round again). The trace marks its second attempt,
// which sends exactly the commands above and costs only them; the rest of
// the conversation is that of a clean line.
TEST_P(SecondAttempts, SendOnlyTheLostCommandWithItsSelections)
{
    if (!CSimLink::RealPort().isEmpty())
        GTEST_SKIP() << "the faults are the simulator's";
    const RetryCase& c = GetParam();
    std::vector<QByteArray> clean;
    {
        CSimLink link(c.type);
        link.Sim().HoldInput(625000);
        link.Sim().FreezeClock(47000);
        RunConversation(c.conversation, c.type, link.Comm());
        clean = link.Sim().Commands();
    }
    const std::vector<CWireCommand> context = InContext(clean);
    size_t lost = context.size();
    for (size_t i = context.size() / 2; i < context.size() && lost == context.size(); ++i)
        if (c.pick(context[i]))
            lost = i;
    // Else the last of its kind, so that the line loses few others.
    for (size_t i = context.size(); i-- > 0 && lost == context.size();)
        if (c.pick(context[i]))
            lost = i;
    ASSERT_LT(lost, context.size()) << "no such command in the conversation";
    const size_t every = lost + 1;
    ASSERT_GE(every, 4u) << "a second attempt must not meet the next loss";

    // What the lossy line must carry: the clean conversation with the second
    // attempt of every lost command after it.
    std::vector<QByteArray> expected, expectedMarks;
    for (const CWireCommand& command : context) {
        expected.push_back(command.text);
        if (expected.size() % every != 0)
            continue;
        expectedMarks.push_back("sent once more: " + command.text + "\\r (" +
                                TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING").toUtf8() + ")");
        for (const QByteArray& again : SecondAttempt(command)) {
            expected.push_back(again);
            ASSERT_NE(expected.size() % every, 0u) << "a second attempt met the next loss";
        }
    }

    QTemporaryDir dir;
    CSimOptions options;
    options.m_chType = c.type;
    options.m_nDropEvery = static_cast<int>(every);
    options.m_strTrace = dir.filePath(QStringLiteral("wire.trace"));
    CSimLink link(options);
    link.Sim().HoldInput(625000);
    link.Sim().FreezeClock(47000);
    ASSERT_EQ(Failure([&] { RunConversation(c.conversation, c.type, link.Comm()); }), QString());
    const std::vector<QByteArray> sent = link.Sim().Commands();
    EXPECT_EQ(Lines(sent), Lines(expected));
    EXPECT_EQ(link.Comm().RetryCount(), expectedMarks.size());
    EXPECT_EQ(link.Comm().RetryCommandCount(), sent.size() - clean.size());

    // In the trace each lost command is followed by the mark of its second
    // attempt (the link's retry hook), then by that attempt.
    QFile file(options.m_strTrace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QByteArray> marks;
    QByteArray previous;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.size() < 25)
            continue;
        const QByteArray text = line.mid(26);
        if (line.at(24) == '#' && text.startsWith("sent once more: ")) {
            marks.push_back(text);
            EXPECT_EQ(previous, "command dropped");
        }
        if (line.at(24) == '#' || line.at(24) == '>')
            previous = text;
    }
    EXPECT_EQ(Lines(marks), Lines(expectedMarks));
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfCommand, SecondAttempts,
    ::testing::Values(
        RetryCase{"VDownloadGroup", 'V', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith('G'); }},
        RetryCase{"VDownloadItem", 'V', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith('I'); }},
        RetryCase{"VDownloadValue", 'V', EConversation::Download,
                  [](const CWireCommand& c) {
                      return c.text.startsWith('D') && c.group == "G02" && c.text.size() > 1 && !c.text.contains(' ') &&
                             !IsTableCommand(c.text);
                  }},
        RetryCase{"VDownloadMode", 'V', EConversation::Download, IsModeWrite},
        RetryCase{"VDownloadTableSize", 'V', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith("DZ") && c.text.size() > 2; }},
        RetryCase{"VDownloadTablePoint", 'V', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith("DY") && c.text.indexOf('D', 2) > 0; }},
        RetryCase{"VDownloadTableStore", 'V', EConversation::Download,
                  [](const CWireCommand& c) { return Is(c, "DW"); }},
        RetryCase{"VUploadRead", 'V', EConversation::Upload, [](const CWireCommand& c) { return Is(c, "D"); }},
        RetryCase{"VUploadTablePrepare", 'V', EConversation::Upload, [](const CWireCommand& c) { return Is(c, "DR"); }},
        RetryCase{"VUploadTableSizeRead", 'V', EConversation::Upload,
                  [](const CWireCommand& c) { return Is(c, "DZ"); }},
        RetryCase{"VUploadTablePointRead", 'V', EConversation::Upload,
                  [](const CWireCommand& c) { return c.text.startsWith("DX") && !IsTableCommand(c.text); }},
        RetryCase{"VUploadIdentity", 'V', EConversation::Upload, IsIdentityRequest},
        RetryCase{"VPollIdentity", 'V', EConversation::Poll, IsIdentityRequest},
        RetryCase{"MUploadIdentity", 'M', EConversation::Upload, IsIdentityRequest},
        RetryCase{"SPollIdentity", 'S', EConversation::Poll, IsIdentityRequest},
        RetryCase{"TDownloadPair", 'T', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith('D') && c.text.contains(' '); }},
        RetryCase{"RDownloadMode", 'R', EConversation::Download, IsModeWrite},
        RetryCase{"MDownloadValue", 'M', EConversation::Download,
                  [](const CWireCommand& c) { return c.text.startsWith('D') && c.text.size() > 1 && !IsModeWrite(c); }},
        RetryCase{"SUploadRead", 'S', EConversation::Upload, [](const CWireCommand& c) { return Is(c, "D"); }}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });
