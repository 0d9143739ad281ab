#include "pages/AdjustInputPage.h"

#include "pages/Templates.h"
#include "parameters/ValueConversion.h"
#include "platform/TickCount.h"
#include "widgets/DialogTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace
{
const int kInputZero = 1035;
const int kInputSpan = 1036;
const int kOutputZero = 1040;
const int kOutputSpan = 1042;
const int kResetInput = 1039;
const int kResetOutput = 1044;
const int kRestoreInput = 1085;
const int kRestoreOutput = 1086;
const int kFirstChannel = 1075;
// How long the user's last change keeps the device's values off the sliders.
const uint32_t kIdleMs = 2000;
} // namespace

bool CAdjustInputPage::s_bLastValid = false;

CAdjustInputPage::CAdjustInputPage(QWidget* parent) : QWidget(parent), m_dwLastChange(GetTickCount() - kIdleMs)
{
    CreateDialogControls(this, g_dlgAdjustInputPage);
    ApplyDialogTexts(130, this);

    m_bSetting = true;
    for (int id : {kInputZero, kOutputZero}) {
        Slider(id)->setRange(-5000, 5000);
        Slider(id)->setValue(0);
    }
    for (int id : {kInputSpan, kOutputSpan}) {
        Slider(id)->setRange(95000, 105000);
        Slider(id)->setValue(100000);
    }
    for (int id : {kInputZero, kInputSpan, kOutputZero, kOutputSpan}) {
        Slider(id)->setPageStep(1);
        Slider(id)->setSingleStep(1);
    }
    DlgItem<QRadioButton>(this, kFirstChannel)->setChecked(true);
    m_bSetting = false;
    WriteReadouts();

    for (int id : {kInputZero, kInputSpan, kOutputZero, kOutputSpan})
        connect(Slider(id), &QSlider::valueChanged, this, [this, id] {
            if (!m_bSetting)
                OnSliderMoved(id);
        });
    connect(DlgItem<QPushButton>(this, kResetInput), &QPushButton::clicked, this, [this] { OnResetInput(); });
    connect(DlgItem<QPushButton>(this, kResetOutput), &QPushButton::clicked, this, [this] { OnResetOutput(); });
    connect(DlgItem<QPushButton>(this, kRestoreInput), &QPushButton::clicked, this, [this] { OnRestoreInput(); });
    connect(DlgItem<QPushButton>(this, kRestoreOutput), &QPushButton::clicked, this, [this] { OnRestoreOutput(); });
    EnableControls();
    for (int k = 0; k < 4; ++k)
        connect(DlgItem<QRadioButton>(this, kFirstChannel + k), &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                OnChannel(k);
        });
}

QSlider* CAdjustInputPage::Slider(int id) const
{
    return DlgItem<QSlider>(this, id);
}

