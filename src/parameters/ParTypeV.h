#pragma once

#include "parameters/ParBase.h"
#include "parameters/TypeVItem.h"

#include <functional>
#include <map>
#include <span>
#include <vector>

// Parameter set of the type V device: one input, four output channels, a
// four-part front display and five linearization tables. It is also the
// base of the four other types, which replace only what differs.
class CParTypeV : public CParBase
{
public:
    static constexpr int kChannels = 4;
    static constexpr int kTables = 5;
    static constexpr int kPoints = 111;

    // Items of table t (0 to 4): its enable, its size and point p's X or Y.
    static constexpr int kTableItemStride = 1000;
    static constexpr int TableEnableItem(int t) { return 20000 + kTableItemStride * t; }
    static constexpr int TableSizeItem(int t) { return TableEnableItem(t) + 1; }
    static constexpr int TablePointItem(int t, int p, bool y) { return TableEnableItem(t) + 2 + 2 * p + (y ? 1 : 0); }
    // Items of the front display: the upper or lower item of part k (0 to
    // 3).
    static constexpr int DisplayItem(int k, bool low) { return 30000 + 2 * k + (low ? 1 : 0); }
    static constexpr int kTablePointMin = -50000;
    static constexpr int kTablePointMax = 1050000;
    // A point of a table as a new set holds it (X and Y alike): the two
    // ends of the range, then zeros.
    static constexpr int DefaultTablePoint(int p) { return p == 0 ? kTablePointMin : p == 1 ? kTablePointMax : 0; }
    // The points of table t in use: its count, within 0 to kPoints.
    int TablePointsInUse(int t) const;
    // The unit code (item 56) that shows the user unit.
    static constexpr int kUserUnitCode = 67;

    // Every row of the set, and the row an item number lies in (none for an
    // item of no row: headings and the rows of the other types).
    static std::span<const CTypeVItem> ItemTable();
    static CTypeVPlace Resolve(int item);
    // The row an item number lies in among rows (the first that holds it).
    static CTypeVPlace ResolveIn(std::span<const CTypeVItem> rows, int item);
    // The item table of the set's own type, and the row of an item in it.
    virtual std::span<const CTypeVItem> Items() const;
    CTypeVPlace Place(int item) const { return ResolveIn(Items(), item); }
    // The group of the device that holds a setting row: that of its
    // section, as the whole-set transfers select it; -1 for an item of no
    // setting section.
    int GroupOfRow(int item) const;
    // The item number and the device item of a place.
    static int ItemOf(const CTypeVPlace& place);
    static int DeviceItemOf(const CTypeVPlace& place);
    // The display setting that device item n of group 5 carries, if any.
    static CTypeVPlace DisplayPlaceAt(int deviceItem);

    CParTypeV();
    ~CParTypeV() override;

    std::unique_ptr<CParBase> Clone() const override;
    int LiveOutputCount() const override;
    bool IsOutputShown(int channel) const override;
    int GetItemCount(int section) const override;
    QString GetItemCaption(int item) const override;
    QString GetItemText(int item) const override;
    QString FormatItemValue(int item, int value, bool withUnit) const override;
    QString GetItemString(int item) const override;
    LIVEREADING GetLiveReading(int item) const override;
    int GetItemValue(int item) const override;
    void ApplyEdit(int item, const CParEdit* edit) override;
    void SetItemValue(int item, int value, bool check) override;
    void SetItemString(int item, const QString& text, bool check) override;
    int GetItemId(int section, int index) const override;
    int GetEditKind(int item) const override;
    void BeginEdit(int item, CParEdit* edit, QChar first) override;
    QString GetAdjustUnitText(int channel) const override;
    QString GetInputUnitText() const override;
    QString GetPercentUnitText() const override;
    QString GetOutputUnitText(int channel) const override;
    void DownloadItem(CCommInterface& comm, int item, bool single) override;
    void UploadItem(CCommInterface& comm, int item) override;
    void Download(CCommInterface& comm, int selection) override;
    void Upload(CCommInterface& comm, int selection) override;
    void UploadOutputMonitor(CCommInterface& comm, int channel) override;
    int GetProgress() const override;
    void ResetProgress() override;
    void SetProgressTotal(int selection) override;
    QString GetSectionButtonText(int section, int flag) const override;
    void OnSectionButton(ITableEditor* parent, int section, int flag) override;
    bool HasSectionButton(int section, int flag) const override;
    bool IsRowInUse(int item) const override;
    void SaveFile(const QString& path) const override;
    void LoadFile(const QString& path) override;
    void GetAdjustLimits(int channel, int* zeroMin, int* zeroMax, int* spanMin, int* spanMax) const override;
    void CheckTestOutput(int value, int channel) const override;
    void LoadItemString(int item, const QString& text) override;

