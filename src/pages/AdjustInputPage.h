#pragma once

#include "device/AdjustInfo.h"
#include "pages/PageAccess.h"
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
// Beside each Reset button, Restore puts the values back as they were found
// in the device when the page first showed it in this connection.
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

    // What the host knows of the link, the Editing box and the device
    // (with m_bAllowChanges set): the controls follow at once, and the
    // page's note says why they are not available when they are not.
    void SetAccess(const PAGEACCESS& access);
    // The note's text; empty while the controls are available.
    QString NoteText() const;

    // The values as found: the first valid record shown since the host
    // began a connection (ForgetAsFound), or since another type of device
    // answered. "Restore" sends them back for the input or for the output
    // channel shown.
    void ForgetAsFound();
    bool HasAsFound() const { return m_bHasAsFound; }
    const CAdjustInfo& AsFound() const { return m_asFound; }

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
    void OnRestoreInput();
    void OnRestoreOutput();
    void EnableControls();
    void OnChannel(int channel);
    void ChangedByUser();
    void SetPosition(int id, int position);
    void SetRange(int id, int low, int high);
    void ShowValues();
    void WriteReadouts();

    // Positions and ranges set by the page itself are no user change.
    bool m_bSetting = false;
    CAdjustInfo m_asFound;
    bool m_bHasAsFound = false;
    // The record shown last is valid.
    bool m_bShownValid = false;
    PAGEACCESS m_access;
};
