#pragma once

#include "link/ComPortList.h"
#include "link/ComSettings.h"

#include <QDialog>

class QComboBox;

// "Communication Setting.": the serial ports of the computer in a drop-down
// list, the stored port chosen; OK stores the chosen port's name and display
// name in the profile ("ComSettings"/"COMPortName", "COMPortDisplayName"),
// Cancel stores nothing.
class CComSettingDialog : public QDialog
{
    Q_OBJECT
public:
    // The ports of the computer.
    explicit CComSettingDialog(QWidget* parent = nullptr);
    // The given ports (a test's).
    explicit CComSettingDialog(const CComPortList& ports, QWidget* parent = nullptr);

    void accept() override;

    CComSettings m_settings;
    CComPortList m_ports;
    QComboBox* m_comboPort = nullptr;

private:
    void OnInitDialog();
};
