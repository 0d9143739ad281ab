#include "views/ComSettingDialog.h"

#include "platform/AppProfile.h"
#include "shell/DialogTexts.h"
#include "views/Templates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>

CComSettingDialog::CComSettingDialog(QWidget* parent) : CComSettingDialog(CComPortList(), parent)
{
}

CComSettingDialog::CComSettingDialog(const CComPortList& ports, QWidget* parent) : QDialog(parent), m_ports(ports)
{
    m_settings.Load();
    CreateDialogControls(this, g_dlgComSetting);
    m_comboPort = DlgItem<QComboBox>(this, 1057);
    OnInitDialog();
}

void CComSettingDialog::OnInitDialog()
{
    ApplyDialogTexts(135, this);
    m_settings.Load();
    int selected = 0;
    for (int i = 0; i < m_ports.GetCount(); ++i) {
        const QString name = m_ports.GetDisplayName(i);
        m_comboPort->addItem(name);
        m_comboPort->setItemData(i, name, Qt::ToolTipRole);
        // The last entry of the stored path wins, as the list is built.
        if (m_ports.GetPath(i) == m_settings.m_strCOMPortName)
            selected = i;
    }
    if (m_comboPort->count() > 0)
        m_comboPort->setCurrentIndex(selected);
    // Long adapter names show whole in the open list, within the screen.
    QAbstractItemView* view = m_comboPort->view();
    const int wanted = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 24;
    const int screen = this->screen() ? this->screen()->availableGeometry().width() : 1024;
    view->setMinimumWidth(std::min(wanted, screen * 3 / 4));
}

void CComSettingDialog::accept()
{
    const int position = m_comboPort->currentIndex();
    m_settings.m_strCOMPortName = m_ports.GetPath(position);
    m_settings.m_strCOMPortDisplayName = m_ports.GetDisplayName(position);
    const QString section = QStringLiteral("ComSettings");
    AppProfile::WriteString(section, QStringLiteral("COMPortName"), m_settings.m_strCOMPortName);
    AppProfile::WriteString(section, QStringLiteral("COMPortDisplayName"), m_settings.m_strCOMPortDisplayName);
    QDialog::accept();
}
