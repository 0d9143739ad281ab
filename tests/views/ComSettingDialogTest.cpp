#include "views/ComSettingDialog.h"

#include "ViewTestSupport.h"
#include "platform/AppProfile.h"
#include "shell/DialogTemplate.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
const QString kSection = QStringLiteral("ComSettings");

void StorePort(const QString& name, const QString& display)
{
    AppProfile::WriteString(kSection, QStringLiteral("COMPortName"), name);
    AppProfile::WriteString(kSection, QStringLiteral("COMPortDisplayName"), display);
}

QString StoredName()
{
    return AppProfile::GetString(kSection, QStringLiteral("COMPortName"));
}

QString StoredDisplay()
{
    return AppProfile::GetString(kSection, QStringLiteral("COMPortDisplayName"));
}

// Two USB adapters, the second known to udev by a stable name.
CComPortList TwoAdapters()
{
    return CComPortList(
        {SYSTEMPORT{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), QString()},
         SYSTEMPORT{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), QString()}},
        {SYSTEMPORT{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/serial/by-id/usb-Vendor_Cable_A50285BI-if00-port0"),
                    QStringLiteral("USB-Serial Cable")}});
}

void Click(CComSettingDialog& dialog, int id)
{
    DlgItem<QPushButton>(&dialog, id)->click();
}
} // namespace

TEST(ComSettingDialog, ListsEveryPortAndShowsTheLanguageFilesTexts)
{
    StorePort(QStringLiteral("COM1"), QString());
    const CComPortList ports = TwoAdapters();
    CComSettingDialog dialog(ports);
    ASSERT_EQ(dialog.m_comboPort->count(), ports.GetCount());
    for (int i = 0; i < ports.GetCount(); ++i)
        EXPECT_EQ(dialog.m_comboPort->itemText(i), ports.GetDisplayName(i)) << i;
    EXPECT_EQ(dialog.m_comboPort->itemText(0), QStringLiteral("COM1 (/dev/ttyS0)"));
    EXPECT_EQ(dialog.windowTitle(), g_pResourceDatabase->GetGuiText(135, 0));
    EXPECT_EQ(DlgItem<QLabel>(&dialog, 1087)->text(), g_pResourceDatabase->GetGuiText(135, 1087));
    EXPECT_EQ(DlgItem<QPushButton>(&dialog, 1)->text(), g_pResourceDatabase->GetGuiText(135, 1));
    EXPECT_EQ(DlgItem<QPushButton>(&dialog, 2)->text(), g_pResourceDatabase->GetGuiText(135, 2));
}

TEST(ComSettingDialog, PreselectsTheStoredPortByItsExactPath)
{
    const CComPortList ports = TwoAdapters();
    struct Case
    {
        const char* stored;
        int position;
    };
    const Case cases[] = {
        {"/dev/serial/by-id/usb-Vendor_Cable_A50285BI-if00-port0", 17},
        {"/dev/ttyUSB0", 16},
        {"COM3", 2},
        {"\\\\.\\COM12", 11},
        {"com3", 0},          // case counts
        {"/dev/ttyUSB1", 0},  // the adapter is offered by its stable name only
        {"/dev/ttyUSB0 ", 0}, // nothing trimmed
        {"", 0},
    };
    for (const Case& c : cases) {
        StorePort(QString::fromUtf8(c.stored), QStringLiteral("whatever"));
        CComSettingDialog dialog(ports);
        EXPECT_EQ(dialog.m_comboPort->currentIndex(), c.position) << c.stored;
    }
}

TEST(ComSettingDialog, OkStoresTheChosenPortsNameAndDisplayNameAndCancelNothing)
{
    const CComPortList ports = TwoAdapters();
    StorePort(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"));
    {
        CComSettingDialog dialog(ports);
        dialog.show();
        dialog.m_comboPort->setCurrentIndex(17);
        // Choosing alone stores nothing.
        EXPECT_EQ(StoredName(), QStringLiteral("/dev/ttyUSB0"));
        Click(dialog, 2);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(StoredName(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(StoredDisplay(), QStringLiteral("ttyUSB0"));
    {
        CComSettingDialog dialog(ports);
        dialog.show();
        dialog.m_comboPort->setCurrentIndex(17);
        Click(dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_settings.m_strCOMPortName, ports.GetPath(17));
    }
    EXPECT_EQ(StoredName(), ports.GetPath(17));
    EXPECT_EQ(StoredDisplay(), QStringLiteral("USB-Serial Cable (ttyUSB1)"));
    // What the link reads back at its next connect.
    CComSettings settings;
    settings.Load();
    EXPECT_EQ(settings.m_strCOMPortName, ports.GetPath(17));
    EXPECT_EQ(settings.m_strCOMPortDisplayName, QStringLiteral("USB-Serial Cable (ttyUSB1)"));
}

TEST(ComSettingDialog, AStoredPortThatIsGoneFallsBackToTheFirstEntryWhichOkStores)
{
    StorePort(QStringLiteral("/dev/serial/by-id/usb-Gone"), QStringLiteral("Gone"));
    CComSettingDialog dialog(TwoAdapters());
    EXPECT_EQ(dialog.m_comboPort->currentIndex(), 0);
    Click(dialog, 1);
    EXPECT_EQ(StoredName(), QStringLiteral("COM1"));
    EXPECT_EQ(StoredDisplay(), QStringLiteral("COM1 (/dev/ttyS0)"));
}

TEST(ComSettingDialog, WithoutAChoiceOkStoresEmptyTexts)
{
    StorePort(QStringLiteral("COM2"), QStringLiteral("COM2"));
    CComSettingDialog dialog(TwoAdapters());
    dialog.m_comboPort->setCurrentIndex(-1);
    Click(dialog, 1);
    EXPECT_EQ(StoredName(), QString());
    EXPECT_EQ(StoredDisplay(), QString());
}

TEST(ComSettingDialog, NamesOfAnyLengthOrByteAreListedWhole)
{
    QString odd;
    for (int c = 0; c < 256; ++c)
        odd += QChar(static_cast<char16_t>(c));
    const QString longName = QString(5000, QLatin1Char('x'));
    const CComPortList ports({}, {SYSTEMPORT{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), odd},
                                  SYSTEMPORT{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), longName}});
    StorePort(QStringLiteral("/dev/ttyUSB1"), QString());
    CComSettingDialog dialog(ports);
    dialog.show();
    EXPECT_EQ(dialog.m_comboPort->currentIndex(), 17);
    EXPECT_EQ(dialog.m_comboPort->itemText(16), ports.GetDisplayName(16));
    EXPECT_EQ(dialog.m_comboPort->itemData(17, Qt::ToolTipRole).toString(), ports.GetDisplayName(17));
    EXPECT_FALSE(dialog.grab().isNull());
    // The dialog keeps its size; the open list stays within the screen.
    EXPECT_EQ(dialog.size(), MapDialogRect(&dialog, QRect(0, 0, 262, 62)).size());
}
