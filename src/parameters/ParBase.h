#pragma once

#include "parameters/Catalogue.h"
#include "parameters/ParEdit.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CCommInterface;
class CProfileFile;
class CTransferProgress;

// A live reading as a number, for what computes with it (the meters, the
// trend, a recording) rather than shows it: made from the integers a poll
// stored, never read back from the texts the lists show. Numbers are kept
// as the set keeps all of its values: in ten-thousandths of the unit (of a
// percent), written with the reading's decimals.
struct LIVEREADING
{
    bool bRead = false;    // a read of this connection gave it, and it is a measurement
    int nValue = 0;        // ten-thousandths of strUnit
    int nDecimals = 0;     // the decimals the device gives it with
    bool bPercent = false; // the reading also has a percentage
    int nPercent = 0;      // ten-thousandths of a percent, written with two decimals
    QString strUnit;       // the value's unit as the lists show it; empty for none

    double Value() const { return nValue / 10000.0; }
    double Percent() const { return nPercent / 10000.0; }
    // The number with its decimals and a point, without the unit
    // ("12.000"), and the percentage with its two ("50.00").
    QString ValueText() const;
    QString PercentText() const;
};

// Opens the linearization table dialog on a copy of a table's points (X and
// Y as reals, in ten-thousandths of percent). Returns true when the user
// ended it with OK; the points then hold the new table.
class ITableEditor
{
public:
    virtual ~ITableEditor();
    virtual bool EditTable(int table, std::vector<double>& x, std::vector<double>& y) = 0;
};

// The abstract parameter set: every setting, live value and status text of
// one device, addressed by item number, walked section by section through
// the type's constant catalogue. Sets are values: copied with Clone, never
// shared between threads.
class CParBase
{
public:
    CParBase(const PARITEM* catalogue, const QString& model);
    virtual ~CParBase();

