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

    // Sends one command and returns its answer line. Whatever was received
    // before the command (a late answer to an earlier one) is dropped first,
    // so an answer always belongs to the command just sent.
    QString Transact(const QString& command);
    void SelectGroup(int group);
    void SelectItem(int item);
    QString ReadItem(int item);
    QString WriteItem(int item, const QString& value);
    // Sends a read command of the selected item ("D\r", "DZ\r", "DX%d\r",
    // ...) and returns the answer without its leading "D"; an answer that
    // does not begin with "D" is not a value and fails as ReadItem does.
    QString ReadSelected(const QString& command);

    // One attempt to put the device back into normal operation (operating
    // mode 0) after a sequence that switched it to the setting or adjustment
    // mode failed. After an unanswered command it first lets a late answer
    // pass. Its own failure is swallowed: the caller reports the first one.
    void RestoreNormalMode() noexcept;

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
    [[noreturn]] void Fail(const char* key);

    std::atomic<unsigned long> m_nCommandCount{0};
    // The last command went unanswered (its answer may still come).
    bool m_bLastUnanswered = false;
};
