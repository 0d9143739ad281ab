/*
 * Runs a link job through the runner its owner set, or at once on the caller's thread.
 */
#include "device/LinkJob.h"

#include "link/CommInterface.h"

#include <mutex>

void RunLinkJobNow(CCommInterface& comm, LINKJOB job)
{
    std::exception_ptr failure;
    try {
        // The lock ends with this block, before done is called.
        std::scoped_lock lock(comm.m_mutex);
        job.work(comm);
    } catch (...) {
        failure = std::current_exception();
    }
    if (job.done)
        job.done(failure);
}

void RunLinkJob(const LinkJobRunner& runner, CCommInterface& comm, QObject* requester, LINKJOB job)
{
    if (runner)
        runner(requester, std::move(job));
    else
        RunLinkJobNow(comm, std::move(job));
}
