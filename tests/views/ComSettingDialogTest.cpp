/*
 * Drives the port dialog with a made-up port list, so the entries do not depend on the machine's
 * serial ports. A test chooses or types a port, clicks a button by its id, 1 for OK and 2 for
 * Cancel, and looks at the dialog's result, the profile and the recorded message boxes. The
 * profile section and that record are shared by all the dialogs, so a test that relies on one of
 * them sets it before it opens its dialog.
 */
#include "views/ComSettingDialog.h"

#include "ViewTestSupport.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "widgets/DialogTemplate.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
const QString kSection = QStringLiteral("ComSettings");

// Writes both entries straight to the profile, past the dialog. Some tests give a display name
// that fits no port, such as "as stored", to see whether OK has written it anew.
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

// Two USB adapters, the second known to udev by a stable name: positions 0
// and 1, then COM1 to COM16 at 2 to 17.
CComPortList TwoAdapters()
{
    // ttyUSB1 is in both lists but is offered once, under its stable path: position 1 opens the
    // by-id path and shows "USB-Serial Cable (ttyUSB1)". ttyUSB0 has no stable name and keeps its
    // /dev path.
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

// Reads the display role directly. itemText() would not do, since an editable QComboBox returns
// the edit role there, and in this dialog that is the path.
QString Shown(const CComSettingDialog& dialog, int position)
{
    return dialog.m_comboPort->itemData(position, Qt::DisplayRole).toString();
}

// A pseudo-terminal while it lives, as the simulator serves one.
class PseudoTerminal
{
public:
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The other side can be opened only after grantpt() and unlockpt().
    PseudoTerminal() : m_fd(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::grantpt(m_fd), 0);
        EXPECT_EQ(::unlockpt(m_fd), 0);
    }
    ~PseudoTerminal() { ::close(m_fd); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    // ptsname() returns a static buffer that its next call may overwrite, so the path is copied
    // into a QString at once.
    QString Path() const { return QString::fromLocal8Bit(::ptsname(m_fd)); }

private:
    int m_fd;
};
} // namespace

TEST(ComSettingDialog, ListsEveryPortAndShowsTheLanguageFilesTexts)
{
    StorePort(QStringLiteral("COM1"), QString());
    const CComPortList ports = TwoAdapters();
    CComSettingDialog dialog(ports);
    ASSERT_EQ(dialog.m_comboPort->count(), ports.GetCount());
    for (int i = 0; i < ports.GetCount(); ++i) {
        // The open list shows the readable names, the text field the name
        // that is opened.
        EXPECT_EQ(Shown(dialog, i), ports.GetDisplayName(i)) << i;
        EXPECT_EQ(dialog.m_comboPort->itemText(i), ports.GetPath(i)) << i;
    }
    EXPECT_EQ(Shown(dialog, 1), QStringLiteral("USB-Serial Cable (ttyUSB1)"));
    // COMn stands for /dev/ttyS(n-1) and sits at position n + 1 in this list, so COM1 is
    // /dev/ttyS0 at position 2.
    EXPECT_EQ(Shown(dialog, 2), QStringLiteral("COM1 (/dev/ttyS0)"));
    EXPECT_TRUE(dialog.m_comboPort->isEditable());
    EXPECT_EQ(dialog.windowTitle(), g_pResourceDatabase->GetGuiText(135, 0));
    EXPECT_EQ(DlgItem<QLabel>(&dialog, 1087)->text(), g_pResourceDatabase->GetGuiText(135, 1087));
    EXPECT_EQ(DlgItem<QLabel>(&dialog, 1087)->buddy(), dialog.m_comboPort);
    EXPECT_EQ(DlgItem<QPushButton>(&dialog, 1)->text(), g_pResourceDatabase->GetGuiText(135, 1));
    EXPECT_EQ(DlgItem<QPushButton>(&dialog, 2)->text(), g_pResourceDatabase->GetGuiText(135, 2));
}

