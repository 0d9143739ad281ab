#include "views/ComSettingDialog.h"

#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "platform/SerialPort.h"
#include "views/Templates.h"
#include "widgets/DialogTexts.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace
{
// The ports as the box holds them: the open list shows the display names,
// the box's text field the name that is opened, so that what the user sees
// there is what can be typed.
class CPortListModel : public QAbstractListModel
{
public:
    CPortListModel(const CComPortList& ports, QObject* parent) : QAbstractListModel(parent), m_ports(ports) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_ports.GetCount(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_ports.GetDisplayName(index.row());
        case Qt::EditRole:
            return m_ports.GetPath(index.row());
        default:
            return {};
        }
    }

private:
    const CComPortList& m_ports;
};
} // namespace

CComSettingDialog::CComSettingDialog(QWidget* parent, const QString& portInUse)
    : CComSettingDialog(CComPortList(), parent, portInUse)
{
}

CComSettingDialog::CComSettingDialog(const CComPortList& ports, QWidget* parent, const QString& portInUse)
    : QDialog(parent), m_ports(ports), m_strPortInUse(portInUse)
{
    m_settings.Load();
    CreateDialogControls(this, g_dlgComSetting);
    m_comboPort = DlgItem<QComboBox>(this, ComSettingIds::Port);
    OnInitDialog();
}

void CComSettingDialog::OnInitDialog()
{
    ApplyDialogTexts(g_dlgComSetting.nId, this);
    m_settings.Load();
    if (m_strPortInUse.isEmpty())
        m_strPortInUse = m_settings.m_strCOMPortName;

    // Any device path can be typed; what is typed is never added to the list.
    m_comboPort->setEditable(true);
    m_comboPort->setInsertPolicy(QComboBox::NoInsert);
    m_comboPort->setModel(new CPortListModel(m_ports, m_comboPort));
    if (auto* label = DlgItem<QLabel>(this, ComSettingIds::PortLabel))
        label->setBuddy(m_comboPort);

    const int selected = m_ports.FindPort(m_strPortInUse);
    if (selected >= 0) {
        m_comboPort->setCurrentIndex(selected);
    } else if (!m_strPortInUse.isEmpty()) {
        // A port that is not listed (a pseudo-terminal, a path typed
        // before) stays what the box shows.
        m_comboPort->setCurrentIndex(-1);
        m_comboPort->setEditText(m_strPortInUse);
    } else if (m_comboPort->count() > 0) {
        m_comboPort->setCurrentIndex(0);
    }
    m_comboPort->lineEdit()->selectAll();

    // Long adapter names show whole in the open list, within the screen.
    QAbstractItemView* view = m_comboPort->view();
    const int wanted = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 24;
    const int screen = this->screen() ? this->screen()->availableGeometry().width() : 1024;
    view->setMinimumWidth(std::min(wanted, screen * 3 / 4));
}

QString CComSettingDialog::ChosenPort(int* position, QString* refusal) const
{
    const QString text = m_comboPort->currentText().trimmed();
    *position = -1;
    for (int i = 0; i < m_ports.GetCount(); ++i) {
        if (m_ports.GetPath(i) == text) {
            *position = i;
            return text;
        }
    }
    // The port in use was opened before: it needs no check to be kept.
    if (!text.isEmpty() && text == m_strPortInUse)
        return text;
    const QString file = SerialDevicePath(text);
    switch (CComPortList::CheckDevicePath(text)) {
    case CComPortList::PathCheck::Ok:
        return text;
    case CComPortList::PathCheck::Missing:
        *refusal = text.isEmpty()
                       ? LangMessage(QStringLiteral("IDS_MSG_PORT_EMPTY"))
                       : FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_MISSING")), {text, file});
        break;
    case CComPortList::PathCheck::NotCharacterDevice:
        *refusal = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_NOT_DEVICE")), {text, file});
        break;
    }
    return {};
}

void CComSettingDialog::accept()
{
    int position = -1;
    QString refusal;
    const QString port = ChosenPort(&position, &refusal);
    if (port.isEmpty()) {
        ShowMessageBox(refusal, MessageIcon::Warning);
        m_comboPort->setFocus(Qt::OtherFocusReason);
        m_comboPort->lineEdit()->selectAll();
        return;
    }
    // The port in use again: nothing to store and no reason to reconnect.
    m_bPortChanged = !CComPortList::SamePort(port, m_strPortInUse);
    if (m_bPortChanged) {
        m_settings.m_strCOMPortName = port;
        m_settings.m_strCOMPortDisplayName = position >= 0 ? m_ports.GetDisplayName(position) : port;
        const QString section = QStringLiteral("ComSettings");
        AppProfile::WriteString(section, QStringLiteral("COMPortName"), m_settings.m_strCOMPortName);
        AppProfile::WriteString(section, QStringLiteral("COMPortDisplayName"), m_settings.m_strCOMPortDisplayName);
    }
    QDialog::accept();
}
