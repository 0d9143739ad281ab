/*
 * Catches whatever the work throws and hands it to done as a value.
 */
#include "device/LinkJob.h"

#include "link/CommInterface.h"

#include <mutex>

void RunLinkJobNow(CCommInterface& comm, LINKJOB job)
{
    std::exception_ptr failure;
    try {
        std::scoped_lock lock(comm.m_mutex);
        job.work(comm);
    } catch (...) {
        failure = std::current_exception();
    }
    // The lock ended with the try block, so done runs without it.
    if (job.done)
        job.done(failure);
}
