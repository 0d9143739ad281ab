/*
 * Plays a serial device on a pseudo-terminal. A thread running Serve polls the master side,
 * OnBytes cuts the input into commands at each CR, ProcessCommand asks the model for the answer
 * and applies the configured faults, and Send puts the answer on the line at the pace of the baud
 * rate. Calls from other threads reach the model, the command log and the state flags under
 * m_mutex, while HangUp and ComeBack hand a request to the thread and wait for it. A pipe wakes
 * the thread out of poll, and m_cvWake wakes it out of timed waits.
 */
#include "devsim/DeviceSimulator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// A real device's line buffer is small; a line this long without a CR is
// noise and is thrown away.
constexpr qsizetype kMaxLine = 4096;
// After the last answer before an unplug, time for the reader to take it off
// the line (an unplug throws away what is still in the port's buffer).
constexpr auto kHangupGrace = std::chrono::milliseconds(500);

// Rounds up, so that a poll with this timeout does not end just before the deadline and go round
// again with 0: 0.3 ms left gives 1. A moment already past gives 0, and the upper clamp keeps the
// cast to int from overflowing.
int MillisecondsUntil(std::chrono::steady_clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Reads errno at the moment of the call, so it has to come before any cleanup (close, unlink) that
// could change errno.
QByteArray ErrnoText()
{
    return QByteArray(::strerror(errno));
}
} // namespace

CDeviceSimulator::CDeviceSimulator(const CSimOptions& options)
    : m_options(options), m_model(options.m_chType, options.m_bLocked), m_nTurnaroundMs(options.m_nTurnaroundMs),
      m_random(std::random_device{}())
{
    if (m_options.m_bIdentitySet)
        m_model.SetIdentity(m_options.m_baIdentity);
    m_model.HoldInput(m_options.m_nInputPercent);
    m_model.SetInputError(m_options.m_nInputError);
}

CDeviceSimulator::~CDeviceSimulator()
{
    Stop();
}

bool CDeviceSimulator::Start(QString* error)
{
    // Undoes a start that got part of the way. Descriptors are tested against -1 and set back to
    // it, so a later Stop or Start does not close a number that may by then belong to something
    // else.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        if (m_nMaster >= 0)
            ::close(m_nMaster);
        m_nMaster = -1;
        RemoveLink();
        for (int& fd : m_anWake) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        m_trace.Close();
        m_pControl.reset();
        return false;
    };
    if (m_thread.joinable())
        return fail(QStringLiteral("the simulator is already running"));
    if (!IsDeviceType(m_options.m_chType))
        return fail(QStringLiteral("unknown device type '%1'").arg(QLatin1Char(m_options.m_chType)));
    // Both ends must be non-blocking: DrainWake reads until the pipe is empty, and Wake may write
    // to a full one.
    if (::pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(QStringLiteral("cannot make a pipe: %1").arg(QString::fromLocal8Bit(ErrnoText())));
    QString reason;
    if (!OpenPty(&reason) || !PointLink(&reason))
        return fail(reason);
    if (!m_options.m_strTrace.isEmpty() && !m_trace.Open(m_options.m_strTrace, &reason))
        return fail(reason);
    // Time zero of the device, with both directions of the line idle. The thread uses these
    // without a lock, so they are set before it exists.
    m_tStart = Clock::now();
    m_tRxFree = m_tStart;
    m_tTxFree = m_tStart;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = false;
        m_bPresent = true;
    }
    // Started before the thread, so that a failure here leaves no thread to join. Control lines
    // may therefore reach the model before the first command does.
    if (!m_options.m_strControl.isEmpty()) {
        m_pControl = std::make_unique<CControlFifo>(m_options.m_strControl,
                                                    [this](const QByteArray& line) { ApplyControlLine(line); });
        if (!m_pControl->Start(&reason))
            return fail(reason);
    }
    m_trace.Note("type " + QByteArray(1, m_options.m_chType) + " on " + SlavePath().toLocal8Bit());
    m_thread = std::thread(&CDeviceSimulator::Serve, this);
    return true;
}

