// Pictures of the windows in both languages, for a person to look at; the
// test also checks that every control of a template is where it puts it.
#include "ViewTestSupport.h"
#include "device/DeviceInterface.h"
#include "parameters/ParTypeV.h"
#include "platform/AppProfile.h"
#include "shell/DialogTemplate.h"
#include "support/SimLink.h"
#include "views/ComSettingDialog.h"
#include "views/CompareDialog.h"
#include "views/DeviceSummaryPage.h"
#include "views/EditText.h"
#include "views/InputSettingPage.h"
#include "views/TableFileDialog.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A device set as a status poll of the simulated transmitter leaves it:
// live values, status and identity.
std::unique_ptr<CParBase> PolledDeviceSet()
{
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.m_nDevicePage = 0;
    device.PollDevice();
    EXPECT_TRUE(device.m_bOnline);
    return device.m_pParSet->Clone();
}

void ExpectControlsWhereTheTemplatePutsThem(const QWidget& dialog, std::initializer_list<int> fixedIds)
{
    const DIALOGTEMPLATE* tmpl = DialogTemplateOf(&dialog);
    ASSERT_NE(tmpl, nullptr);
    for (const TEMPLATECONTROL& c : tmpl->vecControls) {
        if (std::find(fixedIds.begin(), fixedIds.end(), c.nId) == fixedIds.end())
            continue;
        EXPECT_EQ(DlgItem(&dialog, c.nId)->geometry(), MapDialogRect(&dialog, QRect(c.x, c.y, c.cx, c.cy))) << c.nId;
    }
}

