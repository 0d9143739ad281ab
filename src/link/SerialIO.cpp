#include "link/SerialIO.h"

#include "platform/CodePage.h"
#include "platform/KeyedException.h"
#include "platform/MessageFormatter.h"
#include "platform/WaitTimes.h"

#include <cerrno>
#include <chrono>

namespace
{
// Each thread has its own pointer and does not own the flag, so the flag must outlive its use here
// or be replaced by null. Null means reads are not aborted.
thread_local const std::atomic<bool>* t_pAbortReads = nullptr;

bool ReadsAborted()
{
    return t_pAbortReads && t_pAbortReads->load();
}
} // namespace

void CSerialIO::SetThreadAbortFlag(const std::atomic<bool>* flag)
{
    t_pAbortReads = flag;
}

CSerialIO::CSerialIO() : m_nReadTimeout(CWaitTimes::Current().nReadTimeoutMs)
{
    m_settings.Load();
}

CSerialIO::~CSerialIO()
{
    Close();
}

void CSerialIO::Open()
{
    OpenPort();
    SetupPort(CComSettings::BaudRateOf(m_settings.m_nBaudRateIndex),
              CComSettings::DataBitsOf(m_settings.m_nDataBitsIndex), m_settings.m_nParity,
              CComSettings::StopBitsOf(m_settings.m_nStopBitsIndex));
}

void CSerialIO::OpenPort()
{
    m_strPortName = m_settings.m_strCOMPortName;
    OpenByName(m_settings.m_strCOMPortDisplayName);
}

void CSerialIO::OpenByName(const QString& displayName)
{
    Close();
    m_bPortLost = false;
    m_strShownName = displayName.isEmpty() ? m_strPortName : displayName;
    const QString path = SerialDevicePath(m_strPortName);
    int error = 0;
    m_nOpenError = 0;
    if (m_hComm.Open(path, &error))
        return;
    m_nOpenError = error;
    CKeyedException failure(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM"), {displayName});
    // The device file and the system's reason: a missing adapter, a busy
    // port and a refused one each call for something else.
    const QString reason = CMessageFormatter(error).m_strMessage;
    failure.AddLine(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM_REASON"),
                    {path, reason.isEmpty() ? QString::number(error) : reason});
    if (error == EBUSY)
        failure.AddLine(QStringLiteral("IDS_MSG_COM_BUSY"));
    if (error == EACCES || error == EPERM)
        failure.AddLine(QStringLiteral("IDS_MSG_COM_NO_PERMISSION"), {SerialDeviceGroup(path)});
    if (error == ENOTTY)
        failure.AddLine(QStringLiteral("IDS_MSG_COM_NOT_SERIAL"), {displayName});
    throw failure;
}

void CSerialIO::ThrowLineFailure() const
{
    // Open: the system's answer to the line settings tells a vanished
    // device from a file that is no serial line. Closed: the last open
    // failed (an adapter pulled out that has not come back), and its reason
    // holds.
    const bool open = m_hComm.IsOpen();
    const int error = open ? m_hComm.LastError() : m_nOpenError;
    QString key =
        open || error == 0 ? QStringLiteral("IDS_MSG_CANNOT_COM_SETTING") : QStringLiteral("IDS_MSG_CANNOT_OPEN_COM");
    if (error == ENOENT || error == ENXIO || error == ENODEV || error == EIO)
        key = QStringLiteral("IDS_MSG_COM_GONE");
    else if (error == ENOTTY)
        key = QStringLiteral("IDS_MSG_COM_NOT_SERIAL");
    CKeyedException failure(key, {m_strShownName});
    if (error != 0) {
        const QString reason = CMessageFormatter(error).m_strMessage;
        failure.AddLine(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM_REASON"),
                        {SerialDevicePath(m_strPortName), reason.isEmpty() ? QString::number(error) : reason});
    }
    throw failure;
}

void CSerialIO::SetupPort(int baudRate, int byteSize, int parity, int stopBits)
{
    // Stored before it is applied, so that Reopen can set the same line state on the new handle.
    m_dcb = LineState{baudRate, byteSize, parity, stopBits, true};
    RestoreState();
}

void CSerialIO::Reopen()
{
    m_nReceived = m_nReceivedPos = 0;
    OpenByName(m_strPortName);
    RestoreState();
    // A serial driver may keep what came in while the port was closed.
    DiscardInput();
}

void CSerialIO::RestoreState()
{
    const bool ok = m_hComm.SetLine(m_dcb.baudRate, m_dcb.byteSize, m_dcb.parity, m_dcb.stopBits) &&
                    m_hComm.SetReadTimeout(m_nReadTimeout);
    if (!ok)
        ThrowLineFailure();
}

void CSerialIO::ResetReadTimeout()
{
    const int wanted = CWaitTimes::Current().nReadTimeoutMs;
    if (wanted == m_nReadTimeout && m_hComm.IsOpen() && !m_bPortLost)
        return;
    m_nReadTimeout = wanted;
    if (!m_hComm.SetReadTimeout(m_nReadTimeout)) {
        m_bPortLost = true;
        ThrowLineFailure();
    }
}

bool CSerialIO::ReadChar(QChar& c)
{
    if (ReadsAborted())
        return false;
    if (m_nReceivedPos >= m_nReceived) {
        m_nReceived = m_nReceivedPos = 0;
        const int read = m_hComm.Read(m_abReceived, static_cast<int>(sizeof m_abReceived));
        if (read < 0)
            m_bPortLost = true;
        if (read <= 0)
            return false;
        m_nReceived = read;
    }
    // One byte is one character on the link (see CodePage.h).
    c = FromDeviceByte(m_abReceived[m_nReceivedPos++]);
    return true;
}

QString CSerialIO::ReadLine()
{
    QString line;
    QChar c;
    while (ReadChar(c)) {
        if (c == QLatin1Char('\r'))
            return line;
        // Checked after the carriage return, so a line of exactly kMaxLineLength characters still
        // passes.
        if (line.size() >= kMaxLineLength)
            break;
        line += c;
    }
    // An aborted read, a lost port, a missing byte and an overlong line all end here, and the
    // partial line is dropped. Callers tell the first two apart through AbortRequested and
    // PortLost.
    throw CKeyedException(QStringLiteral("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
}

void CSerialIO::Write(const QByteArray& bytes)
{
    if (!m_hComm.Write(bytes)) {
        m_bPortLost = true;
        ThrowLineFailure();
    }
}

bool CSerialIO::AbortRequested()
{
    return ReadsAborted();
}

void CSerialIO::DiscardInput()
{
    m_nReceived = m_nReceivedPos = 0;
    m_hComm.DiscardInput();
}

void CSerialIO::WaitForQuietLine(int quietMs, int limitMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    m_nReceived = m_nReceivedPos = 0;
    if (!m_hComm.SetReadTimeout(quietMs))
        return;
    unsigned char dropped[256];
    while (!ReadsAborted() && Clock::now() < end && m_hComm.Read(dropped, static_cast<int>(sizeof dropped)) > 0) {
    }
    m_hComm.SetReadTimeout(m_nReadTimeout);
}

void CSerialIO::Close()
{
    m_nReceived = m_nReceivedPos = 0;
    m_hComm.Close();
}