// Ends the thread first and only then closes what it uses. A second call, such as the destructor's
// after an explicit Stop, finds the descriptors at -1 and no thread to join.
void CDeviceSimulator::Stop()
{
    // First, so no control line arrives at a device going away.
    m_pControl.reset();
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    // The thread may be sleeping in poll, which only the pipe ends, or in WaitUntil, which
    // m_cvWake ends. m_cvDone frees a caller still waiting in Request.
    Wake();
    m_cvWake.notify_all();
    m_cvDone.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // The thread reads and writes this descriptor without a lock, so it may be closed here only
    // after the join.
    if (m_nMaster >= 0) {
        ::close(m_nMaster);
        m_nMaster = -1;
    }
    RemoveLink();
    {
        std::lock_guard lock(m_mutex);
        m_bPresent = false;
    }
    for (int& fd : m_anWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_trace.Close();
}

QString CDeviceSimulator::SlavePath() const
{
    std::lock_guard lock(m_mutex);
    return m_strSlavePath;
}

// The link keeps its name over an unplug, whereas the slave path can be a different one after each
// return. Without a link the caller has to ask again after ComeBack.
QString CDeviceSimulator::PortPath() const
{
    return m_options.m_strLink.isEmpty() ? SlavePath() : m_options.m_strLink;
}

bool CDeviceSimulator::IsPresent() const
{
    std::lock_guard lock(m_mutex);
    return m_bPresent;
}

int CDeviceSimulator::OperatingMode() const
{
    std::lock_guard lock(m_mutex);
    return m_model.OperatingMode();
}

std::vector<CModeChange> CDeviceSimulator::ModeHistory() const
{
    std::lock_guard lock(m_mutex);
    return m_model.ModeHistory();
}

QByteArray CDeviceSimulator::Value(int nGroup, int nItem) const
{
    std::lock_guard lock(m_mutex);
    return m_model.Value(nGroup, nItem);
}

void CDeviceSimulator::SetValue(int nGroup, int nItem, const QByteArray& value)
{
    std::lock_guard lock(m_mutex);
    m_model.SetValue(nGroup, nItem, value);
}

// Asks the model directly: nothing goes over the line, no fault applies and the read does not show
// up in Commands.
QByteArray CDeviceSimulator::ReadAnswer(int nGroup, int nItem) const
{
    const qint64 nNow = ModelMs();
    std::lock_guard lock(m_mutex);
    return m_model.ReadAnswer(nGroup, nItem, nNow);
}

int CDeviceSimulator::TableEnable(int nGroup, int nItem) const
{
    std::lock_guard lock(m_mutex);
    return m_model.TableEnable(nGroup, nItem);
}

int CDeviceSimulator::TableSize(int nGroup, int nItem) const
{
    std::lock_guard lock(m_mutex);
    return m_model.TableSize(nGroup, nItem);
}

int CDeviceSimulator::TableX(int nGroup, int nItem, int nPoint) const
{
    std::lock_guard lock(m_mutex);
    return m_model.TableX(nGroup, nItem, nPoint);
}

int CDeviceSimulator::TableY(int nGroup, int nItem, int nPoint) const
{
    std::lock_guard lock(m_mutex);
    return m_model.TableY(nGroup, nItem, nPoint);
}

void CDeviceSimulator::SetTable(int nGroup, int nItem, int nSize, const std::vector<int>& x, const std::vector<int>& y)
{
    std::lock_guard lock(m_mutex);
    m_model.SetTable(nGroup, nItem, nSize, x, y);
}

void CDeviceSimulator::SetStatusBits(int nBits)
{
    std::lock_guard lock(m_mutex);
    m_model.SetStatusBits(nBits);
}

void CDeviceSimulator::SetErrorWord(int nWord)
{
    std::lock_guard lock(m_mutex);
    m_model.SetErrorWord(nWord);
}

void CDeviceSimulator::SetLocked(bool bLocked)
{
    std::lock_guard lock(m_mutex);
    m_model.SetLocked(bLocked);
}

void CDeviceSimulator::HoldInput(std::optional<int> nPercent)
{
    std::lock_guard lock(m_mutex);
    m_model.HoldInput(nPercent);
}

void CDeviceSimulator::SetInputError(int nError)
{
    std::lock_guard lock(m_mutex);
    m_model.SetInputError(nError);
}

// HoldInput takes m_mutex itself, so this must not be called with the mutex held. A line that does
// not parse leaves the input as it was.
bool CDeviceSimulator::ApplyControlLine(const QByteArray& line)
{
    const std::optional<int> percent = ParseControlLine(line);
    if (!percent) {
        std::fprintf(stderr, "orvanto-devsim: control line ignored (not \"input PERCENT\", -10 to 110): \"%s\"\n",
                     line.simplified().constData());
        return false;
    }
    HoldInput(*percent);
    // The value is in ten-thousandths of a percent: 505000 is noted as 50.5000.
    m_trace.Note("control: input " + QByteArray::number(*percent / 10000.0, 'f', 4));
    return true;
}

// Only the time the model sees stands still. The pacing of the line and the logged command times
// go on with the real clock. The time is stored before the flag, so that a reader who sees the
// clock newly frozen also finds its time.
void CDeviceSimulator::FreezeClock(std::optional<qint64> nMs)
{
    m_nFrozenMs = nMs.value_or(0);
    m_bClockFrozen = nMs.has_value();
}

void CDeviceSimulator::SetEmptyAnswer(int nGroup, int nItem, bool bOn)
{
    std::lock_guard lock(m_mutex);
    m_model.SetEmptyAnswer(nGroup, nItem, bOn);
}

void CDeviceSimulator::SetIdentity(const QByteArray& identity)
{
    std::lock_guard lock(m_mutex);
    m_model.SetIdentity(identity);
}

void CDeviceSimulator::SetModelText(const QByteArray& text)
{
    std::lock_guard lock(m_mutex);
    m_model.SetModelText(text);
}

std::vector<QByteArray> CDeviceSimulator::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_vecCommands;
}

