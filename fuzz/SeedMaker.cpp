// Makes the seed corpora of the fuzz targets from the simulated transmitter:
// for each device type the answers of an upload (and of an upload of the
// live values followed by two polls), exactly as fuzz_device_answers asks
// for them; the parameter file that upload saves; and the values those files
// hold. Run by fuzz/make-seeds.sh; its output is
// committed under fuzz/corpus.
//
//   orv_fuzz_seeds OUTPUT_FOLDER
#include "FuzzSupport.h"

#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "devsim/DeviceSimulator.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace
{
const char kTypeLetters[] = "VTRMS";

[[noreturn]] void Fail(const QString& text)
{
    std::fprintf(stderr, "orv_fuzz_seeds: %s\n", text.toLocal8Bit().constData());
    std::exit(1);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// Undoes the escapes of the simulator's wire trace.
QByteArray Unescape(const QByteArray& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r')
            bytes += '\r';
        else if (next == 'n')
            bytes += '\n';
        else if (next == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            bytes += next;
    }
    return bytes;
}

// Every answer of the trace, in order.
QByteArray AnswersOf(const QString& tracePath)
{
    QFile file(tracePath);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("no trace %1").arg(tracePath));
    QByteArray answers;
    for (QByteArray line : file.readAll().split('\n')) {
        const qsizetype mark = line.indexOf(" < ");
        if (mark >= 0)
            answers += Unescape(line.mid(mark + 3));
    }
    return answers;
}

// Type V files whose user unit holds the escapes a file may carry: control
// bytes (refused), the device's own high codes and a doubled backslash.
void WriteUnitVariants(const QString& savedV, const QDir& out)
{
    QFile file(savedV);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(savedV));
    const QByteArray bytes = file.readAll();
    const QByteArray units[] = {QByteArrayLiteral("m\\0a/s"), QByteArrayLiteral("\\80\\87a\\\\b")};
    int n = 0;
    for (const QByteArray& unit : units) {
        QByteArray variant = bytes;
        variant.replace("\r\nP57=\r\n", "\r\nP57=" + unit + "\r\n");
        if (variant == bytes)
            Fail(QStringLiteral("no user unit line in %1").arg(savedV));
        WriteFile(out.filePath(QStringLiteral("fuzz_parameter_file/unit-%1-V.cfg").arg(n++)), variant);
    }
}

struct CRun
{
    int type;
    int selectionIndex; // into the fuzz target's table
    int selection;
    bool poll;
};

// Runs the fuzz target's sequence against the simulator and returns the
// device-side set it read.
std::unique_ptr<CParBase> RunAgainstSimulator(const CRun& run, const QString& tracePath)
{
    QFile::remove(tracePath);
    CSimOptions options;
    options.m_chType = kTypeLetters[run.type];
    options.m_strTrace = tracePath;
    CDeviceSimulator sim(options);
    QString error;
    if (!sim.Start(&error))
        Fail(error);
    std::unique_ptr<CParBase> result;
    {
        CCommInterface comm;
        CComSettings settings;
        settings.m_strCOMPortName = sim.SlavePath();
        settings.m_strCOMPortDisplayName = sim.SlavePath();
        CDeviceInterface device;
        try {
            comm.Connect(settings);
            device.m_pComm = &comm;
            device.m_pParSet = device.m_deviceType.SelectType(run.type)->Clone();
            device.UploadSettings(run.selection);
            if (run.poll) {
                device.PollDevice();
                device.PollDevice();
            }
        } catch (const CException& e) {
            Fail(e.GetErrorText());
        }
        result = device.m_pParSet->Clone();
    }
    sim.Stop();
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail(QStringLiteral("usage: orv_fuzz_seeds OUTPUT_FOLDER"));
    FuzzSupport::Init(FuzzSupport::ETexts::English);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const char* target : {"fuzz_device_answers", "fuzz_parameter_file", "fuzz_values"})
        if (!out.mkpath(QLatin1String(target)))
            Fail(QStringLiteral("cannot make %1").arg(out.filePath(QLatin1String(target))));
    const QString trace = FuzzSupport::ScratchPath("trace.txt");
    QSet<QString> values;

    for (int type = 0; type < CDeviceType::kTypeCount; ++type) {
        const QString letter = QString(QLatin1Char(kTypeLetters[type]));
        // Upload of every channel (selection 0x0F00 is index 0) and the live
        // values (selection 20 is index 13) followed by two polls.
        for (const CRun& run : {CRun{type, 0, 0x0F00, false}, CRun{type, 13, 20, true}}) {
            const std::unique_ptr<CParBase> set = RunAgainstSimulator(run, trace);
            const char control = static_cast<char>((run.selectionIndex << 4) | (run.poll ? 0x08 : 0) | run.type);
            const QString name = (run.poll ? QStringLiteral("poll-") : QStringLiteral("upload-")) + letter;
            WriteFile(out.filePath(QStringLiteral("fuzz_device_answers/") + name), control + AnswersOf(trace));
            if (run.poll)
                continue;
            const QString saved = out.filePath(QStringLiteral("fuzz_parameter_file/upload-%1.cfg").arg(letter));
            set->SaveFile(saved);
            if (type == 0)
                WriteUnitVariants(saved, out);
            set->WalkRows([&](int item) { values.insert(set->GetItemString(item)); });
        }
    }

    // Values: decimals 3 (control 4) and 0 (control 1), the texts of the files
    // and a few edges of the number forms.
    QStringList sorted = values.values();
    sorted.sort();
    sorted << QStringLiteral("12.3456") << QStringLiteral("-0.0005") << QStringLiteral("  -7 ")
           << QStringLiteral("2147483647") << QStringLiteral("-2147483648") << QStringLiteral("1.")
           << QStringLiteral(".5") << QStringLiteral("0 10000000");
    int n = 0;
    for (const QString& v : sorted) {
        if (v.isEmpty() || n >= 64)
            continue;
        const char control = (n % 2) ? 4 : 1;
        WriteFile(out.filePath(QStringLiteral("fuzz_values/value-%1").arg(n++, 2, 10, QLatin1Char('0'))),
                  control + v.toLatin1());
    }
    return 0;
}
