#pragma once

#include "link/SerialIO.h"
#include "platform/Exception.h"

#include <QString>
#include <atomic>
#include <functional>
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
    // so an answer always belongs to the command just sent. Sent once only;
    // the steps below make the second attempts.
    QString Transact(const QString& command);

    // Every step below sends its command once more when it got no answer
    // (or, where the answer is checked, a wrong one): input dropped first,
    // and for a selection, a value's write or a read the group and item
    // selected again. Sending a command twice leaves the device as once:
    // each selects, reads or sets a value, a table point or a mode. Should
    // the second attempt fail as well, the first failure is reported; a lost
    // port or an aborted read fails at once. Since every failure of a second
    // attempt ends it, a device that stops answering is given up after two
    // unanswered commands.
    void SelectGroup(int group);
    void SelectItem(int item);
    QString ReadItem(int item);
    // SelectItem, then WriteSelected of "D" + value + CR.
    QString WriteItem(int item, const QString& value);
    // Sends a read command of the selected item ("D\r", "DZ\r", "DX%d\r",
    // ...) and returns the answer without its leading "D"; an answer that
    // does not begin with "D" is not a value and fails as ReadItem does.
    QString ReadSelected(const QString& command);
    // Sends a write to the selected item (a value, a pair, a text, a mode,
    // or a request for an identity text) and returns the whole answer line,
    // which is not examined.
    QString WriteSelected(const QString& command);
    // Sends a command of the selected linearization table ("DZ%d", "DX%dD%d",
    // "DY%dD%d", "DW", "DR") and returns the whole answer line, which is not
    // examined. Its second attempt selects nothing again: a table is sent
    // point by point into the device's buffer, which a new selection might
    // start afresh, and a command without an answer changed no selection.
    QString SendTableCommand(const QString& command);

    // Commands sent once more, and the commands those second attempts took
    // (selections included), since construction.
    unsigned long RetryCount() const { return m_nRetryCount; }
    // Answers (lines ended by a carriage return) received since
    // construction, whatever they held; readable from any thread while a
    // sequence runs, so a window can tell a slow device from a silent one.
    unsigned long AnswerCount() const { return m_nAnswerCount; }
    unsigned long RetryCommandCount() const { return m_nRetryCommandCount; }
    // Grows with every command that may change what the device holds (a
    // write of a value, a mode, a table command or a request) and with every
    // connect and reopen; readable from any thread. What only such a change
    // alters (the model text, the channel enables) is known to be as last
    // read while it stays the same.
    unsigned long ChangeCount() const { return m_nChangeCount; }
    // Told of each second attempt (the command and its first failure), on
    // the thread of the sequence; for traces. Set before use.
    std::function<void(const QString& command, const QString& failure)> m_onRetry;

    // One attempt to put the device back into normal operation (operating
    // mode 0) after a sequence that switched it to the setting or adjustment
    // mode failed. A port that was lost is opened again first (for up to
    // three seconds, CWaitTimes); after an unanswered command a late answer
    // is let pass. Its selection and write are sent once more as any are.
    // Its own failure is swallowed: the caller reports the first one. True
    // when the device answered the write of mode 0.
    bool RestoreNormalMode() noexcept;

    // Connect opens the port of the profile's settings; Close and Reopen
    // end or renew it. All three take m_mutex, so no running sequence ever
    // sees its handle closed or replaced.
    void Connect();
    // The same with settings chosen by the caller (one run's port).
    void Connect(const CComSettings& settings);
    void Close();
    void Reopen();

    bool IsOpen() const { return m_bOpen; }
    // Whether reads take every point of a table, or only those in use (the
    // settings of the last Connect).
    bool ReadsWholeTables() const { return m_serial.m_settings.m_bReadWholeTables; }

    CSerialIO m_serial;
    std::recursive_mutex m_mutex;
    std::atomic<bool> m_bOpen{false};
    int m_nCurrentGroup = -1;

private:
    [[noreturn]] void Fail(const char* key);
    QString TransactOnce(const QString& command);
    void SelectGroupOnce(int group);
    void SelectItemOnce(int item);
    // Whether the failure just met may be met by a second attempt.
    bool MayRetry() const;
    // Sends command; on a failure that a second attempt may meet, sends it
    // once more (the group and item selected again first when reselect is
    // set). check examines the answer and throws when it is wrong.
    QString SendWithRetry(const QString& command, bool reselect, const std::function<void(const QString&)>& check);
    // The group and item the caller selected last, selected again.
    void SelectWantedAgain();
    // The second attempt of command, called while first (its first
    // failure) is being handled: selectAndSend selects again and sends it;
    // should that fail too, first is thrown again. sameCommandFirst: the
    // second attempt begins with command itself, not with a selection.
    void SendOnceMore(const QString& command, const CException& first, bool sameCommandFirst,
                      const std::function<void()>& selectAndSend);
    // Opens the lost port again, trying for up to milliseconds.
    bool ReopenWithin(int milliseconds);

    // Commands written since construction: what second attempts cost.
    std::atomic<unsigned long> m_nCommandCount{0};
    std::atomic<unsigned long> m_nAnswerCount{0};
    std::atomic<unsigned long> m_nRetryCount{0};
    std::atomic<unsigned long> m_nRetryCommandCount{0};
    std::atomic<unsigned long> m_nChangeCount{0};
    // What the caller selected last: a second attempt selects it again.
    // -1: none.
    int m_nWantedGroup = -1;
    int m_nWantedItem = -1;
    // The last command went unanswered (its answer may still come).
    bool m_bLastUnanswered = false;
};
