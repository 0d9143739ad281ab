#pragma once

#include "device/AdjustInfo.h"
#include "device/AsFoundBackup.h"
#include "parameters/ParBase.h"

#include <QString>
#include <exception>
#include <memory>

// What a command to a device thread does.
enum class EDeviceCommand : int {
    None = -1,
    Quit = 0,
    Poll = 1,
    SendAdjustment = 2,
    ReadParameters = 3,
    WriteParameters = 4,
    // Reads the device's settings as found before a download (the
    // preview's read).
    ReadAsFound = 5,
};

// Everything one command to a device thread works on, handed over whole
// with the command: the thread reads nothing the window keeps changing.
struct DEVICEJOB
{
    EDeviceCommand eCommand = EDeviceCommand::Quit;

    // Upload and download: the sections to transfer.
    int nSelection = 0;
    // Download: the settings to write; as-found read: the model expected.
    // Nobody changes it once handed over, so the window may keep it too.
    std::shared_ptr<const CParBase> pSet;
    // Download: the device's settings as found are saved here first when
    // given; as-found read: read into it (and saved when bSaveBackup). It
    // comes back in the result.
    std::unique_ptr<CAsFoundBackup> pBackup;
    bool bSaveBackup = true;

    // Poll: the device page shown (0 to 3 the channel pages), the output
    // the channel box shows, every output (a recording), and everything
    // (a value on the device side has changed since the last poll).
    int nPage = 0;
    int nChannel = 0;
    bool bAllOutputs = false;
    bool bFullRead = false;

    // Set by the thread when a transfer is posted: its number, which a
    // cancel names; for a fine adjustment's send, the request's number.
    long nOperation = 0;
    // Fine adjustment: the values to send.
    CAdjustInfo adjust;
};

// What a command's run hands back with its notification.
struct DEVICERESULT
{
    EDeviceCommand eCommand = EDeviceCommand::None;
    // The failure as thrown (a keyed one is worded only where it is shown,
    // by FailureText); null when the command went through.
    bool bFailed = false;
    std::exception_ptr pFailure;
    // A transfer that was cancelled (bFailed is set too).
    bool bCancelled = false;
    // The failure in the language of the calling thread; empty when none.
    QString FailureText() const;

    // Poll: whether the device answered as a known model, else whether it
    // answered with another identity; the identity it gave (empty when none
    // came), the answers the poll got (a device that answered and then
    // failed is not a silent one) and the live values it read itself
    // (CParBase::ELiveValue marks); the page and output read.
    bool bOnline = false;
    bool bUnknownIdentity = false;
    QString strIdentity;
    unsigned long nAnswers = 0;
    unsigned nLiveRead = 0;
    int nPage = 0;
    int nPolledChannel = 0;
    CAdjustInfo adjust;
    // Poll: the ports opened on the thread before it ran
    // (CDeviceInterfaceThread::NoteLinkOpened).
    int nLink = 0;

    // A copy of the device set: what an online poll or an upload read.
    std::unique_ptr<CParBase> pSet;

    // A failed upload, download or read: the port itself went away (an
    // adapter pulled out), not only the device's answers.
    bool bPortLost = false;

    // Download: 2 once the writing began (the device may hold a mix).
    int nDownloadPhase = 0;
    // The job's backup, filled (its m_pFoundSet, m_strLastPath).
    std::unique_ptr<CAsFoundBackup> pBackup;
};
