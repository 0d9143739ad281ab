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

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
