#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "devsim/DeviceDefaults.h"

// One value written to the operating-mode register and when (ms since the
// device was switched on).
class CModeChange
{
public:
    qint64 m_nTimeMs = 0;
    int m_nMode = 0;
};

// The state of one simulated transmitter and its answer to each command
// line. Not thread-safe: the simulator serialises every call.
//
// Every register is a (group, item) pair holding text in device encoding
// (ISO-8859-1 bytes). Registers that the device computes (operating mode,
// status and error words, identity, live measurements) are answered from the
// device's state; all others answer what was last written, or the type's
// default, or "0" when the device never had one.
class CDeviceModel
{
public:
    CDeviceModel(char chType, bool bLocked);

    char Type() const { return m_chType; }

    // Answers one command line (without its CR). The result is the answer
    // without its CR.
    QByteArray Handle(const QByteArray& command, qint64 nNowMs);

    // What a read of (group, item) answers at nNowMs, as it goes on the wire
    // without the CR ("D 0 1000000").
    QByteArray ReadAnswer(int nGroup, int nItem, qint64 nNowMs) const;

    // The identity answered for the request "2" on group 5 item 0.
    void SetIdentity(const QByteArray& identity) { m_baIdentity = identity; }
    QByteArray Identity() const { return m_baIdentity; }
    QByteArray DeviceModelText() const { return m_baModelText; }
    // The model text answered for the request "0" on group 5 item 0.
    void SetModelText(const QByteArray& text) { m_baModelText = text; }

    int OperatingMode() const { return m_nMode; }
    int StatusWord() const;
    int ErrorWord() const { return m_nErrorWord; }
    void SetStatusBits(int nBits) { m_nStatusBits = nBits; }
    void SetErrorWord(int nWord) { m_nErrorWord = nWord; }
    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool bLocked) { m_bLocked = bLocked; }

    // Raw stored value (written or default); empty when the device holds
    // nothing for the register. Temperatures of types T and R are held in
    // degrees Celsius here, whatever unit the device shows them in.
    QByteArray Value(int nGroup, int nItem) const;
    void SetValue(int nGroup, int nItem, const QByteArray& value);

    // Linearization tables by the group and device item that carry their
    // enable (45 in group 1 for table 0, 95 in groups 1 to 4 for tables 1 to
    // 4). Points out of range and unknown tables read as 0.
    int TableEnable(int nGroup, int nItem) const;
    int TableSize(int nGroup, int nItem) const;
    int TableX(int nGroup, int nItem, int nPoint) const;
    int TableY(int nGroup, int nItem, int nPoint) const;
    void SetTable(int nGroup, int nItem, int nSize, const std::vector<int>& x, const std::vector<int>& y);

    std::vector<CModeChange> ModeHistory() const { return m_vecModeHistory; }

    // Holds the simulated input at a percentage (ten-thousandths) instead of
    // letting it move; std::nullopt lets it move again.
    void HoldInput(std::optional<int> nPercent) { m_nHeldInput = nPercent; }
    // How far the device's own reading is off (ten-thousandths of a percent
    // of span) before its input zero and span adjustment.
    void SetInputError(int nError) { m_nInputError = nError; }
    // Reads of the register answer "D" with no value (a reading the device
    // cannot give now); off again with bOn false.
    void SetEmptyAnswer(int nGroup, int nItem, bool bOn);
    // Input signal percentage (ten-thousandths) at nNowMs: what a
    // calibrator applies.
    int InputPercent(qint64 nNowMs) const;
    // What the device makes of it: the signal with the device's own error,
    // then its input zero and span adjustment. Its live input and its
    // outputs follow this reading.
    int ReadingPercent(qint64 nNowMs) const;
    // Output percentage (ten-thousandths) of channel 0..3 at nNowMs.
    int OutputPercent(int nChannel, qint64 nNowMs) const;

    int CurrentGroup() const { return m_nGroup; }
    int CurrentItem() const { return m_nItem; }

private:
    class CTable
    {
    public:
        int m_nSize = kDefaultTableSize;
        std::array<int, kTablePoints> m_anX{};
        std::array<int, kTablePoints> m_anY{};
    };

    using Key = std::pair<int, int>;

    QByteArray Write(const QByteArray& text, qint64 nNowMs);
    QByteArray TableCommand(int nTable, const QByteArray& text);
    std::optional<QByteArray> LiveValue(int nGroup, int nItem, qint64 nNowMs) const;
    bool IsTypeMOrS() const { return m_chType == 'M' || m_chType == 'S'; }
    bool IsTemperatureType() const { return m_chType == 'T' || m_chType == 'R'; }
    int TemperatureUnit() const;
    QByteArray ToShownUnit(const QByteArray& celsius) const;
    qint64 InputValue(qint64 nNowMs) const;
    qint64 OutputValue(int nChannel, qint64 nNowMs) const;
    qint64 ColdJunctionCelsius(qint64 nNowMs) const;
    qint64 InputCelsius(qint64 nNowMs) const;

    // Table number 0..4 of a table enable register, or -1.
    static int TableOfEnable(int nGroup, int nItem);
    // Table number 0..4 of a table data register (the item after the enable), or -1.
    static int TableOfData(int nGroup, int nItem);

    char m_chType;
    bool m_bLocked;
    QByteArray m_baIdentity;
    QByteArray m_baModelText;
    int m_nGroup = 0;
    int m_nItem = 0;
    int m_nMode = 0;
    int m_nStatusBits = 0;
    int m_nErrorWord = 0;
    std::optional<int> m_nHeldInput;
    int m_nInputError = 0;
    std::set<std::pair<int, int>> m_setEmptyAnswers;
    std::map<Key, QByteArray> m_mapValues;
    std::array<CTable, 5> m_aTables;
    std::array<CTable, 5> m_aPendingTables;
    std::vector<CModeChange> m_vecModeHistory;
};

// Integers of a blank-separated value ("0 1000000"); fewer than asked for
// when the text does not hold them.
std::vector<qint64> ParseIntegers(const QByteArray& text, int nCount);

// Degrees Celsius x 10000 in the unit 0 degC, 1 degF, 2 K (x 10000), half
// away from zero.
qint64 CelsiusToUnit(qint64 nCelsius, int nUnit);
