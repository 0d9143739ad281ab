#include "link/CommInterface.h"

#include "language/ResourceDatabase.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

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
    throw CPrivateException(LangMessage(QString::fromLatin1(key)));
}

CCommInterface::~CCommInterface()
{
    Close();
}

QString CCommInterface::Transact(const QString& command)
{
    try {
        m_serial.ResetReadTimeout();
    } catch (...) {
        m_nCurrentGroup = -1;
        throw;
    }
    ++m_nCommandCount;
    m_serial.DiscardInput();
    m_serial.Write(ToDeviceBytes(command));
    try {
        QString answer = m_serial.ReadLine();
        m_bLastUnanswered = false;
        return answer;
    } catch (...) {
        m_bLastUnanswered = true;
        Fail("IDS_MSG_GICOMMAND_NOT_RESPONDING");
    }
}

void CCommInterface::SelectGroup(int group)
{
    if (group == m_nCurrentGroup)
        return;
    const QString answer = Transact(TwoDigits(QLatin1Char('G'), group));
    if (!answer.startsWith(QLatin1String("Denter item")))
        Fail("IDS_MSG_INVALID_G_RESPONSE");
    m_nCurrentGroup = group;
}

void CCommInterface::SelectItem(int item)
{
    const QString answer = Transact(TwoDigits(QLatin1Char('I'), item));
    if (!answer.startsWith(QLatin1Char('D')))
        Fail("IDS_MSG_INVALID_I_RESPONSE");
}

QString CCommInterface::ReadItem(int item)
{
    SelectItem(item);
    return ReadSelected(QStringLiteral("D\r"));
}

QString CCommInterface::ReadSelected(const QString& command)
{
    const QString answer = Transact(command);
    if (!answer.startsWith(QLatin1Char('D')))
        Fail("IDS_MSG_INVALID_D_RESPONSE");
    return answer.mid(1);
}

void CCommInterface::RestoreNormalMode() noexcept
{
    try {
        // A late answer would otherwise be taken for the group selection's.
        if (m_bLastUnanswered)
            m_serial.WaitForQuietLine(m_serial.m_nReadTimeout, 3 * m_serial.m_nReadTimeout);
        SelectGroup(0);
        WriteItem(0, QStringLiteral("0"));
    } catch (...) {
        // Only the first failure of the sequence is reported.
    }
}

QString CCommInterface::WriteItem(int item, const QString& value)
{
    SelectItem(item);
    return Transact(QLatin1Char('D') + value + QLatin1Char('\r')).mid(1);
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
    if (m_bOpen)
        m_serial.Reopen();
}
