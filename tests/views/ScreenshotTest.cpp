// Pictures of the windows in both languages, for a person to look at; the
// test also checks that every control of a template is where it puts it.
#include "ViewTestSupport.h"
#include "device/DeviceInterface.h"
#include "language/LanguageModule.h"
#include "parameters/ParTypeV.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "shell/WidgetFileDialog.h"
#include "shell/WidgetMessageBox.h"
#include "support/SimLink.h"
#include "views/ComSettingDialog.h"
#include "views/CompareDialog.h"
#include "views/DeviceSummaryPage.h"
#include "views/EditText.h"
#include "views/InputSettingPage.h"
#include "views/TableFileDialog.h"
#include "widgets/DialogTemplate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A device set as a status poll of the simulated transmitter leaves it:
// live values, status and identity.
std::unique_ptr<CParBase> PolledDeviceSet()
{
    // The link must outlive the device, which holds a plain pointer to its comm object; locals are
    // destroyed in reverse order, so it is declared first.
    CSimLink link('V');
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    device.m_nDevicePage = 0;
    device.PollDevice();
    EXPECT_TRUE(device.m_bOnline);
    // The caller gets a copy of its own, because the polled set goes away with the device at the
    // end of this function.
    return device.m_pParSet->Clone();
}

// Checks just the controls listed in fixedIds and passes over the rest of the template, so a
// caller can leave out a control whose size is not the template's, as the port dialog does with
// its combo box.
void ExpectControlsWhereTheTemplatePutsThem(const QWidget& dialog, std::initializer_list<int> fixedIds)
{
    const DIALOGTEMPLATE* tmpl = DialogTemplateOf(&dialog);
    // A failed ASSERT returns from this helper alone; the calling function carries on and still
    // takes its picture.
    ASSERT_NE(tmpl, nullptr);
    for (const TEMPLATECONTROL& c : tmpl->vecControls) {
        if (std::find(fixedIds.begin(), fixedIds.end(), c.nId) == fixedIds.end())
            continue;
        // The template's numbers are dialog units, so they go through the dialog's own mapping to
        // pixels first; the match must then be exact, and a failure prints the control's id.
        EXPECT_EQ(DlgItem(&dialog, c.nId)->geometry(), MapDialogRect(&dialog, QRect(c.x, c.y, c.cx, c.cy))) << c.nId;
    }
}

