#include "link/CommInterface.h"

#include "platform/CodePage.h"
#include "platform/KeyedException.h"
#include "platform/WaitTimes.h"

#include <chrono>
#include <thread>

namespace
{

QString TwoDigits(QChar letter, int number)
{
    // "%02d" of printf: at least two digits, a minus sign counts as one.
    QString digits = QString::number(number);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return letter + digits + QLatin1Char('\r');
}
} // namespace

CCommInterface::CCommInterface() = default;

void CCommInterface::Fail(const char* key)
{
    m_nCurrentGroup = -1;
    throw CKeyedException(QString::fromLatin1(key));
}

CCommInterface::~CCommInterface()
{
    Close();
}

QString CCommInterface::Transact(const QString& command)
{
    return TransactOnce(command);
}

QString CCommInterface::TransactOnce(const QString& command)
{
    try {
        m_serial.ResetReadTimeout();
        m_serial.DiscardInput();
        m_serial.Write(ToDeviceBytes(command));
    } catch (...) {
        m_nCurrentGroup = -1;
        throw;
    }
    ++m_nCommandCount;
    try {
        QString answer = m_serial.ReadLine();
        ++m_nAnswerCount;
        m_bLastUnanswered = false;
        return answer;
    } catch (...) {
        m_bLastUnanswered = true;
        Fail("IDS_MSG_GICOMMAND_NOT_RESPONDING");
    }
}

bool CCommInterface::MayRetry() const
{
    // A port that is gone or a read that was cut short will not answer a
    // second time either.
    return !m_serial.PortLost() && !CSerialIO::AbortRequested();
}

void CCommInterface::SendOnceMore(const QString& command, const CException& first, bool sameCommandFirst,
                                  const std::function<void()>& selectAndSend)
{
    // The device may have taken a garbled command for another one, or the
    // answer alone may have been lost. Whatever the second attempt meets,
    // the failure reported is the first (the one being handled now).
    const std::exception_ptr firstFailure = std::current_exception();
    const bool unanswered = m_bLastUnanswered;
    ++m_nRetryCount;
    if (m_onRetry)
        m_onRetry(command, first.GetErrorText());
    const unsigned long before = m_nCommandCount;
    try {
        m_nCurrentGroup = -1;
        selectAndSend();
        m_nRetryCommandCount += m_nCommandCount - before;
        // A busy device answers the first attempt late, and that answer is
        // taken for the second's, which looks the same; the second's own
        // answer then follows and would pass for the next command's. It is
        // let pass. (A second attempt that begins with a selection of its
        // own meets no such answer: the late one fails the selection.)
        if (unanswered && sameCommandFirst)
            m_serial.WaitForQuietLine(CWaitTimes::Current().nLateAnswerQuietMs, m_serial.m_nReadTimeout);
    } catch (const CException&) {
        m_nRetryCommandCount += m_nCommandCount - before;
        m_nCurrentGroup = -1;
        std::rethrow_exception(firstFailure);
    }
}

void CCommInterface::SelectWantedAgain()
{
    if (m_nWantedGroup >= 0)
        SelectGroupOnce(m_nWantedGroup);
    if (m_nWantedItem >= 0)
        SelectItemOnce(m_nWantedItem);
}

void CCommInterface::SelectGroup(int group)
{
    if (group != m_nWantedGroup)
        m_nWantedItem = -1;
    m_nWantedGroup = group;
    if (group == m_nCurrentGroup)
        return;
    try {
        SelectGroupOnce(group);
    } catch (const CException& e) {
        if (!MayRetry())
            throw;
        SendOnceMore(TwoDigits(QLatin1Char('G'), group), e, true, [&] { SelectGroupOnce(group); });
    }
}

void CCommInterface::SelectGroupOnce(int group)
{
    const QString answer = TransactOnce(TwoDigits(QLatin1Char('G'), group));
    if (!answer.startsWith(QLatin1String("Denter item")))
        Fail("IDS_MSG_INVALID_G_RESPONSE");
    m_nCurrentGroup = group;
}

