/*
 * Links four sliders to one adjustment record. A user's move, Reset or Restore changes m_info for
 * the channel shown, rewrites the readouts and then notifies the observers. In the other direction
 * ShowAdjust takes a record, fits the input ranges, and copies the values to m_info and the
 * sliders once the user has been idle or the validity has changed. m_bSetting separates the two
 * directions: while it is set, a slider's signal is not taken as a user change. ShowAdjust also
 * keeps the values that Restore puts back, and EnableControls derives the enabled controls and the
 * note.
 */
#include "pages/AdjustInputPage.h"

#include "pages/Templates.h"
#include "parameters/ValueConversion.h"
#include "platform/TickCount.h"
#include "widgets/DialogTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <initializer_list>

using namespace AdjustPageIds;

namespace
{
// How long the user's last change keeps the device's values off the sliders.
const uint32_t kIdleMs = 2000;
} // namespace

// ShowAdjust compares each record's validity with this and takes the values at once on a change.
// It starts as false, so the first valid record counts as such a change.
bool CAdjustInputPage::s_bLastValid = false;

// The last change is set back by the whole idle time, so the first ShowAdjust finds the page idle
// and takes the device's values without a wait.
CAdjustInputPage::CAdjustInputPage(QWidget* parent) : QWidget(parent), m_dwLastChange(GetTickCount() - kIdleMs)
{
    CreateDialogControls(this, g_dlgAdjustInputPage);
    ApplyDialogTexts(g_dlgAdjustInputPage.nId, this);

    m_bSetting = true;
    for (int id : {InputZero, OutputZero}) {
        Slider(id)->setRange(-5000, 5000);
        Slider(id)->setValue(0);
    }
    for (int id : {InputSpan, OutputSpan}) {
        Slider(id)->setRange(95000, 105000);
        Slider(id)->setValue(100000);
    }
    for (int id : {InputZero, InputSpan, OutputZero, OutputSpan}) {
        Slider(id)->setPageStep(1);
        Slider(id)->setSingleStep(1);
    }
    DlgItem<QRadioButton>(this, FirstChannel)->setChecked(true);
    m_bSetting = false;
    WriteReadouts();

    for (int id : {InputZero, InputSpan, OutputZero, OutputSpan})
        connect(Slider(id), &QSlider::valueChanged, this, [this, id] {
            if (!m_bSetting)
                OnSliderMoved(id);
        });
    connect(DlgItem<QPushButton>(this, ResetInput), &QPushButton::clicked, this, [this] { OnResetInput(); });
    connect(DlgItem<QPushButton>(this, ResetOutput), &QPushButton::clicked, this, [this] { OnResetOutput(); });
    connect(DlgItem<QPushButton>(this, RestoreInput), &QPushButton::clicked, this, [this] { OnRestoreInput(); });
    connect(DlgItem<QPushButton>(this, RestoreOutput), &QPushButton::clicked, this, [this] { OnRestoreOutput(); });
    EnableControls();
    // Connected after FirstChannel was checked above, so building the page does not run OnChannel.
    // A switch toggles two buttons, and the one going off is ignored.
    for (int k = 0; k < 4; ++k)
        connect(DlgItem<QRadioButton>(this, FirstChannel + k), &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                OnChannel(k);
        });
}

QSlider* CAdjustInputPage::Slider(int id) const
{
    return DlgItem<QSlider>(this, id);
}

