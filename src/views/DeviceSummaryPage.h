#pragma once

#include "views/ParameterListCtrl.h"

#include <QWidget>

// A page of the device tab control: one parameter list (control 1006) that
// shows a device-information section of the device set.
class CDeviceSummaryPage : public QWidget
{
    Q_OBJECT
public:
    explicit CDeviceSummaryPage(QWidget* parent = nullptr);

    CParameterListCtrl m_list;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};
