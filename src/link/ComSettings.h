#pragma once

#include <QString>

// Link settings: the port to open (stored in the profile section
// "ComSettings") and the line parameters, which are always 38400 bit/s,
// 8 data bits, no parity, one stop bit; and whether the reads of the link
// take every point of a table ("Settings" ReadWholeTables, off by default).
class CComSettings
{
public:
    void Load();

    // Line values through the fixed tables; an index outside a table gives
    // the table's fallback.
    static int BaudRateOf(int index);
    static int DataBitsOf(int index);
    static int StopBitsOf(int index);

    QString m_strCOMPortName;
    QString m_strCOMPortDisplayName;
    int m_nBaudRateIndex = 5;
    int m_nDataBitsIndex = 1;
    int m_nParity = 0;
    int m_nStopBitsIndex = 0;
    // A table's points beyond its count are no setting of the device; reads
    // leave them out unless this is set (a backup that keeps even those).
    bool m_bReadWholeTables = false;
};