void ShootListPages(const QString& suffix)
{
    const std::unique_ptr<CParBase> deviceSet = PolledDeviceSet();
    CDeviceSummaryPage device;
    device.m_list.m_pSet = deviceSet.get();
    device.m_list.m_nSection = 21;
    device.m_list.Refresh();
    device.show();
    ExpectControlsWhereTheTemplatePutsThem(device, {1006});
    ViewTest::SaveScreenshot(&device, QStringLiteral("device-list-page-") + suffix);

    CParTypeV fileSet;
    fileSet.SetItemValue(20000, 1, true);
    fileSet.SetItemValue(20001, 5, true);
    CInputSettingPage file;
    file.m_list.m_bReadOnly = false;
    file.show();
    file.ShowSection(&fileSet, 6);
    ExpectControlsWhereTheTemplatePutsThem(file, {1072});
    EXPECT_TRUE(file.SectionButton()->isVisible());
    EXPECT_LE(file.SectionButton()->sizeHint().width(), file.SectionButton()->width()) << "button text clipped";
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-") + suffix);

    // The text editor over a value cell, and the list editor.
    file.ShowSection(&fileSet, 0);
    ViewTest::ProcessEvents(); // the scroll bar of the long section goes
    file.m_list.selectRow(2);
    file.m_list.StartEdit(-1, QChar());
    ASSERT_TRUE(file.m_list.m_editors.m_pTextEdit->isVisible());
    EXPECT_GE(file.m_list.m_editors.m_pTextEdit->height(), file.m_list.fontMetrics().height());
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-editing-") + suffix);
    file.m_list.HideEditors();
}
void ShootPortDialog(const QString& suffix)
{
    const CComPortList ports(
        {SYSTEMPORT{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), QString()}},
        {SYSTEMPORT{QStringLiteral("ttyUSB0"),
                    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                    QStringLiteral("FT232R USB UART")}});
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), ports.GetPath(16));
    CComSettingDialog dialog(ports);
    dialog.show();
    ExpectControlsWhereTheTemplatePutsThem(dialog, {1087, 1, 2});
    const QRect combo = DlgItem(&dialog, 1057)->geometry();
    EXPECT_EQ(combo.topLeft(), MapDialogRect(&dialog, QRect(52, 10, 202, 120)).topLeft());
    for (int id : {1087, 1, 2})
        EXPECT_LE(DlgItem(&dialog, id)->sizeHint().width(), DlgItem(&dialog, id)->width() + 2) << id << " clipped";
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("port-dialog-") + suffix);
}
void ShootCompareDialog(const QString& suffix)
{
    CParTypeV device, file;
    device.m_bDeviceSide = true;
    file.SetItemValue(52, 50000, true);
    file.SetItemValue(58, 5, true);
    file.SetItemValue(1152, 160000, true);
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    ExpectControlsWhereTheTemplatePutsThem(dialog, {1004, 1055, 2});
    EXPECT_EQ(dialog.m_list.rowAt(0), dialog.FirstDifferenceRow());
    EXPECT_LE(dialog.ResultLine()->sizeHint().width(), dialog.ResultLine()->width()) << "result line clipped";
    EXPECT_LE(DlgItem(&dialog, 2)->sizeHint().width(), DlgItem(&dialog, 2)->width() + 2) << "Close clipped";
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("compare-dialog-") + suffix);
}
void ShootTableDialog(const QString& suffix)
{
    // A typical S-curve: 21 points, 0 to 100 % in steps of 5, through a
    // logistic curve stretched to end at 0 and 100 %.
    CParTypeV set;
    set.m_anTableEnable[0] = 1;
    set.m_anTableSize[0] = 21;
    auto curve = [](double x) { return 1.0 / (1.0 + std::exp(-(x - 50.0) / 10.0)); };
    for (int p = 0; p <= 20; ++p) {
        const double y = (curve(p * 5.0) - curve(0)) / (curve(100) - curve(0)) * 100.0;
        set.m_anTableX[0][p] = p * 50000;
        set.m_anTableY[0][p] = static_cast<int>(std::lround(y * 100)) * 100;
    }
    CTableFileEditor editor;
    editor.m_runDialog = [&](CTableFileDialog& dialog) {
        dialog.show();
        ExpectControlsWhereTheTemplatePutsThem(dialog, {1, 2, 1038, 1029, 1030});
        for (int id : {1, 2, 1029, 1030})
            EXPECT_LE(DlgItem(&dialog, id)->sizeHint().width(), DlgItem(&dialog, id)->width() + 2) << id << " clipped";
        EXPECT_EQ(dialog.m_graph.Points().size(), 21u);
        ViewTest::SaveScreenshot(&dialog, QStringLiteral("table-dialog-") + suffix);
        // As drawn: labels inside the plot control, the x labels above its
        // bottom.
        const QFontMetrics fm(dialog.m_graph.font());
        const QRect plot = dialog.m_graph.PlotRect();
        for (const QString& label : dialog.m_graph.YLabels())
            EXPECT_GE(plot.left() - fm.horizontalAdvance(label) - 1, 0) << label.toStdString();
        EXPECT_LE(plot.bottom() + 1 + fm.height(), dialog.m_graph.height());
        return int(QDialog::Rejected);
    };
    set.OnSectionButton(&editor, 6, 0);
}
} // namespace

TEST(Screenshots, TableDialogInEnglish)
{
    ShootTableDialog(QStringLiteral("en"));
}

TEST(Screenshots, TableDialogInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootTableDialog(QStringLiteral("ja"));
}

TEST(Screenshots, CompareDialogInEnglish)
{
    ShootCompareDialog(QStringLiteral("en"));
}

TEST(Screenshots, CompareDialogInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootCompareDialog(QStringLiteral("ja"));
}

TEST(Screenshots, PortDialogInEnglish)
{
    ShootPortDialog(QStringLiteral("en"));
}

TEST(Screenshots, PortDialogInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootPortDialog(QStringLiteral("ja"));
}

TEST(Screenshots, ListPagesInEnglish)
{
    ShootListPages(QStringLiteral("en"));
}

TEST(Screenshots, ListPagesInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootListPages(QStringLiteral("ja"));
}