    virtual std::unique_ptr<CParBase> Clone() const = 0;
    virtual int GetItemCount(int section) const = 0;
    virtual QString GetItemCaption(int item) const = 0;
    virtual QString GetItemText(int item) const;
    virtual QString FormatItemValue(int item, int value, bool withUnit) const;
    virtual QString GetItemString(int item) const = 0;
    virtual int GetItemValue(int item) const = 0;
    virtual void ApplyEdit(int item, const CParEdit* edit) = 0;
    virtual void SetItemValue(int item, int value, bool check) = 0;
    virtual void SetItemString(int item, const QString& text, bool check) = 0;
    virtual int GetItemId(int section, int index) const = 0;
    virtual int GetEditKind(int item) const = 0;
    virtual void BeginEdit(int item, CParEdit* edit, QChar first) = 0;
    virtual QString GetAdjustUnitText(int channel) const = 0;
    virtual QString GetInputUnitText() const = 0;
    virtual QString GetPercentUnitText() const = 0;
    virtual QString GetOutputUnitText(int channel) const = 0;
    virtual void DownloadItem(CCommInterface& comm, int item, bool single) = 0;
    virtual void UploadItem(CCommInterface& comm, int item) = 0;
    virtual void Download(CCommInterface& comm, int selection) = 0;
    virtual void Upload(CCommInterface& comm, int selection) = 0;
    virtual void UploadOutputMonitor(CCommInterface& comm, int channel) = 0;
    virtual int GetProgress() const = 0;
    virtual void ResetProgress() = 0;
    virtual void SetProgressTotal(int selection) = 0;
    virtual QString GetSectionButtonText(int section, int flag) const = 0;
    virtual void OnSectionButton(ITableEditor* parent, int section, int flag) = 0;
    virtual bool HasSectionButton(int section, int flag) const;
    virtual void SaveFile(const QString& path) const;
    virtual void LoadFile(const QString& path);
    virtual int GetStatusWord(int index) const;
    virtual int GetErrorWord(int index) const;
    virtual void GetAdjustLimits(int channel, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const = 0;
    virtual void CheckTestOutput(int value, int channel) const = 0;
    virtual int GetInputDecimals(int index) const;
    virtual int GetOutputDecimals() const;
    // The live row item as a number (its unit even when it was not read); a
    // row that is no number (a status, an error text) is never read.
    virtual LIVEREADING GetLiveReading(int item) const;
    // Each live reading of a poll by its kind: the input, output k (none for
    // a channel the type has not), the cold-junction temperature and the
    // thermocouple voltage (type T), the sensor resistance (type R).
    LIVEREADING InputReading() const { return GetLiveReading(kLiveInputItem); }
    LIVEREADING OutputReading(int channel) const;
    LIVEREADING ColdJunctionReading() const { return GetLiveReading(kColdJunctionItem); }
    LIVEREADING TcVoltageReading() const { return GetLiveReading(kTcVoltageItem); }
    LIVEREADING RtdResistanceReading() const { return GetLiveReading(kRtdResistanceItem); }

    // How a value read from a parameter file is stored: normally exactly as
    // if typed (SetItemString with the check flag).
    virtual void LoadItemString(int item, const QString& text);

    // Whether the whole-set transfers read the row from the device and write
    // it back. Some types list, edit, save and load settings for which their
    // device has no command: a download leaves them as the device holds
    // them, and no reading gives them.
    virtual bool IsTransferred(int item) const;
    // Whether the set holds a value for the row: a set that mirrors a device
    // holds only what a reading of the device gave, a file's set every row.
    bool HoldsValue(int item) const { return !m_bDeviceSide || (IsTransferred(item) && IsRowInUse(item)); }
    // Whether the row is one of the settings in use: a table's points
    // beyond its count are not (a reading of the device leaves them out),
    // unless the set was read with every point of its tables.
    virtual bool IsRowInUse(int item) const;
    // The row's value as the lists show it (with its unit), empty for a row
    // the set holds no value for; for a live row the type's reads never
    // give, a device's set says so.
    QString ShownValue(int item) const;
    // Whether the live reads of the type give the row at all (types M and S
    // read no error word).
    virtual bool IsLiveRowRead(int item) const;
    // The walked setting rows (no headings) the transfers leave out, in walk
    // order.
    std::vector<int> UntransferredRows() const;

    // Catalogue searches over m_pCatalogue.
    int FindCatalogIndex(int item) const;
    int CountSectionItems(int section) const;
    int GetSectionItem(int section, int index) const;
    int GetCatalogKind(int item) const;
    QString GetCatalogCaption(int item) const;

    // Visits every row of the section walk: sections 0, 1, ... up to the
    // first section without rows.
    void WalkRows(const std::function<void(int item)>& visit) const;
    int CountWalkedRows() const;

    // Writes the parameter file every concrete type saves (the rows of the
    // walk and the model code), whole and atomically. Unlike SaveFile it
    // reports a failure: false with the system's reason in *error.
    bool WriteParameterFile(const QString& path, QString* error) const;

    // Reads [SETTING] P<item> of file and stores it like a typed value; a
    // missing key throws "IDS_MSG_LOAD_PAR_DIF_MODEL".
    void LoadItem(const CProfileFile& file, int item);
    // Throws "IDS_MSG_LOAD_PAR_DIF_MODEL" unless [HEAD] MODEL equals the set's
    // model code exactly.
    void CheckFileModel(const CProfileFile& file) const;

    // Where a transfer reports its progress besides the set's own counter.
    // A copy starts without one.
    void SetProgressSink(CTransferProgress* sink) { m_pProgressSink = sink; }

    // Bits of status word 0: the outputs are held fixed (loop test), the
    // settings are locked.
    static constexpr int kStatusOutputFixed = 1 << 2;
    static constexpr int kStatusLocked = 1 << 3;

    // Live values are shown only once a read of the device has given them:
    // each read marks what it gave, and a set made new or told to forget
    // marks nothing. A copy keeps the marks.
    enum ELiveValue : unsigned {
        kLiveInput = 1u << 0,      // input value and percent
        kLiveInputRange = 1u << 1, // the input scale pair as the device holds it
        kLiveStatus = 1u << 2,     // status word 0
        kLiveError = 1u << 3,      // error word 0
        kLiveEnables = 1u << 4,    // the channel enables (type V)
        kLiveCjm = 1u << 5,        // measured cold-junction temperature
        kLiveTcVoltage = 1u << 6,  // thermocouple voltage
        kLiveRtd = 1u << 7,        // measured sensor resistance
    };
    // Output k's value and percent, and its type and scale pair.
    static constexpr unsigned LiveOutput(int k) { return 1u << (16 + k); }
    static constexpr unsigned LiveOutputRange(int k) { return 1u << (20 + k); }
    // Item numbers every type lays out as type V does, by name for the
    // code outside the sets. Channel k (0 to 3) of the settings: its enable,
    // the output type and the two ends of its range, and its fine
    // adjustment; of the input: type, scale ends, user unit, adjustment.
    static constexpr int ChannelEnableItem(int k) { return k; }
    static constexpr int kInputTypeItem = 50;
    static constexpr int kInputScaleLowItem = 51;
    static constexpr int kInputScaleHighItem = 52;
    static constexpr int kDecimalPointItem = 55;
    static constexpr int kUserUnitItem = 57;
    static constexpr int kOutputItemStride = 50;
    static constexpr int OutputTypeItem(int k) { return 1050 + kOutputItemStride * k; }
    static constexpr int OutputRangeLowItem(int k) { return OutputTypeItem(k) + 1; }
    static constexpr int OutputRangeHighItem(int k) { return OutputTypeItem(k) + 2; }
    static constexpr int kInputZeroItem = 10000;
    static constexpr int kInputSpanItem = 10001;
    static constexpr int OutputZeroItem(int k) { return 10002 + 2 * k; }
    static constexpr int OutputSpanItem(int k) { return 10003 + 2 * k; }
    // The rows that show what the device reads live and who it is: the
    // input, output k, the status word, the error text of channel k, the
    // model and the software version. Every live row lies from
    // kLiveInputItem up, every section heading from kFirstHeadingItem up.
    static constexpr int kLiveInputItem = 60000;
    static constexpr int OutputValueItem(int k) { return 60001 + k; }
    static constexpr int kStatusItem = 61000;
    static constexpr int ErrorItem(int k) { return 61001 + k; }
    static constexpr int kModelItem = 61005;
    static constexpr int kVersionItem = 61006;
    // Live rows of the temperature types: the measured sensor resistance
    // (type R), the cold-junction temperature and the thermocouple voltage
    // (type T).
    static constexpr int kRtdResistanceItem = 60005;
    static constexpr int kColdJunctionItem = 60006;
    static constexpr int kTcVoltageItem = 60007;
    static constexpr int kFirstHeadingItem = 65000;
    bool HasLive(unsigned values) const { return (m_nLiveRead & values) == values; }
    void MarkLive(unsigned values) { m_nLiveRead |= values; }
    void ForgetLiveValues();
    // The live values marked as read, and a way to keep only some of them
    // (those one poll read, for a row that holds nothing older).
    unsigned LiveMarks() const { return m_nLiveRead; }
    void KeepLiveOnly(unsigned values) { m_nLiveRead &= values; }

    // The live selections a status poll reads: 20 the input and status,
    // 21 + k the live output of channel k, for k below LiveOutputCount().
    static constexpr int kLiveInputSection = 20;
    // The selection by channel bits (0x100 channel 1 to 0x800 channel 4)
    // that names every channel: the whole set but its live reads.
    static constexpr int kAllChannels = 0x0F00;
    static constexpr int kLiveOutputSection = 21;
    // What a status poll already knows when it reads the live selections:
    // the identity answer it began with (the same request as the software
    // version text's), and whether the model text and the channel enables
    // are still those the set holds (nothing wrote, reconnected or answered
    // as another device since they were read). Unset, everything is read.
    struct POLLKNOWN
    {
        bool bSteady = false;
        QString strIdentityAnswer;
    };
    POLLKNOWN m_pollKnown;
    virtual int LiveOutputCount() const;
    // Whether output k's live value is to be shown (read, and on where the
    // type has channel enables).
    virtual bool IsOutputShown(int channel) const;
    // The two items of the input range as the input meter draws it.
    virtual void GetInputRangeItems(int* low, int* high) const;
    // Whether the live reads give the input range (otherwise only an upload
    // of the settings does).
    virtual bool HasLiveInputRange() const;

    // Title of a setting section as tabs, compare lists and reports name it.
    virtual QString GetSectionTitle(int section) const;
    // Number of setting sections (0 up to the first without rows).
    int CountSettingSections() const;

    int m_nType = 0;
    int m_anStatus[4] = {0, 0, 0, 0};
    int m_anError[4] = {0, 0, 0, 0};
    const PARITEM* m_pCatalogue;
    bool m_bDeviceSide = false;
    QString m_strModel;

protected:
    CParBase(const CParBase& other);
    CParBase& operator=(const CParBase&) = delete;

    // Writes the setting string of every walked row (and the model code when
    // asked) to path, whole and atomically; throws when it cannot.
    void SaveRows(const QString& path, bool withModel) const;
    bool WriteRows(const QString& path, bool withModel, QString* error) const;

    CTransferProgress* m_pProgressSink = nullptr;
    unsigned m_nLiveRead = 0;
};

// Text of a message key used as a plain exception text.
[[noreturn]] void ThrowMessage(const char* key);
