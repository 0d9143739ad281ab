#pragma once

#include "device/LinkJob.h"
#include "devsim/DeviceSimulator.h"
#include "link/CommInterface.h"

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class CParBase;

// A simulated transmitter and a connected CCommInterface on its port, as
// the program opens a real one (the profile names the port). When the
// environment names a real transmitter's port (ORVANTO_TEST_PORT), the link
// goes there instead and there is no simulator.
class CSimLink
{
public:
    explicit CSimLink(char type = 'V');
    explicit CSimLink(const CSimOptions& options);
    ~CSimLink();

    // The port of a real transmitter to test against, or "" for the simulator.
    static QString RealPort();
    bool HasSimulator() const { return m_pSim != nullptr; }
    CDeviceSimulator& Sim();
    CCommInterface& Comm() { return m_comm; }
    // A runner for a window part that runs its jobs at once on the calling
    // thread, on this link (a test without a device session).
    LinkJobRunner RunJobsNow();

    // Commands the device received since the last call, without CR.
    std::vector<QByteArray> TakeCommands();

    // Every setting of the device, read as an upload reads them into a new
    // set of the simulated type.
    std::unique_ptr<CParBase> ReadSettings();

private:
    void Start(CSimOptions options);

    QTemporaryDir m_dir;
    char m_chType = 'V';
    std::unique_ptr<CDeviceSimulator> m_pSim;
    CCommInterface m_comm;
};

// Every setting the device on comm holds (selection: the upload's channel
// bits), read as an upload does, into a set of the device's type.
std::unique_ptr<CParBase> UploadedSettings(CCommInterface& comm, int selection = 0x0F00);

// Commands (or trace lines), one a line, for a readable difference.
std::string Lines(const std::vector<QByteArray>& lines);