void ShootListPages(const QString& suffix)
{
    // Declared before the page, because the list keeps a plain pointer to the set and the page
    // must be destroyed first.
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
    // A size hint wider than the button means that its text does not fit; Japanese and English
    // texts differ in length, so this is checked in both languages.
    EXPECT_LE(file.SectionButton()->sizeHint().width(), file.SectionButton()->width()) << "button text clipped";
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-") + suffix);

    // The text editor over a value cell, and the list editor.
    file.ShowSection(&fileSet, 0);
    ViewTest::ProcessEvents(); // the scroll bar of the long section goes
    file.m_list.selectRow(2);
    file.m_list.StartEdit(-1, QChar());
    // Stops here when no editor has opened, since the height check and the picture would say
    // nothing. The editor must be at least one line of the list's font high, or the text would be
    // cut off.
    ASSERT_TRUE(file.m_list.m_editors.m_pTextEdit->isVisible());
    EXPECT_GE(file.m_list.m_editors.m_pTextEdit->height(), file.m_list.fontMetrics().height());
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-editing-") + suffix);
    file.m_list.HideEditors();
}
void ShootPortDialog(const QString& suffix)
{
    // A made-up port list, so the picture does not depend on the serial ports of the machine that
    // runs the test. It has one port with a plain path and one with a long by-id path and a
    // description.
    const CComPortList ports(
        {SYSTEMPORT{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), QString()}},
        {SYSTEMPORT{QStringLiteral("ttyUSB0"),
                    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                    QStringLiteral("FT232R USB UART")}});
    // The stored port is set before the dialog is built; it is the path of entry 0, the entry
    // expected to be current further down.
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), ports.GetPath(0));
    CComSettingDialog dialog(ports);
    dialog.show();
    ExpectControlsWhereTheTemplatePutsThem(dialog, {1087, 1, 2});
    const QRect combo = DlgItem(&dialog, 1057)->geometry();
    // Just the corner is compared: as usual for a combo box in a Windows template, the height of
    // 120 includes the opened list, so the closed box is lower than that.
    EXPECT_EQ(combo.topLeft(), MapDialogRect(&dialog, QRect(52, 10, 202, 120)).topLeft());
    for (int id : {1087, 1, 2})
        EXPECT_LE(DlgItem(&dialog, id)->sizeHint().width(), DlgItem(&dialog, id)->width() + 2) << id << " clipped";
    EXPECT_EQ(dialog.m_comboPort->currentIndex(), 0);
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("port-dialog-") + suffix);

    // A port typed in: a stable name by the place the adapter is plugged in.
    dialog.m_comboPort->setEditText(QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
    // Setting the text leaves the cursor at its end, which scrolls a long path to its tail; moving
    // it to 0 shows the start of the path in the picture.
    dialog.m_comboPort->lineEdit()->setCursorPosition(0);
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("port-dialog-typed-") + suffix);
}
void ShootCompareDialog(const QString& suffix)
{
    // Both sets are handed to the dialog as pointers, so they are declared before it and outlive
    // it.
    CParTypeV device, file;
    device.m_bDeviceSide = true;
    // Values set on the file side alone, so that the comparison has differences to show.
    file.SetItemValue(52, 50000, true);
    file.SetItemValue(58, 5, true);
    file.SetItemValue(1152, 160000, true);
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    ExpectControlsWhereTheTemplatePutsThem(dialog, {1004, 1055, 2});
    // rowAt(0) is the row at the top edge of the visible part, so this checks that the dialog
    // opens already scrolled to its first difference.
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
    // Centred on 50 %, so the raw curve runs from about 0.0067 at 0 to about 0.9933 at 100; the
    // loop below stretches that range to the full scale.
    auto curve = [](double x) { return 1.0 / (1.0 + std::exp(-(x - 50.0) / 10.0)); };
    for (int p = 0; p <= 20; ++p) {
        // At p = 5, x is 25 %: curve(25) is about 0.0759, which stretches to about 7.01 %. The
        // ends come out as exactly 0 and 100.
        const double y = (curve(p * 5.0) - curve(0)) / (curve(100) - curve(0)) * 100.0;
        // Table values count ten-thousandths of a percent: 5 % is 50000, and the last point, p =
        // 20, is 1000000.
        set.m_anTableX[0][p] = p * 50000;
        // Rounds to hundredths of a percent before scaling to the table's unit: 7.0104 % becomes
        // 701, then 70100.
        set.m_anTableY[0][p] = static_cast<int>(std::lround(y * 100)) * 100;
    }
    CTableFileEditor editor;
    // Takes the place of running the dialog modally, which would wait for a user. The lambda
    // captures locals by reference, so it must not be called after this function returns.
    editor.m_runDialog = [&](CTableFileDialog& dialog) {
        dialog.show();
        ExpectControlsWhereTheTemplatePutsThem(dialog, {1, 2, 1038, 1029, 1030});
        for (int id : {1, 2, 1029, 1030})
            EXPECT_LE(DlgItem(&dialog, id)->sizeHint().width(), DlgItem(&dialog, id)->width() + 2) << id << " clipped";
        // Every point of the set has to arrive in the graph, the two end points included.
        EXPECT_EQ(dialog.m_graph.Points().size(), 21u);
        ViewTest::SaveScreenshot(&dialog, QStringLiteral("table-dialog-") + suffix);
        // As drawn: labels inside the plot control, the x labels above its
        // bottom.
        const QFontMetrics fm(dialog.m_graph.font());
        // Labels are measured with the graph's own font, against the plot rectangle in the graph's
        // coordinates.
        const QRect plot = dialog.m_graph.PlotRect();
        // A label needs its width plus one pixel to the left of the plot: with the plot starting
        // at 40, a label 39 wide still fits and one 40 wide does not.
        for (const QString& label : dialog.m_graph.YLabels())
            EXPECT_GE(plot.left() - fm.horizontalAdvance(label) - 1, 0) << label.toStdString();
        // QRect::bottom() is the last row inside the rectangle, so bottom + 1 is the first row
        // below the plot, where one line of text must fit.
        EXPECT_LE(plot.bottom() + 1 + fm.height(), dialog.m_graph.height());
        // Ends as if the user had cancelled.
        return int(QDialog::Rejected);
    };
    // The table goes through the set's own button handler instead of being put into a dialog here,
    // so the hook has to be in place before this call.
    set.OnSectionButton(&editor, 6, 0);
}

