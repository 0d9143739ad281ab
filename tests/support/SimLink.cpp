/*
 * Brings up a link for a test: the simulator is started, its port is written to the profile, and
 * only then does the link connect, since the profile names the port. With a real port there is no
 * simulator, and Sim() ends the process. Teardown runs the other way, link first.
 */
#include "support/SimLink.h"

#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "platform/AppProfile.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

CSimLink::CSimLink(char type)
{
    CSimOptions options;
    options.m_chType = type;
    Start(options);
}

CSimLink::CSimLink(const CSimOptions& options)
{
    Start(options);
}

QString CSimLink::RealPort()
{
    return qEnvironmentVariable("ORVANTO_TEST_PORT");
}

CDeviceSimulator& CSimLink::Sim()
{
    if (!m_pSim) {
        std::fprintf(stderr, "this test needs the simulator, not a real transmitter\n");
        std::abort();
    }
    return *m_pSim;
}

std::unique_ptr<CParBase> CSimLink::ReadSettings()
{
    // The letter's position is the type number: V gives 0, T gives 1, S gives 4.
    std::unique_ptr<CParBase> set = CreateParameterSet(static_cast<int>(QByteArrayView("VTRMS").indexOf(m_chType)));
    // Held for the whole upload, so that no other user of this mutex gets a command in between.
    std::scoped_lock lock(m_comm.m_mutex);
    set->Upload(m_comm, 0x0F00);
    return set;
}

void CSimLink::Start(CSimOptions options)
{
    m_chType = options.m_chType;
    if (!RealPort().isEmpty()) {
        AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), RealPort());
        m_comm.Connect();
        return;
    }
    // A port path inside this object's own temporary folder keeps two links apart.
    if (options.m_strLink.isEmpty())
        options.m_strLink = m_dir.filePath(QStringLiteral("port"));
    m_pSim = std::make_unique<CDeviceSimulator>(options);
    QString error;
    if (!m_pSim->Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
        std::abort();
    }
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), m_pSim->PortPath());
    // Each command the link sends once more is marked in the wire trace,
    // between the bad or missing answer and the second attempt.
    CDeviceSimulator* sim = m_pSim.get();
    // The callback holds a bare pointer, so the simulator has to live as long as the link can
    // still retry.
    m_comm.m_onRetry = [sim](const QString& command, const QString& failure) {
        QString shown = command;
        shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        sim->NoteInTrace("sent once more: " + shown.toLatin1() + " (" + failure.toUtf8() + ")");
    };
    m_comm.Connect();
}

CSimLink::~CSimLink()
{
    m_comm.Close();
    if (m_pSim)
        m_pSim->Stop();
}

std::vector<QByteArray> CSimLink::TakeCommands()
{
    std::vector<QByteArray> commands = Sim().Commands();
    Sim().ClearCommands();
    return commands;
}

std::unique_ptr<CParBase> UploadedSettings(CCommInterface& comm, int selection)
{
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.UploadSettings(selection);
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    // The set outlives the local device, so it is handed out without a progress sink.
    set->SetProgressSink(nullptr);
    return set;
}

std::string Lines(const std::vector<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    return text.toStdString();
}

// The runner captures this object and must not be called after it is gone; the QObject argument is
// ignored.
LinkJobRunner CSimLink::RunJobsNow()
{
    return [this](QObject*, LINKJOB job) { RunLinkJobNow(m_comm, std::move(job)); };
}
