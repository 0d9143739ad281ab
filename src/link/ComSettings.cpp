#include "link/ComSettings.h"

#include "platform/AppProfile.h"

#include <iterator>

namespace
{
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400};
const int kDataBits[] = {7, 8};
const int kStopBits[] = {0, 2};

// Index 6 in the six baud rates gives 1200, and so does -1, which becomes a huge unsigned number.
template <size_t N> int Lookup(const int (&table)[N], int index)
{
    // Taken as unsigned, so a negative index is out of range too.
    return static_cast<unsigned>(index) < N ? table[index] : table[0];
}
} // namespace

void CComSettings::Load()
{
    const QString section = QStringLiteral("ComSettings");
    m_strCOMPortName = AppProfile::GetString(section, QStringLiteral("COMPortName"), QStringLiteral("COM1"));
    m_strCOMPortDisplayName = AppProfile::GetString(section, QStringLiteral("COMPortDisplayName"));
    m_nBaudRateIndex = 5;
    m_nDataBitsIndex = 1;
    m_nParity = 0;
    m_nStopBitsIndex = 0;
    m_bReadWholeTables = AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("ReadWholeTables"), 0) != 0;
}

int CComSettings::BaudRateOf(int index)
{
    return Lookup(kBaudRates, index);
}

int CComSettings::DataBitsOf(int index)
{
    return Lookup(kDataBits, index);
}

int CComSettings::StopBitsOf(int index)
{
    return Lookup(kStopBits, index);
}
