#pragma once

#include <exception>
#include <functional>

class CCommInterface;
class QObject;

// A sequence of device commands that a window part hands to the status
// thread, which runs it between two polls, instead of running it on the
// window's own thread (where a poll of a silent device would hold it up).
// A command sequence: runs with the link's mutex held; throws on failure.
using LinkWork = std::function<void(CCommInterface& comm)>;

struct LINKJOB
{
    LinkWork work;
    // Runs afterwards on the requester's thread with the failure (null on
    // success). Not run when the requester is gone by then.
    std::function<void(std::exception_ptr failure)> done;
};

// How a window part has its jobs run (CDeviceSession::Runner); its owner
// sets it. Unset, the part has no device.
using LinkJobRunner = std::function<void(QObject* requester, LINKJOB job)>;

// Runs job on the calling thread: work under the link's mutex, then done.
// For a caller that owns the link and has no worker (a tool, a test).
void RunLinkJobNow(CCommInterface& comm, LINKJOB job);
