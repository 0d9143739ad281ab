// How a type V set travels to and from the device: which group and device
// item carry each setting, in which text form, and the order of a whole
// upload or download.
#include "parameters/ParTypeV.h"

#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"
#include "platform/WaitTimes.h"

#include <algorithm>
#include <thread>

namespace
{
QString Number(int value)
{
    return QString::number(value);
}
} // namespace

// Returns the mode read before the write, or the preset 0 when the answer yields no number. Group
// 0 is still selected on return, so the section transfers that Download runs each select their own
// group first.
int CParTypeV::SetOperatingMode(CCommInterface& comm, int mode)
{
    comm.SelectGroup(0);
    int old = 0;
    ScanIntegers(comm.ReadItem(0), 1, &old);
    comm.WriteItem(0, Number(mode));
    return old;
}

void CParTypeV::InOperatingMode(CCommInterface& comm, int mode, const std::function<void()>& writes)
{
    // Sequences nest (a whole download of several single-section downloads);
    // only the outermost one makes the attempt to return to normal operation.
    thread_local int depth = 0;
    // Counts the nesting for this thread. It is declared outside the try block, so its destructor
    // runs only when the function is left: inside the catch block this call is still counted, and
    // a depth of 1 there means the outermost call.
    struct Nesting
    {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    try {
        SetOperatingMode(comm, mode);
        writes();
        // A nested call also ends in mode 0 when it succeeds, not in the mode of the call around
        // it.
        SetOperatingMode(comm, 0);
    } catch (...) {
        // Never leave the device in a setting or adjustment mode behind a
        // failure; the first failure is the one reported.
        if (depth == 1)
            comm.RestoreNormalMode();
        throw;
    }
}

void CParTypeV::WritePair(CCommInterface& comm, int deviceItem, int first, int second)
{
    comm.SelectItem(deviceItem);
    comm.WriteSelected(QStringLiteral("D%1 %2\r").arg(first).arg(second));
}

void CParTypeV::WriteOne(CCommInterface& comm, int deviceItem, int value)
{
    comm.SelectItem(deviceItem);
    comm.WriteSelected(QStringLiteral("D%1\r").arg(value));
}

bool CParTypeV::ReadPair(CCommInterface& comm, int position, int* first, int* second)
{
    // The position counts the answer's leading "D", which ReadSelected checks
    // and removes.
    const QString answer = comm.ReadSelected(QStringLiteral("D\r"));
    int32_t v[2] = {0, 0};
    // Position 1 is the first character after the removed "D", so it maps to index 0 of the
    // answer.
    const int n = ScanIntegers(answer.mid(position - 1), 2, v);
    // Each half is stored only if it was read. An answer with one number updates first, leaves
    // second as it was and makes the result false.
    if (first && n >= 1)
        *first = v[0];
    if (second && n >= 2)
        *second = v[1];
    return n >= 2;
}

bool CParTypeV::ReadLiveNumber(const QString& answer, int* value)
{
    if (!std::any_of(answer.begin(), answer.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    *value = ParseFixed(answer, 0, false);
    return true;
}

// When no number is found at the position, the value keeps what it held, and the caller is not
// told.
void CParTypeV::ReadOne(CCommInterface& comm, const QString& command, int position, int* value)
{
    const QString answer = comm.ReadSelected(command);
    int32_t v = 0;
    if (ScanIntegers(answer.mid(position - 1), 1, &v) == 1)
        *value = v;
}

void CParTypeV::DownloadItem(CCommInterface& comm, int item, bool single)
{
    const CTypeVPlace place = Place(item);
    if (!place)
        return;
    const CTypeVItem& row = *place.pRow;
    const int device = DeviceItemOf(place);
    // A type change alone runs in adjustment mode, whose switch leaves group
    // 0 selected: the row's group is selected inside it.
    const bool inAdjustment = single && row.eWire == CTypeVItem::EWire::TypeLine;
    if (!inAdjustment)
        SelectRowGroup(comm, item);
    switch (row.eWire) {
    case CTypeVItem::EWire::Line:
        comm.WriteItem(device, GetItemString(item));
        return;
    case CTypeVItem::EWire::TypeLine:
        if (!inAdjustment) {
            comm.WriteItem(device, GetItemString(item));
            return;
        }
        InOperatingMode(comm, 1, [&] {
            SelectRowGroup(comm, item);
            comm.WriteItem(device, GetItemString(item));
        });
        return;
    case CTypeVItem::EWire::Pair: {
        // Both halves go together, the first half's row just before the
        // second's.
        const int first = item - row.nPairHalf;
        WritePair(comm, device, WireValue(row, *Field(Place(first))), WireValue(row, *Field(Place(first + 1))));
        return;
    }
    case CTypeVItem::EWire::One:
        WriteOne(comm, device, WireValue(row, *Field(place)));
        return;
    case CTypeVItem::EWire::UserUnit:
        comm.SelectItem(device);
        comm.WriteSelected(QLatin1Char('D') + DecodeUserUnit(m_strUserUnit) + QLatin1Char('\r'));
        return;
    case CTypeVItem::EWire::None:
    case CTypeVItem::EWire::Display:
    case CTypeVItem::EWire::DisplayLevel:
    case CTypeVItem::EWire::Table:
        return;
    }
}

void CParTypeV::UploadItem(CCommInterface& comm, int item)
{
    const CTypeVPlace place = Place(item);
    if (!place)
        return;
    const CTypeVItem& row = *place.pRow;
    const int device = DeviceItemOf(place);
    SelectRowGroup(comm, item);
    switch (row.eWire) {
    case CTypeVItem::EWire::Line:
    case CTypeVItem::EWire::TypeLine:
        SetItemString(item, comm.ReadItem(device), false);
        return;
    case CTypeVItem::EWire::Pair: {
        // One read gives both halves: the first half's stores the second's
        // too (a section's walk then reads the second no more), and so does
        // either half of a row that stores both. A half the answer lacks
        // stays as it is.
        const int first = item - row.nPairHalf;
        int* halves[2] = {Field(Place(first)), Field(Place(first + 1))};
        int pair[2] = {*halves[0] * row.nWireScale, *halves[1] * row.nWireScale};
        comm.SelectItem(device);
        ReadPair(comm, row.nReadPosition, &pair[0], &pair[1]);
        if (row.bWholePair || row.nPairHalf == 0) {
            *halves[0] = pair[0] / row.nWireScale;
            *halves[1] = pair[1] / row.nWireScale;
            if (row.nPairHalf == 0)
                m_nPairRead = item;
        } else {
            *Field(place) = pair[row.nPairHalf] / row.nWireScale;
        }
        return;
    }
    case CTypeVItem::EWire::One:
        comm.SelectItem(device);
        ReadOne(comm, QStringLiteral("D\r"), row.nReadPosition, Field(place));
        return;
    case CTypeVItem::EWire::UserUnit:
        comm.SelectItem(device);
        SetItemString(item, EncodeUserUnit(comm.ReadSelected(QStringLiteral("D\r"))), false);
        return;
    case CTypeVItem::EWire::None:
    case CTypeVItem::EWire::Display:
    case CTypeVItem::EWire::DisplayLevel:
    case CTypeVItem::EWire::Table:
        return;
    }
}

int CParTypeV::GroupOfRow(int item) const
{
    const int index = FindCatalogIndex(item);
    return index < 0 ? -1 : GroupOfSection(m_pCatalogue[index].nSection);
}

void CParTypeV::SelectRowGroup(CCommInterface& comm, int item) const
{
    // A row transferred on its own would otherwise land in whatever group
    // the last poll or command left selected. Within a section's transfer
    // the group is selected already, which costs nothing on the wire.
    // Rows carried only by their section select nothing: the section does.
    const CTypeVPlace place = Place(item);
    const int group = GroupOfRow(item);
    if (place && group >= 0 && place.pRow->TravelsAlone())
        comm.SelectGroup(group);
}

int CParTypeV::WireValue(const CTypeVItem& row, int value) const
{
    return row.pToDevice ? (this->*row.pToDevice)(value) : value * row.nWireScale;
}

bool CParTypeV::IsSectionSelected(int selection, int section, bool upload)
{
    if (selection == -1 || selection == section)
        return true;
    const int bits = selection & kAllChannels;
    if (selection < 0 || bits == 0)
        return false;
    if (section == 0 || section == 5)
        return true;
    if (upload && section >= 20 && section <= 24)
        return true;
    return IsNamedByChannelBits(bits, section);
}

bool CParTypeV::IsNamedByChannelBits(int bits, int section)
{
    switch (section) {
    case 1:
    case 6:
    case 7:
        return bits & 0x100;
    case 2:
    case 8:
        return bits & 0x200;
    case 3:
    case 9:
        return bits & 0x400;
    case 4:
    case 10:
        return bits & 0x800;
    default:
        return false;
    }
}

int CParTypeV::GroupOfSection(int section) const
{
    // Sections 0 (input) and 1 (output channel 1) both live in group 1.
    return section <= 1 ? 1 : section;
}

// Walks the rows as the set lists them. A row that sends nothing still counts as a step, so the
// number of steps equals GetItemCount for the section.
void CParTypeV::DownloadSection(CCommInterface& comm, int section)
{
    comm.SelectGroup(GroupOfSection(section));
    const int rows = GetItemCount(section);
    for (int i = 0; i < rows; ++i) {
        DownloadItem(comm, GetItemId(section, i), false);
        StepProgress();
    }
}

void CParTypeV::UploadSection(CCommInterface& comm, int section)
{
    comm.SelectGroup(GroupOfSection(section));
    const int rows = GetItemCount(section);
    int pairRead = -1;
    for (int i = 0; i < rows; ++i) {
        const int item = GetItemId(section, i);
        // The second half of a pair whose first half was just read holds
        // what that read gave.
        const CTypeVPlace place = Resolve(item);
        const bool read =
            place && place.pRow->eWire == CTypeVItem::EWire::Pair && place.pRow->nPairHalf == 1 && pairRead == item - 1;
        m_nPairRead = -1;
        if (!read)
            UploadItem(comm, item);
        pairRead = m_nPairRead;
        StepProgress();
    }
}

// The place must hold a row. With device item 10, stride 5 and index 2 the result is 20.
int CParTypeV::DeviceItemOf(const CTypeVPlace& place)
{
    return place.pRow->nDeviceItem + place.pRow->nDeviceStride * place.nIndex;
}

// Inverse of DeviceItemOf for display rows, found by searching the table. The empty place it
// returns for an unknown number is what ends the loops in DownloadDisplay and UploadDisplay, so a
// gap in the numbering would cut off the settings behind it.
CTypeVPlace CParTypeV::DisplayPlaceAt(int deviceItem)
{
    for (const CTypeVItem& row : ItemTable()) {
        if (row.eWire != CTypeVItem::EWire::Display && row.eWire != CTypeVItem::EWire::DisplayLevel)
            continue;
        for (int i = 0; i < row.nCount; ++i) {
            CTypeVPlace place;
            place.pRow = &row;
            // Indexes of a row start at nBase, not at 0; ItemOf subtracts the same base.
            place.nIndex = row.nBase + i;
            if (DeviceItemOf(place) == deviceItem)
                return place;
        }
    }
    return {};
}

// Example: first item 100, stride 10, base 1, index 3, inner stride 1 and inner 2 give 100 + 20 +
// 2 = 122.
int CParTypeV::ItemOf(const CTypeVPlace& place)
{
    const CTypeVItem& row = *place.pRow;
    return row.nFirst + row.nStride * (place.nIndex - row.nBase) + row.nInnerStride * place.nInner;
}

void CParTypeV::DownloadDisplay(CCommInterface& comm)
{
    StepProgress();
    comm.SelectGroup(5);
    // Device items 1 up, as long as a display setting lies there.
    for (int n = 1;; ++n) {
        const CTypeVPlace place = DisplayPlaceAt(n);
        if (!place)
            break;
        // The level is stored from 0 but numbered from 1 on the device, so a stored 0 is sent as
        // 1.
        if (place.pRow->eWire == CTypeVItem::EWire::DisplayLevel)
            WriteOne(comm, n, *Field(place) + 1);
        else
            comm.WriteItem(n, GetItemString(ItemOf(place)));
        StepProgress();
    }
}

void CParTypeV::UploadDisplay(CCommInterface& comm)
{
    StepProgress();
    comm.SelectGroup(5);
    for (int n = 1;; ++n) {
        const CTypeVPlace place = DisplayPlaceAt(n);
        if (!place)
            break;
        if (place.pRow->eWire == CTypeVItem::EWire::DisplayLevel) {
            int level = 0;
            // The reverse shift: a device level of 4 is stored as 3. An answer without a number
            // leaves the stored level alone.
            if (ScanIntegers(comm.ReadItem(n), 1, &level) == 1)
                *Field(place) = level - 1;
        } else {
            SetItemString(ItemOf(place), comm.ReadItem(n), false);
        }
        StepProgress();
    }
}

void CParTypeV::DownloadTableSection(CCommInterface& comm, int table)
{
    // Table t lies in the group of type V's setting section t: the input's
    // and channel 1's tables in group 1, channel k's in group k.
    comm.SelectGroup(CParTypeV::GroupOfSection(table));
    DownloadTable(comm, table, DeviceItemOf(Resolve(TableEnableItem(table))));
}

void CParTypeV::UploadTableSection(CCommInterface& comm, int table)
{
    comm.SelectGroup(CParTypeV::GroupOfSection(table));
    UploadTable(comm, table, DeviceItemOf(Resolve(TableEnableItem(table))));
}

void CParTypeV::Download(CCommInterface& comm, int selection)
{
    InOperatingMode(comm, 3, [&] {
        for (int section = 0; section <= 4; ++section)
            if (IsSectionSelected(selection, section, false))
                DownloadSection(comm, section);
        if (IsSectionSelected(selection, 5, false))
            DownloadDisplay(comm);
        for (int t = 0; t < kTables; ++t)
            if (IsSectionSelected(selection, 6 + t, false))
                DownloadTableSection(comm, t);
        // The device stores the settings before it leaves the setting mode.
        std::this_thread::sleep_for(std::chrono::milliseconds(CWaitTimes::Current().nSettleMs));
    });
}

void CParTypeV::DownloadTable(CCommInterface& comm, int table, int deviceItem)
{
    StepProgress();
    comm.WriteItem(deviceItem, Number(m_anTableEnable[table]));
    StepProgress();
    comm.SelectItem(deviceItem + 1);
    comm.SendTableCommand(QStringLiteral("DZ%1\r").arg(m_anTableSize[table]));
    StepProgress();
    for (int p = 0; p < kPoints; ++p) {
        comm.SendTableCommand(QStringLiteral("DX%1D%2\r").arg(p).arg(m_anTableX[table][p]));
        StepProgress();
        comm.SendTableCommand(QStringLiteral("DY%1D%2\r").arg(p).arg(m_anTableY[table][p]));
        StepProgress();
    }
    comm.SendTableCommand(QStringLiteral("DW\r"));
}

void CParTypeV::UploadTable(CCommInterface& comm, int table, int deviceItem)
{
    StepProgress();
    int32_t enable = 0;
    if (ScanIntegers(comm.ReadItem(deviceItem), 1, &enable) == 1)
        m_anTableEnable[table] = enable;
    StepProgress();
    comm.SelectItem(deviceItem + 1);
    comm.SendTableCommand(QStringLiteral("DR\r"));
    ReadOne(comm, QStringLiteral("DZ\r"), 1, &m_anTableSize[table]);
    StepProgress();
    comm.SendTableCommand(QStringLiteral("DR\r"));
    // The points beyond the count are no setting of the device: they are
    // left unread (a download writes them all the same) and hold what a new
    // set holds.
    m_bWholeTables = comm.ReadsWholeTables();
    const int points = m_bWholeTables ? kPoints : TablePointsInUse(table);
    for (int p = 0; p < kPoints; ++p) {
        if (p < points) {
            ReadOne(comm, QStringLiteral("DX%1\r").arg(p), 1, &m_anTableX[table][p]);
            StepProgress();
            ReadOne(comm, QStringLiteral("DY%1\r").arg(p), 1, &m_anTableY[table][p]);
            StepProgress();
        } else {
            m_anTableX[table][p] = m_anTableY[table][p] = DefaultTablePoint(p);
            StepProgress();
            StepProgress();
        }
    }
}

int CParTypeV::TablePointsInUse(int t) const
{
    return std::clamp(m_anTableSize[t], 0, kPoints);
}

bool CParTypeV::IsRowInUse(int item) const
{
    for (int t = 0; t < kTables; ++t) {
        const int first = TablePointItem(t, 0, false);
        if (item >= first && item < TablePointItem(t, kPoints, false))
            return m_bWholeTables || (item - first) / 2 < TablePointsInUse(t);
    }
    return true;
}

void CParTypeV::UploadLiveInput(CCommInterface& comm)
{
    comm.SelectGroup(1);
    // Both reads are done before the results are combined, so a missing value does not skip the
    // percent. Either number is stored if it was read, but the input is marked live only when both
    // were.
    const bool value = ReadLiveNumber(comm.ReadItem(1), &m_nInValue);
    const bool percent = ReadLiveNumber(comm.ReadItem(2), &m_nInPercent);
    if (value && percent)
        MarkLive(kLiveInput);
    int32_t type = 0;
    if (ScanIntegers(comm.ReadItem(11), 1, &type) == 1)
        m_nInType = type;
    comm.SelectItem(12);
    if (ReadPair(comm, 1, &m_nInScale0, &m_nInScale100))
        MarkLive(kLiveInputRange);
}

void CParTypeV::UploadStatusWords(CCommInterface& comm)
{
    comm.SelectGroup(0);
    // Without a number in the answer the old word stays and is not marked live.
    if (ScanIntegers(comm.ReadItem(1), 1, &m_anStatus[0]) == 1)
        MarkLive(kLiveStatus);
    if (ScanIntegers(comm.ReadItem(2), 1, &m_anError[0]) == 1)
        MarkLive(kLiveError);
}

void CParTypeV::Upload(CCommInterface& comm, int selection)
{
    // A set that reads a device mirrors it: it holds only what was read.
    m_bDeviceSide = true;
    for (int section = 0; section <= 4; ++section)
        if (IsSectionSelected(selection, section, true))
            UploadSection(comm, section);
    if (IsSectionSelected(selection, 5, true))
        UploadDisplay(comm);
    for (int t = 0; t < kTables; ++t)
        if (IsSectionSelected(selection, 6 + t, true))
            UploadTableSection(comm, t);
    if (IsSectionSelected(selection, 20, true)) {
        UploadLiveInput(comm);
        const bool steady = m_pollKnown.bSteady;
        UploadIdentityTexts(comm, 5, 0, true);
        UploadStatusWords(comm);
        // Only a write changes the enables: a later poll keeps those read.
        for (int k = 0; k < kChannels && !steady; ++k) {
            comm.SelectGroup(k + 1);
            SetItemString(k, comm.ReadItem(0), false);
        }
        MarkLive(kLiveEnables);
        m_anStatus[0] &= 0x00FFFFFF;
        for (int k = 0; k < kChannels; ++k)
            m_anStatus[0] |= (m_anChEnable[k] & 1) << (24 + k);
    }
    for (int k = 0; k < kChannels; ++k) {
        if (IsSectionSelected(selection, 21 + k, true)) {
            comm.SelectGroup(k + 1);
            UploadOutputMonitor(comm, k);
        }
    }
}

void CParTypeV::UploadIdentityTexts(CCommInterface& comm, int group, int deviceItem, bool selectEach)
{
    if (m_pollKnown.bSteady) {
        // A later poll: the version is the identity answer it began with, and
        // the model text is as it was.
        m_strSoftVersion = m_pollKnown.strIdentityAnswer;
        return;
    }
    // The identity texts are requested by writing 2 and 0; their answers
    // are checked, and asked again, as a read's are.
    comm.SelectGroup(group);
    comm.SelectItem(deviceItem);
    m_strSoftVersion = comm.ReadSelected(QStringLiteral("D2\r"));
    if (selectEach)
        comm.SelectItem(deviceItem);
    m_strDevModel = comm.ReadSelected(QStringLiteral("D0\r"));
}

void CParTypeV::UploadOutputMonitor(CCommInterface& comm, int channel)
{
    const bool value = ReadLiveNumber(comm.ReadItem(4), &m_anOutValue[channel]);
    const bool percent = ReadLiveNumber(comm.ReadItem(5), &m_anOutPercent[channel]);
    if (value && percent)
        MarkLive(LiveOutput(channel));
    int32_t type = 0;
    const bool typeRead = ScanIntegers(comm.ReadItem(61), 1, &type) == 1;
    if (typeRead)
        m_anOutType[channel] = type;
    comm.SelectItem(62);
    // ReadPair stands first so that the scales are read and stored even when the type was missing.
    // The range is marked live only if the type and both scales arrived.
    if (ReadPair(comm, 1, &m_anOutScale0[channel], &m_anOutScale100[channel]) && typeRead)
        MarkLive(LiveOutputRange(channel));
}