// Entry i belongs to entry i of Commands, as both lists grow and are cleared together under the
// lock. The times are real milliseconds since Start, even while the model's clock is frozen.
std::vector<qint64> CDeviceSimulator::CommandTimesMs() const
{
    std::lock_guard lock(m_mutex);
    return m_vecCommandTimes;
}

void CDeviceSimulator::ClearCommands()
{
    std::lock_guard lock(m_mutex);
    m_vecCommands.clear();
    m_vecCommandTimes.clear();
}

// Time the bytes of both directions take one after another at ten bits each: 3840 bytes at 38400
// baud make 1 second. An unpaced line (baud 0 or less) is reckoned at 38400.
double CDeviceSimulator::WireSeconds() const
{
    const int nBaud = m_options.m_nBaud > 0 ? m_options.m_nBaud : 38400;
    return static_cast<double>(BytesIn() + BytesOut()) * 10.0 / nBaud;
}

qint64 CDeviceSimulator::ElapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_tStart).count();
}

qint64 CDeviceSimulator::ModelMs() const
{
    return m_bClockFrozen ? m_nFrozenMs.load() : ElapsedMs();
}

void CDeviceSimulator::HangUp()
{
    Request(ERequest::HangUp);
}

void CDeviceSimulator::ComeBack()
{
    Request(ERequest::ComeBack);
}

// Hands the request to the simulator thread and blocks until it is carried out or the simulator
// stops. m_requestMutex lets one caller in at a time, so a second request cannot overwrite one
// still pending. Never call it from the simulator thread, which would wait for itself. Without a
// running thread it returns at once.
void CDeviceSimulator::Request(ERequest request)
{
    std::lock_guard requestLock(m_requestMutex);
    std::unique_lock lock(m_mutex);
    if (m_bStop || !m_thread.joinable())
        return;
    m_eRequest = request;
    lock.unlock();
    Wake();
    lock.lock();
    m_cvDone.wait(lock, [this] { return m_eRequest == ERequest::None || m_bStop; });
}

