#pragma once

#include "link/ComPortList.h"
#include "link/ComSettings.h"

#include <QDialog>

class QComboBox;

// "Communication Setting.": the serial ports of the computer in a drop-down
// list that also takes a typed device path (a pseudo-terminal, a
// /dev/serial/by-path/ name). The port in use is chosen when the dialog
// opens. OK stores the chosen port's name and display name in the profile
// ("ComSettings"/"COMPortName", "COMPortDisplayName") when it is another
// port than the one in use; a typed path that is no character device is
// refused with the reason and the dialog stays. Cancel stores nothing.
class CComSettingDialog : public QDialog
{
    Q_OBJECT
public:
    // The ports of the computer; the port in use is the profile's unless
    // portInUse names another (a port given for this run).
    explicit CComSettingDialog(QWidget* parent = nullptr, const QString& portInUse = {});
    // The given ports (a test's).
    explicit CComSettingDialog(const CComPortList& ports, QWidget* parent = nullptr, const QString& portInUse = {});

    void accept() override;

    // The port the dialog opened with.
    const QString& PortInUse() const { return m_strPortInUse; }
    // After OK: whether another port than the one in use was chosen (and
    // stored in the profile).
    bool PortChanged() const { return m_bPortChanged; }

    CComSettings m_settings;
    CComPortList m_ports;
    QComboBox* m_comboPort = nullptr;

private:
    void OnInitDialog();
    // The port name the box holds: a list entry's path or the typed text.
    // Empty with *refusal set when the typed text cannot be a port.
    QString ChosenPort(int* position, QString* refusal) const;

    QString m_strPortInUse;
    bool m_bPortChanged = false;
};
