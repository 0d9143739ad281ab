/*
 * Wraps the opening, closing and resetting of the link in jobs for the worker's queue, so they run
 * on its thread in posting order. Open and Close share a generation counter, raised on the
 * caller's thread and compared on the worker, by which a close job knows whether it is still
 * wanted.
 */
#include "device/DeviceSession.h"

#include "platform/SerialPort.h"
#include "platform/StopSignals.h"

CDeviceSession::CDeviceSession() = default;

CDeviceSession::~CDeviceSession()
{
    m_worker.Stop();
}

void CDeviceSession::Start()
{
    const CStopSignals::CBlocked blocked;
    m_worker.start(QThread::NormalPriority);
}

void CDeviceSession::Open(const CComSettings& settings, QObject* requester,
                          std::function<void(std::exception_ptr)> done)
{
    // A close still on its way is for the link before this one.
    ++*m_pGeneration;
    m_strPortPath = SerialDevicePath(settings.m_strCOMPortName);
    m_worker.PostJob(requester, {[this, settings](CCommInterface& comm) {
                                     comm.Close();
                                     comm.Connect(settings);
                                     m_worker.NoteLinkOpened();
                                 },
                                 std::move(done)});
}

void CDeviceSession::Close(QObject* requester, std::function<void(std::exception_ptr)> done)
{
    const int generation = ++*m_pGeneration;
    m_worker.PostJob(requester, {[generation, current = m_pGeneration](CCommInterface& comm) {
                                     // If Close raised the counter to 2 and an Open makes it 3
                                     // before this job runs, the port is left to that Open's job,
                                     // which closes it first. Of two closes waiting together, only
                                     // the later one acts.
                                     if (*current == generation)
                                         comm.Close();
                                 },
                                 std::move(done)});
}

void CDeviceSession::PostReturnToNormal(QObject* requester, std::shared_ptr<std::atomic<int>> state,
                                        std::function<void(int state)> done)
{
    m_worker.PostJob(requester, {[state](CCommInterface& comm) {
                                     const bool returned = comm.RestoreNormalMode();
                                     // Once reads are aborted, a failed attempt tells nothing
                                     // about the device, so state keeps the value the caller gave
                                     // it.
                                     if (returned || !CSerialIO::AbortRequested())
                                         *state = returned ? 1 : 0;
                                 },
                                 [state, done = std::move(done)](std::exception_ptr) { done(state->load()); }});
}

LinkJobRunner CDeviceSession::Runner()
{
    return [this](QObject* requester, LINKJOB job) { m_worker.PostJob(requester, std::move(job)); };
}

bool CDeviceSession::RestoreNormalModeAfterStop()
{
    // The link is the worker's until its thread ends; false here means that no attempt was made.
    if (m_worker.isRunning())
        return false;
    return m_comm.RestoreNormalMode();
}
