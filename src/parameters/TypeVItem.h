#pragma once

class CParTypeV;

// Members of a set that a row names: what storing a value changes besides
// it (index, value, whether the caller asked for a check), the limits of a
// row's value (index, minimum, maximum), and a value as the device holds it.
// A type built on type V names its own members through them.
using TypeVStoreHook = void (CParTypeV::*)(int index, int value, bool check);
using TypeVLimits = void (CParTypeV::*)(int index, int* minimum, int* maximum) const;
using TypeVToDevice = int (CParTypeV::*)(int value) const;
// The member behind a row's place.
using TypeVField = int* (*)(CParTypeV& set, int index, int inner);

// One row of the type V item table: a run of item numbers (one, one per
// channel, one per table, or one per table point) that share the member
// they show, their text form, their limits, how they travel to the device,
// their list or unit, and the few special rules a row has. CParTypeV
// resolves an item number to its row and the channel, table or point it
// names, and does everything else from the row.
struct CTypeVItem
{
    // How the value shows as text and is parsed back.
    enum class EForm {
        Integer,      // plain decimal number
        InputScaled,  // input decimals, stored in ten-thousandths
        OutputScaled, // output decimals, stored in ten-thousandths
        Fixed3,       // three decimals (adjustment, in thousandths of a percent)
        Fixed2,       // two decimals (table point, in hundredths of a percent)
        PointScaled,  // as InputScaled; the lists show as many decimals as the decimal point item holds
        UserUnit,     // the user unit text
        LiveInput,    // live input value and percent
        LivePoint,    // the same, the value shown with the decimal point item's decimals
        Sensor,       // a live reading of the sensor (pReading, nDecimals): none while it is broken
        LiveOutput,   // live output value and percent of a channel
        Status,       // status word text
        Error,        // error word text of a channel
        Model,        // the device's model text
        Version,      // the device's software version text
    };
    // Which range a checked value must lie in.
    enum class ELimit {
        None,
        Fixed,      // nMin to nMax
        InputLow,   // input type's minimum to the 100 % end less the minimum span
        InputHigh,  // the 0 % end plus the minimum span to the input type's maximum
        OutputLow,  // the same for an output channel
        OutputHigh, //
        AdjustZero, // the zero limits of the input adjustment
        AdjustSpan, // the span limits of the input adjustment
        Own,        // the type's own rule (pLimits)
    };
    // When the range is checked.
    enum class ECheck {
        WhenAsked,        // when the caller asks for a check
        Always,           // whatever the caller asks
        WhenAskedNonZero, // when asked and the value is not 0 (0 switches it off)
    };
    // The row's shape on the wire, in the group of its section.
    enum class EWire {
        None,     // not written or read on its own
        Line,     // one value as its text (WriteItem, ReadItem)
        TypeLine, // a type code as a line; written alone in adjustment mode
        Pair,     // "D<first> <second>", this row being one half
        One,      // "D<value>" of its own device item
        UserUnit, // the user unit's device bytes
        // Carried only by their section as a whole, never on their own:
        Display,      // a display setting as a line, in device item order
        DisplayLevel, // the brightness, one above the value on the device
        Table,        // a table's enable; the next device item holds its points
    };
    // What decides the edit kind besides the catalogue.
    enum class EEdit {
        Catalog,        // the catalogue's kind
        Display,        // never edited
        UserUnit,       // edited only while the unit is the user unit
        AfterDisplayUp, // shown only while the upper display part is not 16
        TableSize,      // edited only while its table is enabled
        TablePoint,     // edited only while its table is enabled and holds the point
        WhileItemIs,    // edited only while item nEditItem holds nEditValue
        UnlessItemIs,   // edited only while item nEditItem does not hold nEditValue
    };

    static constexpr int kNoChannel = -1;
    static constexpr int kInputUnit = -1;
    static constexpr int kOutputUnit = -2;

    // Item numbers: nFirst + nStride * index + nInnerStride * inner, for
    // index below nCount and inner below nInnerCount. The index handed to
    // the row's functions is nBase + index.
    int nFirst;
    int nCount = 1;
    int nStride = 1;
    int nInnerCount = 1;
    int nInnerStride = 1;
    int nBase = 0;

    // The member behind the row (null for a row without a stored number).
    TypeVField pField = nullptr;
    EForm eForm = EForm::Integer;

    ELimit eLimit = ELimit::None;
    ECheck eCheck = ECheck::WhenAsked;
    int nMin = 0;
    int nMax = 0;
    // Message thrown instead of the plain over-range text, if any.
    const char* pszOverRangeKey = nullptr;
    // The rule of ELimit::Own.
    TypeVLimits pLimits = nullptr;
    // Called with the index and the new value before it is stored.
    TypeVStoreHook pOnStore = nullptr;

    EWire eWire = EWire::None;
    // Device item: nDeviceItem + nDeviceStride * index.
    int nDeviceItem = 0;
    int nDeviceStride = 0;
    // Pair rows: which half (0 or 1); One and Pair reads: where the numbers
    // start in the answer (1 = just after the "D").
    int nPairHalf = 0;
    int nReadPosition = 1;
    // The device holds the value times this, or as pToDevice makes it
    // (written only; a read takes the device's number as it is).
    int nWireScale = 1;
    TypeVToDevice pToDevice = nullptr;
    // Pair rows: a read of either half stores both.
    bool bWholePair = false;

    // A list row's entries: group, list name and last entry.
    const char* pszListGroup = nullptr;
    const char* pszList = nullptr;
    int nListLast = 0;
    // The list entry each value shows, where it is not the value itself.
    const int* pnListEntries = nullptr;
    // Unit shown after the value: 0 none, kInputUnit, kOutputUnit or an
    // entry of the "UNIT" list. bSigned shows a "+" before a positive value.
    int nUnit = 0;
    bool bSigned = false;
    // The value's text is rounded to two decimals (printf) where the lists
    // show it, cut where it is the row's string.
    bool bRoundedText = false;
    // Bits of status word 0 under which the unit is left off.
    int nUnitHiddenBits = 0;

    // Sensor rows: the reading, the live mark that says it was read, and
    // its decimals.
    const int* (*pReading)(const CParTypeV& set) = nullptr;
    unsigned nLiveMark = 0;
    int nDecimals = 0;

    EEdit eEdit = EEdit::Catalog;
    int nEditItem = 0;
    int nEditValue = 0;
    // The row is edited only while channel (index - nChannelShift) is
    // enabled; kNoChannel for none. A row whose channel would be below 0
    // has none.
    int nChannelShift = kNoChannel;
    // Caption pattern key with the point number, instead of the catalogue's.
    const char* pszCaptionKey = nullptr;

    // Whether the row has a device command of its own (a single-row write
    // or read carries it), rather than travelling only with its section.
    bool TravelsAlone() const
    {
        return eWire == EWire::Line || eWire == EWire::TypeLine || eWire == EWire::Pair || eWire == EWire::One ||
               eWire == EWire::UserUnit;
    }
};

// Where an item number lies in the table.
struct CTypeVPlace
{
    const CTypeVItem* pRow = nullptr;
    int nIndex = 0;
    int nInner = 0;

    explicit operator bool() const { return pRow != nullptr; }
};