// A table that cannot be right: the fourth point lies left of the third.
void ShootFlaggedTableDialog(const QString& suffix)
{
    CTableFileDialog dialog;
    dialog.m_tableFile.m_vecX = {0, 250000, 500000, 450000, 750000, 1000000};
    dialog.m_tableFile.m_vecY = {0, 200000, 450000, 550000, 800000, 1000000};
    dialog.show();
    ViewTest::ProcessEvents();
    // Points count from 0: x falls from 500000 to 450000 at index 3, and the mark belongs on that
    // later point, not on the one before it.
    EXPECT_EQ(dialog.m_graph.m_nMarkedPoint, 3);
    const auto* line = DlgItem<QLabel>(&dialog, 1031);
    // The checks below measure the text and place of this line, which mean little while it is
    // hidden.
    ASSERT_TRUE(line->isVisible());
    EXPECT_FALSE(line->text().isEmpty());
    // The whole text fits the lines the template gives it.
    const QRect needed = line->fontMetrics().boundingRect(QRect(0, 0, line->width(), 10000),
                                                          Qt::TextWordWrap | Qt::AlignLeft, line->text());
    // The text was wrapped at the label's real width in a rectangle far taller than needed, so the
    // resulting height is what the text takes up, not what the label offers.
    EXPECT_LE(needed.height(), line->height()) << "line under the plot clipped";
    EXPECT_LE(line->geometry().bottom(), dialog.height());
    EXPECT_LE(dialog.m_graph.geometry().bottom(), line->geometry().top());
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("table-dialog-flagged-") + suffix);
}

// The lists' coloured cells on a dark desktop.
void ShootDarkPalette(const QString& suffix)
{
    CParTypeV fileSet;
    CInputSettingPage file;
    // Set on the page, from which Qt passes the palette on to the child widgets, the list among
    // them.
    file.setPalette(ViewTest::DarkPalette());
    file.m_list.m_bReadOnly = false;
    file.show();
    file.ShowSection(&fileSet, 0);
    ViewTest::ProcessEvents();
    // The viewport is grabbed, not the whole list, because visualRect() gives viewport
    // coordinates; a picture with headers and frame would be shifted against them.
    const QImage image = file.m_list.viewport()->grab().toImage();
    const QRect caption = file.m_list.visualRect(file.m_list.model()->index(1, 1));
    // A pixel counts as light when all three channels are 200 or more, so the dark palette's light
    // text would show up here, while a strongly coloured background does not.
    EXPECT_EQ(ViewTest::LightPixels(image, caption), 0);
    // Zero light pixels would also be true of a caption without text; some dark pixels show that
    // there is text and that it is dark.
    EXPECT_GT(ViewTest::DarkPixels(image, caption), 5);
    ViewTest::SaveScreenshot(&file, QStringLiteral("file-list-page-dark-") + suffix);

    const std::unique_ptr<CParBase> deviceSet = PolledDeviceSet();
    CDeviceSummaryPage device;
    device.setPalette(ViewTest::DarkPalette());
    device.m_list.m_pSet = deviceSet.get();
    device.m_list.m_nSection = 21;
    device.m_list.Refresh();
    device.show();
    ViewTest::SaveScreenshot(&device, QStringLiteral("device-list-page-dark-") + suffix);

    CParTypeV deviceSide, fileSide;
    deviceSide.m_bDeviceSide = true;
    fileSide.SetItemValue(52, 50000, true);
    fileSide.SetItemValue(58, 5, true);
    CCompareDialog compare(&deviceSide, &fileSide, 0x0F00);
    compare.setPalette(ViewTest::DarkPalette());
    compare.show();
    ViewTest::ProcessEvents();
    // The highlight of a selected row would replace the cell colours that are to be checked.
    compare.m_list.clearSelection();
    const QImage rows = compare.m_list.viewport()->grab().toImage();
    const int row = compare.FirstDifferenceRow();
    // The row is used as a model index below; a negative one would give empty rectangles with
    // nothing to count.
    ASSERT_GE(row, 0);
    for (int column = 0; column < compare.m_list.columnCount(); ++column) {
        const QRect cell = compare.m_list.visualRect(compare.m_list.model()->index(row, column));
        // The count leaves out two pixels at each side, so a cell 7 wide would have just 3 columns
        // left; hidden columns, with width 0, are passed over too.
        if (cell.width() < 8)
            continue;
        EXPECT_EQ(ViewTest::LightPixels(rows, cell), 0) << column;
    }
    ViewTest::SaveScreenshot(&compare, QStringLiteral("compare-dialog-dark-") + suffix);
}
} // namespace

TEST(Screenshots, TableDialogInEnglish)
{
    ShootTableDialog(QStringLiteral("en"));
}