    virtual QString FormatNumber(int item, int value) const;
    virtual void DownloadTable(CCommInterface& comm, int table, int deviceItem);
    virtual void UploadTable(CCommInterface& comm, int table, int deviceItem);

    // Writes the operating mode (group 0, item 0) and returns the one before.
    static int SetOperatingMode(CCommInterface& comm, int mode);
    // Runs writes in the operating mode given and returns to normal
    // operation (0) afterwards; when anything fails on the way, one attempt
    // is made to return to normal operation before the failure goes on.
    static void InOperatingMode(CCommInterface& comm, int mode, const std::function<void()>& writes);

    // The checked range test of every type: throws "IDS_MSG_OVER_RANGE" with
    // the row's caption and the limits shown as the row shows values.
    void CheckRange(int item, int value, int minimum, int maximum) const;

    // User unit between the device's 8-bit form and the display form. From a
    // file only the escapes of the special characters (0x80 to 0x87) are
    // taken; other escapes below them are dropped.
    static QString EncodeUserUnit(const QString& device);
    static QString DecodeUserUnit(const QString& display, bool fromFile = false);
    // The 92 characters a user unit may be typed with.
    static QString AllowedUserUnitCharacters();

    QString StatusText() const;
    QString ErrorText(int channel) const;

    // Whether a setting or table section (1 to 4, 6 to 10) belongs to a
    // channel named in bits: 0x100 sections 1, 6 and 7; 0x200 sections 2
    // and 8; 0x400 sections 3 and 9; 0x800 sections 4 and 10.
    static bool IsNamedByChannelBits(int bits, int section);

    int m_anChEnable[kChannels];
    int m_nInType;
    int m_nInScale0;
    int m_nInScale100;
    int m_nDispScale0;
    int m_nDispScale100;
    int m_nDecimalPoint;
    int m_nUnit;
    QString m_strUserUnit;
    int m_anOutType[kChannels];
    int m_anOutScale0[kChannels];
    int m_anOutScale100[kChannels];
    int m_nFilterTime;
    int m_nInZero;
    int m_nInSpan;
    int m_anOutZero[kChannels];
    int m_anOutSpan[kChannels];
    int m_anDispUp[kChannels];
    int m_anDispLow[kChannels];
    int m_nBrightness;
    int m_nDispTimeout;
    int m_nDispChangeTime;
    int m_anTableEnable[kTables];
    int m_anTableSize[kTables];
    int m_anTableX[kTables][kPoints];
    int m_anTableY[kTables][kPoints];
    // The last upload read every point of the tables, not only those in use.
    bool m_bWholeTables = false;
    // The first half of a pair whose read (of both halves) UploadItem made
    // last, or -1; a section's walk resets it.
    int m_nPairRead = -1;
    int m_nInValue;
    int m_nInPercent;
    int m_anOutValue[kChannels];
    int m_anOutPercent[kChannels];
    QString m_strDevModel;
    QString m_strSoftVersion;
    std::map<int, int> m_mapInMin, m_mapInMax, m_mapInMinSpan;
    std::map<int, int> m_mapOutMin, m_mapOutMax, m_mapOutMinSpan;
    std::map<int, int> m_mapInDefault0, m_mapInDefault100;
    std::map<int, int> m_mapOutDefault0, m_mapOutDefault100;
    int m_nProgressDone;
    int m_nProgressTotal;

protected:
    CParTypeV(const PARITEM* catalogue, const QString& model);
    CParTypeV(const CParTypeV&) = default;

    // A map value, 0 for a key the map does not hold.
    static int MapValue(const std::map<int, int>& map, int key);
    // Entry of the "UNIT" list of group "PARAMETER".
    static QString UnitEntry(int index);