// Each pass takes the first thing that applies, in this order: stop, a request, being unplugged, a
// due hang-up, then input. Every branch goes back to the top, so a stop or request is seen before
// more input is handled.
void CDeviceSimulator::Serve()
{
    for (;;) {
        ERequest request = ERequest::None;
        {
            std::lock_guard lock(m_mutex);
            if (m_bStop)
                return;
            request = m_eRequest;
        }
        if (request != ERequest::None) {
            // A failed return is only noted in the trace. The caller of ComeBack learns of it
            // through IsPresent.
            if (request == ERequest::HangUp)
                DoHangUp();
            else
                DoComeBack(nullptr);
            {
                // Cleared only after the work is done, because Request takes None as the sign that
                // it is complete.
                std::lock_guard lock(m_mutex);
                m_eRequest = ERequest::None;
            }
            m_cvDone.notify_all();
            continue;
        }

        if (m_nMaster < 0) {
            // Unplugged: wait for a request or the time to come back.
            int nTimeoutMs = -1;
            if (m_tReturnAt) {
                if (Clock::now() >= *m_tReturnAt) {
                    DoComeBack(nullptr);
                    continue;
                }
                nTimeoutMs = MillisecondsUntil(*m_tReturnAt);
            }
            pollfd wake{m_anWake[0], POLLIN, 0};
            ::poll(&wake, 1, nTimeoutMs);
            DrainWake();
            continue;
        }

        int nTimeoutMs = -1;
        if (m_bHangupPending) {
            if (Clock::now() >= m_tHangupAt) {
                DoHangUp();
                continue;
            }
            nTimeoutMs = MillisecondsUntil(m_tHangupAt);
        }
        // A paced line keeps the receiver attentive for a while after an
        // answer, as a UART is: the next command is taken the moment it
        // arrives instead of a scheduler wake-up later.
        const bool bAttentive = m_options.m_nBaud > 0 && !m_options.m_bWholeAnswers && !m_bHangupPending &&
                                Clock::now() < m_tTxFree + std::chrono::milliseconds(20);
        // With a timeout of 0 the loop polls and yields without sleeping, for up to 20 ms after
        // the line falls idle.
        if (bAttentive)
            nTimeoutMs = 0;
        pollfd fds[2] = {{m_nMaster, POLLIN, 0}, {m_anWake[0], POLLIN, 0}};
        const int nReady = ::poll(fds, 2, nTimeoutMs);
        if (nReady == 0 && bAttentive) {
            std::this_thread::yield();
            continue;
        }
        if (nReady < 0) {
            if (errno != EINTR)
                ::usleep(10000);
            continue;
        }
        // Wake-ups come before input. Bytes that arrived at the same time stay in the port's
        // buffer and are read on a later pass.
        if (fds[1].revents != 0) {
            DrainWake();
            continue;
        }
        bool bNobody = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
        // Input is read even when a hang-up is reported with it, so commands sent just before the
        // program closed the port are still handled.
        if ((fds[0].revents & POLLIN) != 0) {
            if (m_bHangupPending) {
                // The next command arrives as the port goes away.
                DoHangUp();
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(m_nMaster, buffer, sizeof buffer);
            if (n > 0) {
                OnBytes(buffer, n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            bNobody = true;
        }
        // While the port is closed at the far end, poll on the master returns at once every time.
        // Waiting on the wake pipe alone for 20 ms keeps the loop from spinning and still lets a
        // stop or request through.
        if (bNobody) {
            // Nobody has the port open: look again shortly.
            pollfd wake{m_anWake[0], POLLIN, 0};
            ::poll(&wake, 1, 20);
        }
    }
}

void CDeviceSimulator::OnBytes(const char* pData, qsizetype nSize)
{
    const Clock::time_point now = Clock::now();
    m_nBytesIn += static_cast<quint64>(nSize);
    const Clock::duration byteTime = ByteTime();
    // The bytes came over the line one after another; a command is complete
    // when its CR has been carried.
    const Clock::time_point rxStart = std::max(now, m_tRxFree);
    // A chunk is timed as if its first byte started when the line was free. With a byte time of 1
    // ms, a CR at index 3 of a chunk read on an idle line ends its command 4 ms after the read. A
    // chunk read sooner than the last one was carried queues behind it.
    m_tRxFree = rxStart + byteTime * nSize;
    for (qsizetype i = 0; i < nSize; ++i) {
        const char ch = pData[i];
        if (ch == '\r') {
            const QByteArray command = m_baLine;
            m_baLine.clear();
            ProcessCommand(command, rxStart + byteTime * (i + 1));
            if (StopRequested())
                return;
            // Bytes left in the chunk count as the next command, which arrives as the port goes
            // away, so they are dropped with it, just as in Serve.
            if (m_bHangupPending && i + 1 < nSize) {
                DoHangUp();
                return;
            }
        } else if (ch == '\n' && m_baLine.isEmpty()) {
            // A line feed after a CR (a terminal's line end) is not part of the next command.
        } else {
            m_baLine += ch;
            if (m_baLine.size() > kMaxLine)
                m_baLine.clear();
        }
    }
}

// commandEnd is when the line has carried the CR, which can lie after the present moment. Empty
// lines are neither logged nor counted, so they do not shift the numbers the fault options go by.
void CDeviceSimulator::ProcessCommand(const QByteArray& command, Clock::time_point commandEnd)
{
    if (command.isEmpty())
        return;
    const quint64 nNumber = ++m_nCommandCount;
    const qint64 nNowMs = ElapsedMs();
    {
        std::lock_guard lock(m_mutex);
        m_vecCommands.push_back(command);
        m_vecCommandTimes.push_back(nNowMs);
    }
    m_trace.Write('>', command + '\r');

    const quint64 nRun = static_cast<quint64>(std::max(1, m_options.m_nFaultRun));
    // Hits a run of commands at each multiple of nEvery. With nEvery 5 and a run of 2 these are 5,
    // 6, 10, 11 and so on. The test for nNumber >= nEvery keeps command 1 out, whose remainder is
    // also below 2.
    const auto every = [nNumber, nRun](int nEvery) {
        return nEvery > 0 && nNumber >= static_cast<quint64>(nEvery) && nNumber % static_cast<quint64>(nEvery) < nRun;
    };
    const bool bFaults = m_bFaults;
    // With m_nNoAnswerAfter 3, commands 1 to 3 are answered and silence begins at 4; a negative
    // value turns this off. A silent or dropped command never reaches the model, so a write among
    // them changes nothing.
    if (m_bSilent ||
        (bFaults && m_options.m_nNoAnswerAfter >= 0 && nNumber > static_cast<quint64>(m_options.m_nNoAnswerAfter))) {
        m_trace.Note("no answer (silent)");
    } else if (bFaults && every(m_options.m_nDropEvery)) {
        m_trace.Note("command dropped");
    } else {
        QByteArray answer;
        {
            // The lock covers only the model. Send must run without it, because WaitUntil takes
            // the same mutex.
            std::lock_guard lock(m_mutex);
            answer = m_model.Handle(command, m_bClockFrozen ? m_nFrozenMs.load() : nNowMs);
        }
        // The model has already carried out the command by now, so a write takes effect although
        // its answer is spoiled.
        if (bFaults && every(m_options.m_nGarbageEvery))
            answer = Garbage();
        else if (bFaults && m_options.m_bLowercaseG && command.startsWith('G') && answer.startsWith("Denter item"))
            answer[0] = 'd';
        if (bFaults && m_options.m_nLateAnswer > 0 && nNumber == static_cast<quint64>(m_options.m_nLateAnswer)) {
            m_trace.Note("late answer");
            commandEnd += std::chrono::milliseconds(m_options.m_nLateAnswerMs);
        }
        if (!answer.isEmpty())
            Send(answer + '\r', commandEnd);
    }

    if (bFaults && m_options.m_nHangupAfter >= 0 && !m_bHungUpByOption &&
        nNumber == static_cast<quint64>(m_options.m_nHangupAfter)) {
        m_bHungUpByOption = true;
        // Hanging up right here could lose the answer just written. Serve does it after the grace
        // time, or sooner when more input arrives.
        m_bHangupPending = true;
        m_tHangupAt = Clock::now() + kHangupGrace;
        m_bReturnPending = m_options.m_nReturnAfterMs >= 0;
    }
}

void CDeviceSimulator::Send(const QByteArray& answer, Clock::time_point commandEnd)
{
    const Clock::duration byteTime = ByteTime();
    const auto split = std::chrono::milliseconds(m_bFaults ? m_options.m_nSplitBytesMs : 0);
    // The latest of three moments counts. If the command ended at 10 ms, the turnaround is 5 ms,
    // the previous answer is through at 12 ms and it is now 11 ms, sending starts at 15 ms.
    const Clock::time_point start =
        std::max({commandEnd + std::chrono::milliseconds(m_nTurnaroundMs.load()), m_tTxFree, Clock::now()});
    if (m_options.m_bWholeAnswers && byteTime != Clock::duration::zero() && split == Clock::duration::zero()) {
        // One piece, when its last byte is through.
        const Clock::time_point end = start + byteTime * answer.size();
        if (!WaitUntil(end, false))
            return;
        m_trace.Write('<', answer);
        WriteAll(answer.constData(), answer.size());
        m_tTxFree = end;
        return;
    }
    if (!WaitUntil(start))
        return;
    m_trace.Write('<', answer);
    if (byteTime == Clock::duration::zero() && split == Clock::duration::zero()) {
        WriteAll(answer.constData(), answer.size());
        m_tTxFree = Clock::now();
        return;
    }
    // Byte i has arrived at the far end when its ten bit times are over.
    const auto due = [&](qsizetype i) { return start + byteTime * (i + 1) + split * i; };
    qsizetype i = 0;
    while (i < answer.size()) {
        if (!WaitUntil(due(i)))
            return;
        qsizetype j = i + 1;
        // Without a split, bytes already due go out in one write, which makes up for a late
        // wake-up. With a byte time of 1 ms and 3.5 ms gone since the start, bytes 0 to 2 (due at
        // 1, 2 and 3 ms) leave together. With a split each byte is written alone to keep the gap.
        if (split == Clock::duration::zero()) {
            const Clock::time_point now = Clock::now();
            while (j < answer.size() && due(j) <= now)
                ++j;
        }
        if (!WriteAll(answer.constData() + i, j - i))
            return;
        i = j;
    }
    // The computed end, not the present time, so that small delays do not add up from one answer
    // to the next.
    m_tTxFree = due(answer.size() - 1);
}

// Goes on after partial writes and counts only bytes the port took. False means a stop or a port
// that takes no more, and Send then gives up the rest of the answer.
bool CDeviceSimulator::WriteAll(const char* pData, qsizetype nSize)
{
    while (nSize > 0) {
        const ssize_t n = ::write(m_nMaster, pData, static_cast<size_t>(nSize));
        if (n > 0) {
            m_nBytesOut += static_cast<quint64>(n);
            pData += n;
            nSize -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The reader is behind; wait for room without blocking Stop.
            if (StopRequested())
                return false;
            // This poll does not watch the wake pipe, so the 50 ms limit is what lets a stop be
            // noticed here.
            pollfd out{m_nMaster, POLLOUT, 0};
            ::poll(&out, 1, 50);
            continue;
        }
        return false; // nobody reads the port: the bytes are lost, as on a wire
    }
    return true;
}

bool CDeviceSimulator::WaitUntil(Clock::time_point when, bool spin)
{
    // A timed sleep wakes up tens of microseconds late, which would make every
    // paced byte later than the wire carries it; the last stretch before the
    // deadline is therefore spent spinning.
    const auto spinning = std::chrono::microseconds(spin ? 200 : 0);
    {
        // The wait releases m_mutex, so other threads can use the model while an answer is being
        // paced. A deadline already past goes straight to the check for a stop.
        std::unique_lock lock(m_mutex);
        if (Clock::now() < when - spinning)
            m_cvWake.wait_until(lock, when - spinning, [this] { return m_bStop; });
        if (m_bStop)
            return false;
    }
    while (Clock::now() < when)
        std::this_thread::yield();
    return !StopRequested();
}

bool CDeviceSimulator::StopRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_bStop;
}

// The result of the write does not matter: if the pipe is full, the bytes in it already wake the
// poll.
void CDeviceSimulator::Wake()
{
    if (m_anWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_anWake[1], &byte, 1);
    }
}

// Empties the pipe, so that several wake-ups count as one and the next poll can sleep again.
void CDeviceSimulator::DrainWake()
{
    char buffer[64];
    while (::read(m_anWake[0], buffer, sizeof buffer) > 0) {
    }
}

void CDeviceSimulator::DoHangUp()
{
    m_bHangupPending = false;
    if (m_nMaster < 0)
        return;
    // The delay runs from the actual unplug, not from the command that set it off.
    if (m_bReturnPending) {
        m_bReturnPending = false;
        m_tReturnAt = Clock::now() + std::chrono::milliseconds(m_options.m_nReturnAfterMs);
    }
    // Done before the close: once the master is closed, the system may give the same slave name to
    // another terminal, and the comparison in RemoveLink would no longer prove the link is ours.
    RemoveLink();
    ::close(m_nMaster);
    m_nMaster = -1;
    m_baLine.clear();
    {
        std::lock_guard lock(m_mutex);
        m_bPresent = false;
    }
    m_trace.Note("port unplugged");
}

bool CDeviceSimulator::DoComeBack(QString* error)
{
    // Forgotten before the attempt, so a failed timed return is not tried again and again. The
    // port then waits for ComeBack.
    m_tReturnAt.reset();
    if (m_nMaster >= 0)
        return true;
    QString reason;
    if (!OpenPty(&reason) || !PointLink(&reason)) {
        m_trace.Note("port could not come back: " + reason.toLocal8Bit());
        if (error)
            *error = reason;
        return false;
    }
    // The new port starts with an idle line and does not wait for bytes still being paced on the
    // old one.
    m_tRxFree = Clock::now();
    m_tTxFree = m_tRxFree;
    {
        std::lock_guard lock(m_mutex);
        m_bPresent = true;
    }
    m_trace.Note("port back on " + SlavePath().toLocal8Bit());
    return true;
}

bool CDeviceSimulator::OpenPty(QString* error)
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[256] = {};
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        if (error)
            *error = QStringLiteral("cannot make a pseudo-terminal: %1").arg(QString::fromLocal8Bit(ErrnoText()));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Raw from the start, so nothing is echoed or translated before the
    // program sets the line up itself.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        ::close(slave);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_nMaster = fd;
    // The slave path is read by other threads through SlavePath and needs the lock; m_nMaster is
    // used by the simulator thread, or while that thread is not running.
    std::lock_guard lock(m_mutex);
    m_strSlavePath = QString::fromLocal8Bit(name);
    return true;
}

