#pragma once

#include "link/SerialIO.h"

#include <QString>
#include <atomic>
#include <mutex>

// The command channel to the device: one line out, one line back, and the
// G (group), I (item) and D (data) steps built on it. None of the protocol
// operations takes the lock: a caller holds m_mutex for its whole sequence
// of commands, so two sequences never interleave on the wire and the group
// cache stays true.
class CCommInterface
{
public:
    CCommInterface();
    CCommInterface(const CCommInterface&) = delete;
    CCommInterface& operator=(const CCommInterface&) = delete;
    virtual ~CCommInterface();

    QString Transact(const QString& command);
    void SelectGroup(int group);
    void SelectItem(int item);
    QString ReadItem(int item);
    QString WriteItem(int item, const QString& value);

    // Connect opens the port of the profile's settings; Close and Reopen
    // end or renew it. All three take m_mutex, so no running sequence ever
    // sees its handle closed or replaced.
    void Connect();
    // The same with settings chosen by the caller (one run's port).
    void Connect(const CComSettings& settings);
    void Close();
    void Reopen();

    bool IsOpen() const { return m_bOpen; }

    // Number of commands written since construction (for measurements).
    unsigned long CommandCount() const { return m_nCommandCount; }

    CSerialIO m_serial;
    std::recursive_mutex m_mutex;
    std::atomic<bool> m_bOpen{false};
    int m_nCurrentGroup = -1;

private:
    std::atomic<unsigned long> m_nCommandCount{0};
};