    // Whether the section is part of a transfer selection.
    static bool IsSectionSelected(int selection, int section, bool upload);
    // Group of a setting section in the whole-set transfers.
    virtual int GroupOfSection(int section) const;

    // One step of a transfer.
    void StepProgress();
    // Hands the counters to the progress sink, if any.
    void PublishProgress();

    // The transfers of single sections that the other types reuse.
    void DownloadSection(CCommInterface& comm, int section);
    void UploadSection(CCommInterface& comm, int section);
    void DownloadDisplay(CCommInterface& comm);
    void UploadDisplay(CCommInterface& comm);
    void DownloadTableSection(CCommInterface& comm, int table);
    void UploadTableSection(CCommInterface& comm, int table);
    void UploadLiveInput(CCommInterface& comm);
    // Status word 0 and error word 0 (group 0, items 1 and 2).
    void UploadStatusWords(CCommInterface& comm);
    // The software version and model texts of a status poll, requested of
    // the device item given (selected again before each request when
    // selectEach is set). A later poll (m_pollKnown) sends nothing: the
    // version is its identity answer.
    void UploadIdentityTexts(CCommInterface& comm, int group, int deviceItem, bool selectEach);

    // Reads "%d %d" of the selected item's answer from position into first
    // and second (a null pointer skips storing that half). Returns whether
    // both numbers were there.
    static bool ReadPair(CCommInterface& comm, int position, int* first, int* second);
    // A live number read with ParseFixed: stored and true only when the
    // answer holds digits, so an empty answer never shows as a zero.
    static bool ReadLiveNumber(const QString& answer, int* value);
    // Reads one "%d" of the selected item's answer from position.
    static void ReadOne(CCommInterface& comm, const QString& command, int position, int* value);
    static void WritePair(CCommInterface& comm, int deviceItem, int first, int second);
    static void WriteOne(CCommInterface& comm, int deviceItem, int value);

    // Selects the group of a row's section before the row travels on its
    // own (rows carried only by their section select nothing).
    void SelectRowGroup(CCommInterface& comm, int item) const;
    // A row's value as the device takes it.
    int WireValue(const CTypeVItem& row, int value) const;

    // The member behind a row's place (null for a row without one).
    int* Field(const CTypeVPlace& place);
    const int* Field(const CTypeVPlace& place) const;
    // A number in the text form of a row.
    QString NumberText(CTypeVItem::EForm form, int value) const;
    // The range a row's value is checked against, as the set stands.
    void GetRowLimits(const CTypeVPlace& place, int* minimum, int* maximum) const;
    // What storing a row's value changes besides it: a new input or output
    // type (on the file side) brings its default range and clears the
    // adjustment; the display item 16 takes both halves of its part.
    void OnInputTypeStore(int index, int value, bool check);
    void OnOutputTypeStore(int channel, int value, bool check);
    void OnDisplayUpStore(int part, int value, bool check);

    // Whether the sensor is broken, so its live readings show no number.
    virtual bool IsSensorBroken() const { return false; }

    // The table of a type built on type V: its own rows first (they take the
    // place of type V's rows of the same items), then type V's rows.
    static std::vector<CTypeVItem> WithTypeVRows(std::initializer_list<std::span<const CTypeVItem>> own);
    // A copy of type V's row of an item, to be changed where a type differs.
    static CTypeVItem TypeVRow(int item);
    // A list setting of a type's input, written and read on its own in
    // group 1 as a line.
    static CTypeVItem InputListRow(int item, TypeVField field, int deviceItem, const char* listGroup, const char* list,
                                   int last);
    // A member of a type built on type V, as its rows name it.
    template <class T> static TypeVStoreHook StoreHook(void (T::*hook)(int, int, bool))
    {
        return static_cast<TypeVStoreHook>(hook);
    }
    template <class T> static TypeVLimits Limits(void (T::*limits)(int, int*, int*) const)
    {
        return static_cast<TypeVLimits>(limits);
    }
    template <class T> static TypeVToDevice ToDevice(int (T::*convert)(int) const)
    {
        return static_cast<TypeVToDevice>(convert);
    }

    // Stores a checked user unit typed by the user (the allowed characters,
    // at most 13), or loaded from a file, which takes what an upload saves:
    // any length, blanks and the display form of the device's special bytes.
    void SetUserUnit(const QString& text, bool fromFile);

private:
    void SetDefaults();
};