void CCommInterface::SelectItem(int item)
{
    m_nWantedItem = item;
    try {
        SelectItemOnce(item);
    } catch (const CException& e) {
        if (!MayRetry())
            throw;
        SendOnceMore(TwoDigits(QLatin1Char('I'), item), e, m_nWantedGroup < 0, [&] { SelectWantedAgain(); });
    }
}

void CCommInterface::SelectItemOnce(int item)
{
    const QString answer = TransactOnce(TwoDigits(QLatin1Char('I'), item));
    if (!answer.startsWith(QLatin1Char('D')))
        Fail("IDS_MSG_INVALID_I_RESPONSE");
}

QString CCommInterface::SendWithRetry(const QString& command, bool reselect,
                                      const std::function<void(const QString&)>& check)
{
    const auto once = [&] {
        QString answer = TransactOnce(command);
        if (check)
            check(answer);
        return answer;
    };
    const int group = m_nCurrentGroup;
    try {
        return once();
    } catch (const CException& e) {
        if (!MayRetry())
            throw;
        QString answer;
        SendOnceMore(command, e, !reselect || m_nWantedGroup < 0, [&] {
            if (reselect)
                SelectWantedAgain();
            answer = once();
            // Sent again as it was and answered: the device's group is the
            // one it had (a command that went unanswered selected nothing).
            if (!reselect)
                m_nCurrentGroup = group;
        });
        return answer;
    }
}

QString CCommInterface::ReadItem(int item)
{
    SelectItem(item);
    return ReadSelected(QStringLiteral("D\r"));
}

QString CCommInterface::ReadSelected(const QString& command)
{
    const auto isValue = [this](const QString& answer) {
        if (!answer.startsWith(QLatin1Char('D')))
            Fail("IDS_MSG_INVALID_D_RESPONSE");
    };
    return SendWithRetry(command, true, isValue).mid(1);
}

QString CCommInterface::WriteSelected(const QString& command)
{
    ++m_nChangeCount;
    return SendWithRetry(command, true, {});
}

QString CCommInterface::SendTableCommand(const QString& command)
{
    ++m_nChangeCount;
    return SendWithRetry(command, false, {});
}

bool CCommInterface::RestoreNormalMode() noexcept
{
    try {
        // An adapter that dropped off (a loose plug, a hub reset) is often
        // back within a moment: the attempt waits a little for it.
        if (m_serial.PortLost() && !ReopenWithin(CWaitTimes::Current().nPortReturnMs))
            return false;
        // A late answer would otherwise be taken for the group selection's.
        if (m_bLastUnanswered)
            m_serial.WaitForQuietLine(m_serial.m_nReadTimeout, 3 * m_serial.m_nReadTimeout);
        SelectGroup(0);
        WriteItem(0, QStringLiteral("0"));
        return true;
    } catch (...) {
        // Only the first failure of the sequence is reported.
        return false;
    }
}

QString CCommInterface::WriteItem(int item, const QString& value)
{
    SelectItem(item);
    return WriteSelected(QLatin1Char('D') + value + QLatin1Char('\r')).mid(1);
}

bool CCommInterface::ReopenWithin(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        try {
            m_nCurrentGroup = -1;
            m_serial.Reopen();
            return true;
        } catch (const CException&) {
        }
        if (CSerialIO::AbortRequested() || Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(CWaitTimes::Current().nPortRetryMs));
    }
}

void CCommInterface::Connect()
{
    CComSettings settings;
    settings.Load();
    Connect(settings);
}

void CCommInterface::Connect(const CComSettings& settings)
{
    std::scoped_lock lock(m_mutex);
    m_nCurrentGroup = -1;
    m_serial.m_settings = settings;
    m_serial.Open();
    m_bOpen = true;
    ++m_nChangeCount;
}

void CCommInterface::Close()
{
    std::scoped_lock lock(m_mutex);
    m_nCurrentGroup = -1;
    m_serial.Close();
    m_bOpen = false;
}

void CCommInterface::Reopen()
{
    std::scoped_lock lock(m_mutex);
    m_nCurrentGroup = -1;
    ++m_nChangeCount;
    if (m_bOpen)
        m_serial.Reopen();
}