TEST(Screenshots, TableDialogInJapanese)
{
    // A named object lives until the end of the test; an unnamed temporary would bring English
    // back before the dialog is built.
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

namespace
{
// A question the program asks, as its message box shows it: the standard
// buttons speak the language in use.
void ShootQuestion(const QString& suffix, const QStringList& buttonTexts)
{
    // Goes through the language database in use, so the same key gives the text in either
    // language; the check after it catches an empty one.
    const QString text = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_RETURN_TO_NORMAL")), {});
    ASSERT_FALSE(text.isEmpty());
    const std::unique_ptr<QMessageBox> box =
        CreateWidgetMessageBox(text, QString(), MessageIcon::Question, MessageButtons::YesNoCancel);
    // Shown without exec(), which would block until somebody answers.
    box->show();
    ViewTest::ProcessEvents();
    // Button texts are compared with their "&" shortcut marks, in the order Yes, No, Cancel that
    // the callers use.
    const QStringList shown = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text(),
                               box->button(QMessageBox::Cancel)->text()};
    EXPECT_EQ(shown, buttonTexts);
    for (QAbstractButton* button : box->buttons())
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString() << " clipped";
    ViewTest::SaveScreenshot(box.get(), QStringLiteral("question-") + suffix);
}

// The open dialog of the parameter files, as the program sets it up.
void ShootOpenDialog(const QString& suffix, const QString& openText)
{
    QFileDialog dialog;
    // Qt then draws the dialog itself; a desktop's native dialog has no child widgets to find
    // below and cannot be grabbed as a picture.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    FILEDIALOGREQUEST request;
    request.strTitle = QStringLiteral("Open File.");
    request.strFilter = LangMessage(QStringLiteral("IDS_FILTER"));
    request.strDefaultExtension = QStringLiteral("cfg");
    SetUpFileDialog(dialog, request);
    // A folder as a commissioning leaves it, in the build folder (the same
    // for both languages): a backup folder and a few parameter files, so the
    // picture shows the list's columns.
    const QDir folder(QStringLiteral(ORV_SCREENSHOT_DIR "/../open-dialog-folder"));
    // mkpath() also succeeds when the folder is already there, so the second language and later
    // runs can use it again.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    for (const char* name : {"line-4-north-cabinet-TT-101.cfg", "line-4-north-cabinet-FT-201.cfg", "tx01.cfg"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        // WriteOnly empties an existing file first, so each run leaves the same size.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(24000, ';'));
    }
    dialog.setDirectory(folder.absolutePath());
    dialog.show();
    // The list is filled by a thread of its own.
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The list is found by the object name that Qt's own dialog gives it; without it there is
    // nothing to wait for.
    ASSERT_NE(list, nullptr);
    // Four rows are the backup folder and the three files. They are counted below the view's root
    // index, as the model holds the file system above that folder too; the wait ends after 10
    // seconds at the latest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 4; }, 10000));
    ViewTest::ProcessEvents();
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), openText);
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("open-dialog-") + suffix);
}
} // namespace

TEST(Screenshots, QuestionInEnglish)
{
    ShootQuestion(QStringLiteral("en"), {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")});
}

// Never はい in the text with Yes on the button: Qt's own texts are Japanese
// too.
TEST(Screenshots, QuestionInJapanese)
{
    ViewTest::CJapanese japanese;
    // Checked first, so that a missing translation is reported as such and not as a mismatch of
    // button texts.
    ASSERT_TRUE(IsQtLanguageModuleLoaded()) << "Qt's Japanese texts (qtbase_ja.qm) are not installed";
    ShootQuestion(QStringLiteral("ja"),
                  {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")});
}

TEST(Screenshots, OpenDialogInEnglish)
{
    ShootOpenDialog(QStringLiteral("en"), QStringLiteral("&Open"));
}

TEST(Screenshots, OpenDialogInJapanese)
{
    ViewTest::CJapanese japanese;
    // The button text comes from Qt's translation, not from the program's language file, so this
    // also depends on the Qt language module.
    ShootOpenDialog(QStringLiteral("ja"), QStringLiteral("開く(&O)"));
}

TEST(Screenshots, FlaggedTableDialogInEnglish)
{
    ShootFlaggedTableDialog(QStringLiteral("en"));
}

TEST(Screenshots, FlaggedTableDialogInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootFlaggedTableDialog(QStringLiteral("ja"));
}

TEST(Screenshots, DarkPaletteInEnglish)
{
    ShootDarkPalette(QStringLiteral("en"));
}

TEST(Screenshots, DarkPaletteInJapanese)
{
    ViewTest::CJapanese japanese;
    ShootDarkPalette(QStringLiteral("ja"));
}
