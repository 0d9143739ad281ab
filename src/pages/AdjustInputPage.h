#pragma once

#include "device/AdjustInfo.h"
#include "platform/Observer.h"

#include <QWidget>
#include <cstdint>

class QSlider;

// The fine adjustment page (template 130): four sliders for the input's and
// one output channel's zero and span. It never talks to the device: every
// change by the user notifies the observers, which send m_info (the host
// copies it to the status thread as a fine-adjustment request). Values read
// back from the device (ShowAdjust) move the sliders only when the user has
// left them alone for two seconds.
//
// A slider position is the record's value divided by 10.
class CAdjustInputPage : public QWidget, public CObservable
{
    Q_OBJECT
public:
    explicit CAdjustInputPage(QWidget* parent = nullptr);

    // After every online poll (and with an empty record while the device is
    // not online): slider ranges from the record's input limits, the values
    // when idle or when the record's validity changed, and the enable and
    // show states.
    void ShowAdjust(const CAdjustInfo& record);

    QSlider* Slider(int id) const;

    // The values as the page holds them; what the observers send.
    CAdjustInfo m_info;
    // When the user last moved a slider or pressed a Reset button.
    uint32_t m_dwLastChange;
    int m_nInputChannel = 0;
    int m_nOutputChannel = 0;
    // Set by the host: editing allowed and the device online.
    bool m_bAllowChanges = false;

    // The validity of the record shown last, for every page.
    static bool s_bLastValid;

private:
    void OnSliderMoved(int id);
    void OnResetInput();
    void OnResetOutput();
    void OnChannel(int channel);
    void ChangedByUser();
    void SetPosition(int id, int position);
    void SetRange(int id, int low, int high);
    void ShowValues();
    void WriteReadouts();

    // Positions and ranges set by the page itself are no user change.
    bool m_bSetting = false;
};