bool CDeviceSimulator::PointLink(QString* error)
{
    if (m_options.m_strLink.isEmpty())
        return true;
    // A new link beside the old one, then renamed over it, so the path
    // never names nothing while it is replaced.
    const QByteArray link = m_options.m_strLink.toLocal8Bit();
    // The process number keeps simulators in different processes from using the same temporary
    // name.
    const QByteArray temporary = link + ".devsim-" + QByteArray::number(::getpid());
    const QByteArray target = SlavePath().toLocal8Bit();
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), link.constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot make the link %1: %2")
                         .arg(m_options.m_strLink, QString::fromLocal8Bit(ErrnoText()));
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Takes m_mutex through SlavePath, so the caller must not hold it.
void CDeviceSimulator::RemoveLink()
{
    if (m_options.m_strLink.isEmpty())
        return;
    // Only our own link: another simulator may have taken the path over.
    const QByteArray link = m_options.m_strLink.toLocal8Bit();
    char target[256] = {};
    // readlink adds no terminating zero, so the comparison uses the length it returns.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, n) == SlavePath().toLocal8Bit())
        ::unlink(link.constData());
}

QByteArray CDeviceSimulator::Garbage()
{
    // Random bytes that no reader can take for an answer: the first is never
    // "D" (or "d"), and no byte ends the line early.
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray garbage;
    const int nLength = length(m_random);
    // Rejected bytes are drawn again, so the length stays between 3 and 12. A leading line feed is
    // refused too, because a reader that skips it could find a "D" behind it. ProcessCommand adds
    // the CR.
    while (garbage.size() < nLength) {
        const char ch = static_cast<char>(byte(m_random));
        if (ch == '\r' || (garbage.isEmpty() && (ch == 'D' || ch == 'd' || ch == '\n')))
            continue;
        garbage += ch;
    }
    return garbage;
}

// Ten bit times per byte, cut to whole nanoseconds: 38400 baud gives 260416 ns. Zero means the
// line is not paced, and Send then writes an answer without a split in one go.
CDeviceSimulator::Clock::duration CDeviceSimulator::ByteTime() const
{
    if (m_options.m_nBaud <= 0)
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL / m_options.m_nBaud));
}