// Positions are a tenth of the record's values: the span slider at 100000 stores 1000000. m_info
// has to be changed before ChangedByUser, because the observers send what it holds.
void CAdjustInputPage::OnSliderMoved(int id)
{
    const int value = Slider(id)->value() * 10;
    switch (id) {
    case InputZero:
        m_info.m_anInputZero[m_nInputChannel] = value;
        break;
    case InputSpan:
        m_info.m_anInputSpan[m_nInputChannel] = value;
        break;
    case OutputZero:
        m_info.m_anOutputZero[m_nOutputChannel] = value;
        break;
    case OutputSpan:
        m_info.m_anOutputSpan[m_nOutputChannel] = value;
        break;
    default:
        return;
    }
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnResetInput()
{
    const QSlider* span = Slider(InputSpan);
    // The range comes from the device's limits, so the middle is worked out afresh: 95000 to
    // 105000 gives 95000 + 10000 / 2 = 100000, stored as 1000000.
    const int middle = span->minimum() + (span->maximum() - span->minimum()) / 2;
    SetPosition(InputZero, 0);
    SetPosition(InputSpan, middle);
    m_info.m_anInputZero[m_nInputChannel] = 0;
    m_info.m_anInputSpan[m_nInputChannel] = middle * 10;
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnResetOutput()
{
    SetPosition(OutputZero, 0);
    SetPosition(OutputSpan, 100000);
    m_info.m_anOutputZero[m_nOutputChannel] = 0;
    m_info.m_anOutputSpan[m_nOutputChannel] = Slider(OutputSpan)->value() * 10;
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnRestoreInput()
{
    if (!m_bHasAsFound)
        return;
    // The values themselves, not the slider positions (a tenth of them).
    const int in = m_nInputChannel;
    // Dividing for the slider drops the last digit: 1000004 shows at position 100000, which would
    // read back as 1000000. Copying from m_asFound keeps the 4.
    m_info.m_anInputZero[in] = m_asFound.m_anInputZero[in];
    m_info.m_anInputSpan[in] = m_asFound.m_anInputSpan[in];
    SetPosition(InputZero, m_info.m_anInputZero[in] / 10);
    SetPosition(InputSpan, m_info.m_anInputSpan[in] / 10);
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnRestoreOutput()
{
    if (!m_bHasAsFound)
        return;
    const int out = m_nOutputChannel;
    m_info.m_anOutputZero[out] = m_asFound.m_anOutputZero[out];
    m_info.m_anOutputSpan[out] = m_asFound.m_anOutputSpan[out];
    SetPosition(OutputZero, m_info.m_anOutputZero[out] / 10);
    SetPosition(OutputSpan, m_info.m_anOutputSpan[out] / 10);
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::ForgetAsFound()
{
    m_asFound = CAdjustInfo();
    m_bHasAsFound = false;
    EnableControls();
}

void CAdjustInputPage::OnChannel(int channel)
{
    // The sliders follow the channel at the next refresh.
    m_nInputChannel = 0;
    m_nOutputChannel = channel;
}

// Call this after m_info holds the new values. The idle time is counted from the moment the
// observers have returned.
void CAdjustInputPage::ChangedByUser()
{
    NotifyObservers();
    m_dwLastChange = GetTickCount();
}

// setValue emits valueChanged when the position changes, and m_bSetting keeps that from coming
// back as a user change. QSlider limits the position to its range while m_info keeps the full
// value, so set the range first.
void CAdjustInputPage::SetPosition(int id, int position)
{
    m_bSetting = true;
    Slider(id)->setValue(position);
    m_bSetting = false;
}

void CAdjustInputPage::SetRange(int id, int low, int high)
{
    QSlider* slider = Slider(id);
    // An unchanged range leaves the slider alone, so a poll does not disable it while the user is
    // holding it.
    if (slider->minimum() == low && slider->maximum() == high)
        return;
    // Narrowing the range can move the position and emit valueChanged, hence m_bSetting. The
    // slider ends up enabled here; ShowAdjust calls EnableControls afterwards, which sets the
    // state that applies.
    m_bSetting = true;
    slider->setEnabled(false);
    slider->setRange(low, high);
    slider->setEnabled(true);
    m_bSetting = false;
}

void CAdjustInputPage::ShowValues()
{
    SetPosition(InputZero, m_info.m_anInputZero[m_nInputChannel] / 10);
    SetPosition(InputSpan, m_info.m_anInputSpan[m_nInputChannel] / 10);
    SetPosition(OutputZero, m_info.m_anOutputZero[m_nOutputChannel] / 10);
    SetPosition(OutputSpan, m_info.m_anOutputSpan[m_nOutputChannel] / 10);
    WriteReadouts();
}

void CAdjustInputPage::WriteReadouts()
{
    const int in = m_nInputChannel;
    const int out = m_nOutputChannel;
    auto write = [this](int id, int value, const QString& unit) {
        DlgItem<QLabel>(this, id)->setText(FormatScaled(value, 3) + unit);
    };
    write(InputZeroText, m_info.m_anInputZero[in], m_info.m_astrInputUnit[in]);
    write(InputSpanText, m_info.m_anInputSpan[in], m_info.m_astrInputUnit[in]);
    write(OutputZeroText, m_info.m_anOutputZero[out], m_info.m_astrOutputUnit[out]);
    write(OutputSpanText, m_info.m_anOutputSpan[out], m_info.m_astrOutputUnit[out]);
}

void CAdjustInputPage::ShowAdjust(const CAdjustInfo& record)
{
    // The unsigned difference stays right when the tick counter wraps: a change at 0xFFFFFF00 and
    // now 0x00000700 give 0x800, or 2048 ms, which counts as idle.
    const bool idle = static_cast<uint32_t>(GetTickCount() - m_dwLastChange) >= kIdleMs;
    const int in = m_nInputChannel;
    SetRange(InputZero, record.m_anInputZeroMin[in] / 10, record.m_anInputZeroMax[in] / 10);
    SetRange(InputSpan, record.m_anInputSpanMin[in] / 10, record.m_anInputSpanMax[in] / 10);
    if (idle || record.m_bValid != s_bLastValid) {
        m_info = record;
        ShowValues();
    }
    s_bLastValid = record.m_bValid;
    // The first values read of this device are the ones found.
    if (record.m_bValid && (!m_bHasAsFound || record.m_nDeviceType != m_asFound.m_nDeviceType)) {
        m_asFound = record;
        m_bHasAsFound = true;
    }

    // This follows the as-found copy so that the Restore buttons are enabled in the same pass.
    m_bShownValid = record.m_bValid;
    EnableControls();
    for (const int id : std::initializer_list<int>{InputZeroText, InputSpanText, OutputZeroText, OutputSpanText,
                                                   FirstChannel, FirstChannel + 1, FirstChannel + 2, FirstChannel + 3})
        DlgItem(this, id)->setVisible(record.m_bValid);
}

void CAdjustInputPage::SetAccess(const PAGEACCESS& access)
{
    m_access = access;
    EnableControls();
}

QString CAdjustInputPage::NoteText() const
{
    return PageNoteText(this, Note);
}

void CAdjustInputPage::EnableControls()
{
    const bool editable = m_bShownValid && m_bAllowChanges;
    // Why not: the link first, then what keeps the Editing box from being
    // checked (a locked device, outputs held fixed), then the box itself.
    const char* key = nullptr;
    if (!editable)
        key = m_access.bBusy          ? "IDS_NOTE_BUSY"
              : !m_access.bOnline     ? "IDS_ADJUST_NOTE_OFFLINE"
              : m_access.bLocked      ? "IDS_ADJUST_NOTE_LOCKED"
              : m_access.bOutputFixed ? "IDS_ADJUST_NOTE_FIXED"
              : !m_access.bEditing    ? "IDS_ADJUST_NOTE_EDITING"
              : !m_bShownValid        ? "IDS_ADJUST_NOTE_READING"
                                      : nullptr;
    ShowPageNote(this, Note, key);
    for (const int id :
         std::initializer_list<int>{ResetInput, InputZero, InputSpan, FirstChannel, FirstChannel + 1, FirstChannel + 2,
                                    FirstChannel + 3, ResetOutput, OutputZero, OutputSpan})
        DlgItem(this, id)->setEnabled(editable);
    for (int id : {RestoreInput, RestoreOutput})
        DlgItem(this, id)->setEnabled(editable && m_bHasAsFound);
}