// This run's port goes before the profile's. The port is then looked up by the device it names and
// not just by its spelling: com3 and /dev/ttyS2 both lead to COM3 at position 3 + 1 = 4. A port
// that is not found is kept as text with index -1, and never replaced by the first entry.
TEST(ComSettingDialog, PreselectsThePortInUseTheRunsOrElseTheProfiles)
{
    const CComPortList ports = TwoAdapters();
    struct Case
    {
        const char* stored;
        const char* thisRun; // the port given for this run, "" none
        int position;        // -1: not listed, the box shows the port as text
        const char* text;
    };
    const Case cases[] = {
        {"/dev/serial/by-id/usb-Vendor_Cable_A50285BI-if00-port0", "", 1,
         "/dev/serial/by-id/usb-Vendor_Cable_A50285BI-if00-port0"},
        {"/dev/ttyUSB0", "", 0, "/dev/ttyUSB0"},
        {"COM3", "", 4, "COM3"},
        {"\\\\.\\COM12", "", 13, "\\\\.\\COM12"},
        {"com3", "", 4, "COM3"},                    // the same device file as COM3
        {"/dev/ttyS2", "", 4, "COM3"},              // the same too
        {"/dev/ttyUSB1", "", -1, "/dev/ttyUSB1"},   // offered by its stable name only
        {"/dev/ttyUSB0 ", "", -1, "/dev/ttyUSB0 "}, // nothing trimmed
        {"", "", 0, "/dev/ttyUSB0"},                // none: the first port
        {"COM3", "/dev/pts/77", -1, "/dev/pts/77"}, // this run's port wins
        {"COM3", "/dev/ttyUSB0", 0, "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) {
        StorePort(QString::fromUtf8(c.stored), QStringLiteral("whatever"));
        CComSettingDialog dialog(ports, nullptr, QString::fromUtf8(c.thisRun));
        EXPECT_EQ(dialog.m_comboPort->currentIndex(), c.position) << c.stored << " " << c.thisRun;
        EXPECT_EQ(dialog.m_comboPort->currentText(), QString::fromUtf8(c.text)) << c.stored << " " << c.thisRun;
    }
}

TEST(ComSettingDialog, OkStoresTheChosenPortsNameAndDisplayNameAndCancelNothing)
{
    const CComPortList ports = TwoAdapters();
    StorePort(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"));
    {
        // Each dialog has its own block, so the profile is read after the dialog is gone and a
        // store made while it closes would show as well.
        CComSettingDialog dialog(ports);
        dialog.show();
        dialog.m_comboPort->setCurrentIndex(1);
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
        dialog.m_comboPort->setCurrentIndex(1);
        Click(dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.PortChanged());
        EXPECT_EQ(dialog.m_settings.m_strCOMPortName, ports.GetPath(1));
    }
    EXPECT_EQ(StoredName(), ports.GetPath(1));
    EXPECT_EQ(StoredDisplay(), QStringLiteral("USB-Serial Cable (ttyUSB1)"));
    // What the link reads back at its next connect.
    CComSettings settings;
    settings.Load();
    EXPECT_EQ(settings.m_strCOMPortName, ports.GetPath(1));
    EXPECT_EQ(settings.m_strCOMPortDisplayName, QStringLiteral("USB-Serial Cable (ttyUSB1)"));
}

// A port left as it was is accepted without a check that the device exists and without being
// rewritten in the list's spelling. With /dev/ttyS2 stored the box shows COM3, yet OK leaves
// /dev/ttyS2 in the profile. A port given for this run does not replace the stored COM3 either.
TEST(ComSettingDialog, OkWithThePortInUseStoresNothingAndTellsNoChange)
{
    const CComPortList ports = TwoAdapters();
    struct Case
    {
        const char* stored;
        const char* thisRun;
    };
    // The profile's port, one that is gone, the same device by another
    // name, and a port of this run that is not listed (and not there).
    const Case cases[] = {
        {"COM3", ""}, {"/dev/serial/by-id/usb-Gone", ""}, {"/dev/ttyS2", ""}, {"COM3", "/dev/pts/77"}};
    for (const Case& c : cases) {
        StorePort(QString::fromUtf8(c.stored), QStringLiteral("as stored"));
        TestSupport::ClearRecordedMessageBoxes();
        CComSettingDialog dialog(ports, nullptr, QString::fromUtf8(c.thisRun));
        dialog.show();
        Click(dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.stored;
        EXPECT_FALSE(dialog.PortChanged()) << c.stored;
        EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty()) << c.stored;
        EXPECT_EQ(StoredName(), QString::fromUtf8(c.stored));
        EXPECT_EQ(StoredDisplay(), QStringLiteral("as stored"));
    }
}

TEST(ComSettingDialog, ATypedPathIsTakenOnlyWhenItIsACharacterDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    QFile plain(root.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(root.mkpath(QStringLiteral("serial/by-path")));
    const QString byPath = root.filePath(QStringLiteral("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
    // The link has colons in its name and leads to a character device. It is accepted and stored
    // under its own path, not under that of its target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), byPath));
    // Has to live until the end of the test, because the path is gone once the descriptor is
    // closed.
    const PseudoTerminal pty;
    const QString missing = root.filePath(QStringLiteral("ttyUSB9"));

    struct Case
    {
        QString typed;
        QString refusal; // "" when taken
        QString stored;
    };
    // The message takes the name as typed and the path that was looked up. For a full path the two
    // are the same; the bare ttyNothing7 is looked up as /dev/ttyNothing7, so that case builds its
    // text itself.
    const auto refusal = [](const char* key, const QString& name) {
        return FormatMessageText(TestSupport::Message(key), {name, name});
    };
    const Case cases[] = {
        {pty.Path(), {}, pty.Path()},
        {QStringLiteral("  ") + pty.Path() + QStringLiteral(" "), {}, pty.Path()}, // blanks around are dropped
        {byPath, {}, byPath},
        {QStringLiteral("/dev/null"), {}, QStringLiteral("/dev/null")},
        {plain.fileName(), refusal("IDS_MSG_PORT_NOT_DEVICE", plain.fileName()), {}},
        {dir.path(), refusal("IDS_MSG_PORT_NOT_DEVICE", dir.path()), {}},
        {missing, refusal("IDS_MSG_PORT_MISSING", missing), {}},
        {QStringLiteral("ttyNothing7"),
         FormatMessageText(TestSupport::Message("IDS_MSG_PORT_MISSING"),
                           {QStringLiteral("ttyNothing7"), QStringLiteral("/dev/ttyNothing7")}),
         {}},
        {QString(), TestSupport::Message("IDS_MSG_PORT_EMPTY"), {}},
    };
    for (const Case& c : cases) {
        // An accepted case changes the profile, so each case starts again from COM3, and a refusal
        // can be checked to have left it there.
        StorePort(QStringLiteral("COM3"), QStringLiteral("COM3 (/dev/ttyS2)"));
        TestSupport::ClearRecordedMessageBoxes();
        CComSettingDialog dialog(TwoAdapters());
        dialog.show();
        // setEditText() changes the text and not the current index, as typing does. The index
        // still points to COM3, so OK has to go by the text.
        dialog.m_comboPort->setEditText(c.typed);
        Click(dialog, 1);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed.toStdString();
            EXPECT_TRUE(dialog.PortChanged());
            EXPECT_EQ(StoredName(), c.stored);
            // A typed port has no other name to show.
            EXPECT_EQ(StoredDisplay(), c.stored);
        } else {
            EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{c.refusal}) << c.typed.toStdString();
            // The dialog stays with the text, and nothing is stored.
            EXPECT_TRUE(dialog.isVisible()) << c.typed.toStdString();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_comboPort->currentText(), c.typed);
            EXPECT_EQ(StoredName(), QStringLiteral("COM3"));
            EXPECT_EQ(StoredDisplay(), QStringLiteral("COM3 (/dev/ttyS2)"));
        }
    }
}

TEST(ComSettingDialog, RefusalsSayWhyInBothLanguages)
{
    const QString missing = QStringLiteral("/dev/serial/by-path/nothing-here");
    QString english;
    {
        TestSupport::ClearRecordedMessageBoxes();
        CComSettingDialog dialog(TwoAdapters());
        dialog.m_comboPort->setEditText(missing);
        Click(dialog, 1);
        ASSERT_EQ(TestSupport::RecordedMessageBoxes().size(), 1);
        english = TestSupport::RecordedMessageBoxes().first();
    }
    // Switches the language before the second dialog is built and lasts until the end of the test,
    // which is why the English text is taken first.
    ViewTest::CJapanese japanese;
    TestSupport::ClearRecordedMessageBoxes();
    CComSettingDialog dialog(TwoAdapters());
    dialog.m_comboPort->setEditText(missing);
    Click(dialog, 1);
    ASSERT_EQ(TestSupport::RecordedMessageBoxes().size(), 1);
    const QString text = TestSupport::RecordedMessageBoxes().first();
    EXPECT_TRUE(english.contains(missing));
    EXPECT_TRUE(text.contains(missing));
    EXPECT_NE(text, english);
    EXPECT_TRUE(text.contains(QStringLiteral("ありません"))) << text.toStdString();
}

TEST(ComSettingDialog, NamesOfAnyLengthOrByteAreListedWhole)
{
    // The 256 characters begin with a null character and include line breaks, so a name handled as
    // a C string would end before its first visible character.
    QString odd;
    for (int c = 0; c < 256; ++c)
        odd += QChar(static_cast<char16_t>(c));
    const QString longName = QString(5000, QLatin1Char('x'));
    const CComPortList ports({}, {SYSTEMPORT{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), odd},
                                  SYSTEMPORT{QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), longName}});
    StorePort(QStringLiteral("/dev/ttyUSB1"), QString());
    CComSettingDialog dialog(ports);
    dialog.show();
    EXPECT_EQ(dialog.m_comboPort->currentIndex(), 1);
    EXPECT_EQ(Shown(dialog, 0), ports.GetDisplayName(0));
    // The tooltip has to carry the whole name, as an entry of 5000 characters does not fit on a
    // screen.
    EXPECT_EQ(dialog.m_comboPort->itemData(1, Qt::ToolTipRole).toString(), ports.GetDisplayName(1));
    EXPECT_FALSE(dialog.grab().isNull());
    // The dialog keeps its size; the open list stays within the screen.
    EXPECT_EQ(dialog.size(), MapDialogRect(&dialog, QRect(0, 0, 262, 62)).size());
}
