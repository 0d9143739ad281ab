#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "devsim/ControlFifo.h"
#include "devsim/DeviceModel.h"
#include "devsim/SimOptions.h"
#include "devsim/WireTrace.h"

// One simulated transmitter on a pseudo-terminal. A thread of its own reads
// command lines from the master side and answers them through CDeviceModel,
// with the pacing and faults of its options. The program (or a test) opens
// SlavePath() or PortPath() like a serial port.
//
// Every inspection and control function may be called from any thread.
class CDeviceSimulator
{
public:
    explicit CDeviceSimulator(const CSimOptions& options);
    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;
    ~CDeviceSimulator();

    // Opens the pseudo-terminal (raw), the link and the trace, and starts
    // serving. False with a reason in *error when something cannot be made.
    bool Start(QString* error);
    // Stops serving, closes the port and removes the link. Safe to repeat.
    void Stop();

    const CSimOptions& Options() const { return m_options; }
    // Slave side of the current pseudo-terminal (changes after a return).
    QString SlavePath() const;
    // The link if there is one, else the slave path.
    QString PortPath() const;
    // Whether the port exists now (false between a hang-up and the return).
    bool IsPresent() const;

    // Device state, as the device holds it.
    int OperatingMode() const;
    std::vector<CModeChange> ModeHistory() const;
    QByteArray Value(int nGroup, int nItem) const;
    void SetValue(int nGroup, int nItem, const QByteArray& value);
    // The answer a read of the register gives now ("D 0 1000000").
    QByteArray ReadAnswer(int nGroup, int nItem) const;
    int TableEnable(int nGroup, int nItem) const;
    int TableSize(int nGroup, int nItem) const;
    int TableX(int nGroup, int nItem, int nPoint) const;
    int TableY(int nGroup, int nItem, int nPoint) const;
    void SetTable(int nGroup, int nItem, int nSize, const std::vector<int>& x, const std::vector<int>& y);
    void SetStatusBits(int nBits);
    void SetErrorWord(int nWord);
    void SetLocked(bool bLocked);
    // Holds the input at a percentage in ten-thousandths; nullopt lets it move.
    void HoldInput(std::optional<int> nPercent);
    // How far the device's own reading is off, in ten-thousandths of a
    // percent of span (at first the options').
    void SetInputError(int nError);
    // Takes one control line ("input 62.5"); false (and a note on stderr)
    // for a line that is not one, which changes nothing.
    bool ApplyControlLine(const QByteArray& line);
    // Stops the device's own clock (the slow waves of its live values) at
    // this many ms after Start, so that every answer is repeatable; nullopt
    // lets it run.
    void FreezeClock(std::optional<qint64> nMs);
    // Reads of the register answer "D" without a value while bOn.
    void SetEmptyAnswer(int nGroup, int nItem, bool bOn);
    // The identity the device answers from now on (another device of the
    // same port).
    void SetIdentity(const QByteArray& identity);
    // The model text the device answers from now on.
    void SetModelText(const QByteArray& text);

    // Every command received, without its CR, in order, and when (ms since
    // Start), including those the faults left unanswered.
    std::vector<QByteArray> Commands() const;
    std::vector<qint64> CommandTimesMs() const;
    void ClearCommands();
    quint64 BytesIn() const { return m_nBytesIn; }
    quint64 BytesOut() const { return m_nBytesOut; }
    quint64 CommandCount() const { return m_nCommandCount; }
    // Time the bytes so far take on the line: 10 bit times per byte at the
    // paced speed, or at 38400 bit/s when unpaced.
    double WireSeconds() const;
    // Milliseconds since Start.
    qint64 ElapsedMs() const;
    // The time the device model sees: ElapsedMs, or the frozen time.
    qint64 ModelMs() const;

    // Adds a "#" line to the wire trace (when there is one): what the other
    // side did between two commands, such as a read it sends once more.
    void NoteInTrace(const QByteArray& text) { m_trace.Note(text); }

    // Switches the fault options of the command line on (the default) or
    // off, so a test can read the device's true state through the same port.
    void SetFaults(bool bOn) { m_bFaults = bOn; }
    // From now on (bOn) the device takes every command and answers none, as
    // one whose line broke does; the port stays.
    void SetSilent(bool bOn) { m_bSilent = bOn; }
    // The pause before each answer from now on (at first the options'), so
    // a test can slow the device for the moment it must act in alone.
    void SetTurnaround(int nMs) { m_nTurnaroundMs = nMs; }

    // Unplugs the port (master closed, link removed) and plugs a new one in.
    // Both wait until done; the device keeps its state.
    void HangUp();
    void ComeBack();

private:
    using Clock = std::chrono::steady_clock;
    enum class ERequest { None, HangUp, ComeBack };

    void Serve();
    void OnBytes(const char* pData, qsizetype nSize);
    void ProcessCommand(const QByteArray& command, Clock::time_point commandEnd);
    void Send(const QByteArray& answer, Clock::time_point commandEnd);
    bool WriteAll(const char* pData, qsizetype nSize);
    // spin: spend the last stretch spinning, for exact byte times.
    bool WaitUntil(Clock::time_point when, bool spin = true);
    bool StopRequested() const;
    void Wake();
    void DrainWake();
    void Request(ERequest request);
    void DoHangUp();
    bool DoComeBack(QString* error);
    bool OpenPty(QString* error);
    bool PointLink(QString* error);
    void RemoveLink();
    QByteArray Garbage();
    Clock::duration ByteTime() const;

    const CSimOptions m_options;

    mutable std::mutex m_mutex; // guards everything below up to the thread
    CDeviceModel m_model;
    QString m_strSlavePath;
    std::vector<QByteArray> m_vecCommands;
    std::vector<qint64> m_vecCommandTimes;
    bool m_bStop = false;
    bool m_bPresent = false;
    ERequest m_eRequest = ERequest::None;
    std::condition_variable m_cvWake;
    std::condition_variable m_cvDone;

    std::mutex m_requestMutex; // one HangUp/ComeBack caller at a time
    std::thread m_thread;
    std::atomic<quint64> m_nBytesIn{0};
    std::atomic<quint64> m_nBytesOut{0};
    std::atomic<quint64> m_nCommandCount{0};
    std::atomic<bool> m_bFaults{true};
    std::atomic<bool> m_bSilent{false};
    std::atomic<int> m_nTurnaroundMs;
    std::atomic<bool> m_bClockFrozen{false};
    std::atomic<qint64> m_nFrozenMs{0};
    Clock::time_point m_tStart;
    std::unique_ptr<CControlFifo> m_pControl;

    // Used by the serving thread only (and by Start/Stop around it).
    int m_nMaster = -1;
    int m_anWake[2] = {-1, -1};
    CWireTrace m_trace;
    QByteArray m_baLine;
    Clock::time_point m_tRxFree;
    Clock::time_point m_tTxFree;
    bool m_bHangupPending = false;
    bool m_bHungUpByOption = false;
    bool m_bReturnPending = false;
    Clock::time_point m_tHangupAt;
    std::optional<Clock::time_point> m_tReturnAt;
    std::mt19937 m_random;
};