void CAdjustInputPage::OnSliderMoved(int id)
{
    const int value = Slider(id)->value() * 10;
    switch (id) {
    case kInputZero:
        m_info.m_anInputZero[m_nInputChannel] = value;
        break;
    case kInputSpan:
        m_info.m_anInputSpan[m_nInputChannel] = value;
        break;
    case kOutputZero:
        m_info.m_anOutputZero[m_nOutputChannel] = value;
        break;
    case kOutputSpan:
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
    const QSlider* span = Slider(kInputSpan);
    const int middle = span->minimum() + (span->maximum() - span->minimum()) / 2;
    SetPosition(kInputZero, 0);
    SetPosition(kInputSpan, middle);
    m_info.m_anInputZero[m_nInputChannel] = 0;
    m_info.m_anInputSpan[m_nInputChannel] = middle * 10;
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnResetOutput()
{
    SetPosition(kOutputZero, 0);
    SetPosition(kOutputSpan, 100000);
    m_info.m_anOutputZero[m_nOutputChannel] = 0;
    m_info.m_anOutputSpan[m_nOutputChannel] = Slider(kOutputSpan)->value() * 10;
    WriteReadouts();
    ChangedByUser();
}

void CAdjustInputPage::OnRestoreInput()
{
    if (!m_bHasAsFound)
        return;
    // The values themselves, not the slider positions (a tenth of them).
    const int in = m_nInputChannel;
    m_info.m_anInputZero[in] = m_asFound.m_anInputZero[in];
    m_info.m_anInputSpan[in] = m_asFound.m_anInputSpan[in];
    SetPosition(kInputZero, m_info.m_anInputZero[in] / 10);
    SetPosition(kInputSpan, m_info.m_anInputSpan[in] / 10);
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
    SetPosition(kOutputZero, m_info.m_anOutputZero[out] / 10);
    SetPosition(kOutputSpan, m_info.m_anOutputSpan[out] / 10);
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

void CAdjustInputPage::ChangedByUser()
{
    NotifyObservers();
    m_dwLastChange = GetTickCount();
}

void CAdjustInputPage::SetPosition(int id, int position)
{
    m_bSetting = true;
    Slider(id)->setValue(position);
    m_bSetting = false;
}

void CAdjustInputPage::SetRange(int id, int low, int high)
{
    QSlider* slider = Slider(id);
    if (slider->minimum() == low && slider->maximum() == high)
        return;
    m_bSetting = true;
    slider->setEnabled(false);
    slider->setRange(low, high);
    slider->setEnabled(true);
    m_bSetting = false;
}

void CAdjustInputPage::ShowValues()
{
    SetPosition(kInputZero, m_info.m_anInputZero[m_nInputChannel] / 10);
    SetPosition(kInputSpan, m_info.m_anInputSpan[m_nInputChannel] / 10);
    SetPosition(kOutputZero, m_info.m_anOutputZero[m_nOutputChannel] / 10);
    SetPosition(kOutputSpan, m_info.m_anOutputSpan[m_nOutputChannel] / 10);
    WriteReadouts();
}

void CAdjustInputPage::WriteReadouts()
{
    const int in = m_nInputChannel;
    const int out = m_nOutputChannel;
    auto write = [this](int id, int value, const QString& unit) {
        DlgItem<QLabel>(this, id)->setText(FormatScaled(value, 3) + unit);
    };
    write(1037, m_info.m_anInputZero[in], m_info.m_astrInputUnit[in]);
    write(1038, m_info.m_anInputSpan[in], m_info.m_astrInputUnit[in]);
    write(1041, m_info.m_anOutputZero[out], m_info.m_astrOutputUnit[out]);
    write(1043, m_info.m_anOutputSpan[out], m_info.m_astrOutputUnit[out]);
}

void CAdjustInputPage::ShowAdjust(const CAdjustInfo& record)
{
    const bool idle = static_cast<uint32_t>(GetTickCount() - m_dwLastChange) >= kIdleMs;
    const int in = m_nInputChannel;
    SetRange(kInputZero, record.m_anInputZeroMin[in] / 10, record.m_anInputZeroMax[in] / 10);
    SetRange(kInputSpan, record.m_anInputSpanMin[in] / 10, record.m_anInputSpanMax[in] / 10);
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

    m_bShownValid = record.m_bValid;
    EnableControls();
    for (int id : {1037, 1038, 1041, 1043, 1075, 1076, 1077, 1078})
        DlgItem(this, id)->setVisible(record.m_bValid);
}

void CAdjustInputPage::EnableControls()
{
    const bool editable = m_bShownValid && m_bAllowChanges;
    for (int id : {kResetInput, kInputZero, kInputSpan, 1075, 1076, 1077, 1078, kResetOutput, kOutputZero, kOutputSpan})
        DlgItem(this, id)->setEnabled(editable);
    for (int id : {kRestoreInput, kRestoreOutput})
        DlgItem(this, id)->setEnabled(editable && m_bHasAsFound);
}
