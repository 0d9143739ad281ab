/*
 * Checks how the list of serial ports is put together and searched. Ports reported by the kernel
 * and by udev are merged by name and come first, adapters before built-in ttyS ports; behind them
 * stand the defaults COM1 to COM16, less those whose number a present built-in port already has.
 * The tests hand the two sources to the constructor, or have KernelPorts and FromTree read them
 * from folders laid out like /sys and /dev. FindPort and SamePort then compare names by the device
 * they open, where COMn means /dev/ttyS(n-1). Some tests use real devices such as /dev/null and a
 * pseudo-terminal.
 */
#include "link/ComPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
// A port as a source reports it, with its path directly under /dev. The kernel gives no
// description, so lists standing for it leave that empty.
SYSTEMPORT Port(const char* name, const char* description = "")
{
    return SYSTEMPORT{QString::fromLatin1(name), QStringLiteral("/dev/") + QLatin1String(name),
                      QString::fromUtf8(description)};
}

struct Entry
{
    int position;
    const char* path;
    const char* display;
};

// Checks the listed positions and leaves the others alone. A position past the end reads as empty
// texts, so a list that is too short shows up as a mismatch and not as a crash.
void ExpectEntries(const CComPortList& list, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        EXPECT_EQ(list.GetPath(e.position), QString::fromUtf8(e.path)) << e.position;
        EXPECT_EQ(list.GetDisplayName(e.position), QString::fromUtf8(e.display)) << e.position;
    }
}

// Builds one entry of the kernel's terminal folder. The "device" subfolder marks a terminal with
// hardware behind it, and "type" holds the UART type; nullptr leaves that file out. An ASSERT in
// here ends just this helper, and the calling test goes on.
void MakeTtyEntry(const QDir& root, const char* name, bool withDevice, const char* type)
{
    const QString entry = root.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(QDir().mkpath(entry));
    if (withDevice) {
        ASSERT_TRUE(QDir().mkpath(entry + QStringLiteral("/device")));
    }
    if (type) {
        QFile file(entry + QStringLiteral("/type"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The kernel ends such files with a newline, so the reader has to cope with "0\n" as well
        // as with "0".
        file.write(QByteArray(type) + "\n");
    }
}
} // namespace

TEST(ComPortList, WithoutSystemPortsListsTheSixteenDefaults)
{
    const CComPortList list({}, {});
    ASSERT_EQ(list.GetCount(), 16);
    // Each shows the file it opens.
    ExpectEntries(list, {{0, "COM1", "COM1 (/dev/ttyS0)"},
                         {8, "COM9", "COM9 (/dev/ttyS8)"},
                         {9, "\\\\.\\COM10", "COM10 (/dev/ttyS9)"},
                         {11, "\\\\.\\COM12", "COM12 (/dev/ttyS11)"},
                         {15, "\\\\.\\COM16", "COM16 (/dev/ttyS15)"}});
}

TEST(ComPortList, PositionsOutsideTheListGiveEmptyTexts)
{
    const CComPortList list({}, {Port("ttyUSB0", "Adapter")});
    // One adapter and 16 defaults make 17 entries, so 16 is the last valid position and 17 the
    // first one outside.
    ASSERT_EQ(list.GetCount(), 17);
    for (int position : {-1, 17, 1000}) {
        EXPECT_EQ(list.GetPath(position), QString()) << position;
        EXPECT_EQ(list.GetDisplayName(position), QString()) << position;
    }
    EXPECT_EQ(list.GetPath(0), QStringLiteral("/dev/ttyUSB0"));
}

TEST(ComPortList, APresentBuiltInPortComesFirstInsteadOfTheDefaultOfItsNumber)
{
    // ttyS2 counts from zero and is COM3. It takes the place of that default, so the total stays
    // at 16: one present port and 15 defaults, with COM4 right behind COM2.
    const CComPortList list({Port("ttyS2")}, {});
    ASSERT_EQ(list.GetCount(), 16);
    EXPECT_EQ(list.GetPresentCount(), 1);
    ExpectEntries(list, {{0, "/dev/ttyS2", "COM3 (ttyS2)"},
                         {1, "COM1", "COM1 (/dev/ttyS0)"},
                         {2, "COM2", "COM2 (/dev/ttyS1)"},
                         {3, "COM4", "COM4 (/dev/ttyS3)"},
                         {15, "\\\\.\\COM16", "COM16 (/dev/ttyS15)"}});
}

TEST(ComPortList, UdevEntryWinsOverTheKernelEntryOfTheSamePort)
{
    // Both ports are in both sources and must appear once, with udev's description. That leaves 2
    // present ports and, as ttyS0 stands for COM1, 15 defaults. The adapter leads although ttyS0
    // was given first.
    const CComPortList list({Port("ttyS0"), Port("ttyUSB0")},
                            {Port("ttyS0", "Onboard UART"), Port("ttyUSB0", "USB-Serial Controller")});
    ASSERT_EQ(list.GetCount(), 17);
    EXPECT_EQ(list.GetPresentCount(), 2);
    ExpectEntries(list, {{0, "/dev/ttyUSB0", "USB-Serial Controller (ttyUSB0)"},
                         {1, "/dev/ttyS0", "Onboard UART (ttyS0)"},
                         {2, "COM2", "COM2 (/dev/ttyS1)"}});
}

TEST(ComPortList, DisplayNameMentionsThePortOnce)
{
    struct Case
    {
        const char* description;
        const char* display;
    };
    // The port name is added in brackets unless the description already contains it, so the user
    // can tell two equal adapters apart without reading the name twice. With no description the
    // name stands alone.
    const Case cases[] = {
        {"FT232R USB UART", "FT232R USB UART (ttyUSB0)"},
        {"Adapter on ttyUSB0", "Adapter on ttyUSB0"},
        {"Adapter on TTYUSB0", "Adapter on TTYUSB0 (ttyUSB0)"}, // the test counts case, as the program's does
        {"", "ttyUSB0"},
    };
    for (const Case& c : cases) {
        const CComPortList list({}, {Port("ttyUSB0", c.description)});
        EXPECT_EQ(list.GetDisplayName(0), QString::fromUtf8(c.display)) << c.description;
    }
}

TEST(ComPortList, AdaptersComeFirstSortedByFamilyAndNumber)
{
    // Numbers are compared as numbers: ttyUSB2 comes before ttyUSB10, which a plain text
    // comparison would turn round. ttyUSB2 is in both sources and counts once, so 3 adapters and
    // 16 defaults make 19.
    const CComPortList list({Port("ttyUSB10"), Port("ttyUSB2"), Port("ttyACM0")}, {Port("ttyUSB2", "Cable")});
    ASSERT_EQ(list.GetCount(), 19);
    EXPECT_EQ(list.GetPresentCount(), 3);
    ExpectEntries(list, {{0, "/dev/ttyACM0", "ttyACM0"},
                         {1, "/dev/ttyUSB2", "Cable (ttyUSB2)"},
                         {2, "/dev/ttyUSB10", "ttyUSB10"},
                         {3, "COM1", "COM1 (/dev/ttyS0)"},
                         {18, "\\\\.\\COM16", "COM16 (/dev/ttyS15)"}});
}

TEST(ComPortList, BuiltInPortsFollowTheAdaptersAndAHighOneKeepsEveryDefault)
{
    // ttyS3 replaces COM4. ttyS20 is COM21, which is beyond the defaults and replaces none, so
    // there are 3 present ports and 15 defaults. COM1 to COM3 take positions 3 to 5, and COM5
    // follows at 6.
    const CComPortList list({Port("ttyS20"), Port("ttyS3")}, {Port("ttyUSB0")});
    ASSERT_EQ(list.GetCount(), 18);
    EXPECT_EQ(list.GetPresentCount(), 3);
    ExpectEntries(list, {{0, "/dev/ttyUSB0", "ttyUSB0"},
                         {1, "/dev/ttyS3", "COM4 (ttyS3)"},
                         {2, "/dev/ttyS20", "COM21 (ttyS20)"},
                         {3, "COM1", "COM1 (/dev/ttyS0)"},
                         {6, "COM5", "COM5 (/dev/ttyS4)"},
                         {17, "\\\\.\\COM16", "COM16 (/dev/ttyS15)"}});
}

TEST(ComPortList, BuiltInPortNamesAreRecognisedExactly)
{
    struct Case
    {
        const char* name;
        int number;
    };
    // The whole name must be "ttyS" and digits; anything before, between or after gives -1. The
    // number is the kernel's and counts from zero, one less than the COM number.
    const Case cases[] = {{"ttyS0", 0}, {"ttyS31", 31}, {"ttyS", -1}, {"ttyUSB0", -1}, {"ttyS1a", -1}, {"xttyS1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CComPortList::BuiltInPortNumber(QString::fromLatin1(c.name)), c.number) << c.name;
}

TEST(ComPortList, KernelSourceTakesPortsWithADeviceAndAUart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // The four entries cover the rule: a type other than 0 is taken, type 0 is not, a terminal
    // with no device behind it is not, and an adapter with no type file is. A missing type must
    // therefore not be read as 0.
    MakeTtyEntry(root, "ttyS0", true, "4");
    MakeTtyEntry(root, "ttyS1", true, "0"); // placeholder without a UART
    MakeTtyEntry(root, "tty0", false, nullptr);
    MakeTtyEntry(root, "ttyUSB0", true, nullptr);

    const QList<SYSTEMPORT> ports = CComPortList::KernelPorts(dir.path());
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].strName, QStringLiteral("ttyS0"));
    EXPECT_EQ(ports[0].strPath, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ports[1].strName, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(ports[1].strPath, QStringLiteral("/dev/ttyUSB0"));
    // A missing folder means no ports and is no failure, so the defaults can still be listed.
    EXPECT_TRUE(CComPortList::KernelPorts(root.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(ComPortList, ThisMachinesListHoldsEveryDefaultPortOnceAfterThePresentOnes)
{
    // Reads the ports of the computer the test runs on. What is present there is unknown, so the
    // checks below are ones that hold on any machine.
    const CComPortList list;
    ASSERT_GE(list.GetCount(), 16);
    for (int n = 1; n <= 16; ++n) {
        // Either the default name (after the present ports) or the built-in
        // port of the same number (among them).
        int found = 0;
        for (int position = 0; position < list.GetCount(); ++position) {
            const QString path = list.GetPath(position);
            if (path == CComPortList::PortNameForm(n)) {
                EXPECT_GE(position, list.GetPresentCount()) << n;
                ++found;
            } else if (path == QStringLiteral("/dev/ttyS%1").arg(n - 1)) {
                EXPECT_LT(position, list.GetPresentCount()) << n;
                ++found;
            }
        }
        // Zero would mean that a port number was lost when the lists were merged, and two that the
        // default stayed although its port is present.
        EXPECT_EQ(found, 1) << n;
    }
}

TEST(ComPortList, AnAdapterIsOpenedByItsStableNameSoAReplugKeepsItsEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("dev/serial/by-id")));
    const QString byId = root.filePath(QStringLiteral("dev/serial/by-id"));
    // Ordinary files stand for the devices, since just the link target is compared here. The
    // lambda uses EXPECT because ASSERT returns without a value, which a function returning a file
    // name can't do.
    auto makeDevice = [&](const char* name) {
        QFile file(root.filePath(QStringLiteral("dev/") + QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString usb0 = makeDevice("ttyUSB0");
    const QString usb1 = makeDevice("ttyUSB1");
    const QString other = makeDevice("ttyACM0");
    const QString stable = byId + QStringLiteral("/usb-Vendor_Cable_A50285BI-if00-port0");
    // Relative, the way udev writes these links: from dev/serial/by-id, "../../ttyUSB0" leads to
    // dev/ttyUSB0. The next link is absolute, so both kinds must be followed before targets are
    // compared.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"), stable));
    ASSERT_TRUE(QFile::link(other, byId + QStringLiteral("/usb-Other_Modem-if00")));

    EXPECT_EQ(CComPortList::StableNameOf(usb0, byId), stable);
    // No link leads to ttyUSB1 yet, so the answer is empty. The same goes for a device that
    // doesn't exist and for a missing by-id folder, which a computer without adapters may well
    // have.
    EXPECT_EQ(CComPortList::StableNameOf(usb1, byId), QString());
    EXPECT_EQ(CComPortList::StableNameOf(root.filePath(QStringLiteral("dev/missing")), byId), QString());
    EXPECT_EQ(CComPortList::StableNameOf(usb0, root.filePath(QStringLiteral("nowhere"))), QString());

    // Plugged in again, the adapter is ttyUSB1; its stable name stays.
    ASSERT_TRUE(QFile::remove(stable));
    // The old link had to be removed first, because QFile::link doesn't overwrite an existing
    // name.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB1"), stable));
    EXPECT_EQ(CComPortList::StableNameOf(usb1, byId), stable);
    EXPECT_EQ(CComPortList::StableNameOf(usb0, byId), QString());
}

namespace
{
// A device tree of a computer in a test folder: /sys/class/tty entries,
// device files under /dev and stable names under /dev/serial/by-id.
class DeviceTree
{
public:
    // Creates the folders but no ports. Making dev/serial/by-id also makes dev, so DeviceFile can
    // write there at once.
    DeviceTree()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_roots.strDev = Path("dev");
        m_roots.strById = Path("dev/serial/by-id");
        m_roots.strSysTty = Path("sys/class/tty");
        EXPECT_TRUE(QDir().mkpath(m_roots.strById));
        EXPECT_TRUE(QDir().mkpath(m_roots.strSysTty));
    }

    QString Path(const char* relative) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(relative)); }

    // A terminal device the kernel knows, with a UART type (nullptr: none
    // given) and, when withFile, its device file.
    void Kernel(const char* name, const char* type, bool withFile)
    {
        // The "device" folder is always made, so whether the port counts as present depends on the
        // type and on the device file.
        MakeTtyEntry(QDir(m_roots.strSysTty), name, true, type);
        if (withFile)
            DeviceFile(name);
    }

    // Creates the device file alone. Used without Kernel, it gives a port that the kernel folder
    // doesn't know.
    void DeviceFile(const char* name)
    {
        QFile file(QDir(m_roots.strDev).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Links a stable name to a device in this tree and returns the link's full path, which is what
    // GetPath should answer for that adapter. The target need not exist; a link to nowhere plays
    // an unplugged adapter.
    QString StableName(const char* name, const char* target)
    {
        const QString link = QDir(m_roots.strById).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(QStringLiteral("../../") + QLatin1String(target), link));
        return link;
    }

    // The roots point into the temporary folder, which goes away with the tree, so the tree must
    // live as long as they are read.
    const PORTROOTS& Roots() const { return m_roots; }

private:
    QTemporaryDir m_dir;
    PORTROOTS m_roots;
};
} // namespace

TEST(ComPortList, ATreesPresentPortsComeFirstAdaptersByStableNameThenBuiltInThenTheOtherDefaults)
{
    DeviceTree tree;
    tree.Kernel("ttyS0", "4", true);
    tree.Kernel("ttyS1", "0", true);  // the driver found no UART
    tree.Kernel("ttyS3", "4", false); // no device file
    tree.Kernel("ttyS5", "4", true);
    tree.Kernel("ttyUSB0", nullptr, true);
    tree.Kernel("ttyUSB1", nullptr, true);
    const QString stable = tree.StableName("usb-Vendor_Cable_A50285BI-if00-port0", "ttyUSB1");
    tree.StableName("usb-Gone_Adapter-if00-port0", "ttyUSB9"); // unplugged: leads nowhere
    tree.DeviceFile("ttyACM0");
    tree.StableName("usb-Modem_Maker_Modem-if00", "ttyACM0"); // known by its stable name only

    const CComPortList list = CComPortList::FromTree(tree.Roots());
    // Five ports are present: ttyACM0, ttyUSB0, ttyUSB1, ttyS0 and ttyS5. The two built-in ones
    // stand for COM1 and COM6, which leaves 14 of the 16 defaults.
    ASSERT_EQ(list.GetCount(), 5 + 14);
    EXPECT_EQ(list.GetPresentCount(), 5);
    const QString modem = tree.Path("dev/serial/by-id/usb-Modem_Maker_Modem-if00");
    // Adapters are ordered by device name, here ttyACM0, ttyUSB0, ttyUSB1, even where they are
    // opened by a stable name. Sorted by path, the two stable names would stand together.
    EXPECT_EQ(list.GetPath(0), modem);
    // With no description from udev, the file name of the link serves as one, and the device name
    // follows in brackets.
    EXPECT_EQ(list.GetDisplayName(0), QStringLiteral("usb-Modem_Maker_Modem-if00 (ttyACM0)"));
    EXPECT_EQ(list.GetPath(1), tree.Path("dev/ttyUSB0"));
    EXPECT_EQ(list.GetDisplayName(1), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(list.GetPath(2), stable);
    EXPECT_EQ(list.GetDisplayName(2), QStringLiteral("usb-Vendor_Cable_A50285BI-if00-port0 (ttyUSB1)"));
    EXPECT_EQ(list.GetPath(3), tree.Path("dev/ttyS0"));
    EXPECT_EQ(list.GetDisplayName(3), QStringLiteral("COM1 (ttyS0)"));
    EXPECT_EQ(list.GetPath(4), tree.Path("dev/ttyS5"));
    EXPECT_EQ(list.GetDisplayName(4), QStringLiteral("COM6 (ttyS5)"));
    // The defaults that no present port stands for, in their order.
    QStringList rest;
    for (int position = 5; position < list.GetCount(); ++position)
        rest << list.GetPath(position);
    QStringList expected;
    // 1 and 6 are missing because ttyS0 and ttyS5 are present. 2 and 4 stay: ttyS1 has no UART and
    // ttyS3 no device file, so neither counts as present.
    for (int n : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        expected << CComPortList::PortNameForm(n);
    EXPECT_EQ(rest, expected);
}

TEST(ComPortList, UdevNamesWinButNeverReplaceAStableNameByAPlainPath)
{
    DeviceTree tree;
    tree.Kernel("ttyUSB0", nullptr, true);
    const QString stable = tree.StableName("usb-Vendor_Cable_A50285BI-if00-port0", "ttyUSB0");
    // The udev entry describes the port better but knows it by its plain path. The merge takes the
    // description from the one and the path from the other, so the port is still found after it
    // gets another number.
    const CComPortList list = CComPortList::FromTree(
        tree.Roots(),
        {SYSTEMPORT{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB-Serial Cable")}});
    ASSERT_EQ(list.GetPresentCount(), 1);
    EXPECT_EQ(list.GetPath(0), stable);
    EXPECT_EQ(list.GetDisplayName(0), QStringLiteral("USB-Serial Cable (ttyUSB0)"));
}

TEST(ComPortList, AnEmptyTreeListsTheSixteenDefaults)
{
    DeviceTree tree;
    const CComPortList list = CComPortList::FromTree(tree.Roots());
    EXPECT_EQ(list.GetPresentCount(), 0);
    ASSERT_EQ(list.GetCount(), 16);
    EXPECT_EQ(list.GetPath(0), QStringLiteral("COM1"));
}

TEST(ComPortList, FindsThePortByItsTextFirstThenByTheDeviceItOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = QDir(dir.path()).filePath(QStringLiteral("null-port"));
    // /dev/null exists on any such system, so a link to it gives two names for one real device
    // without needing a serial port.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    const CComPortList list({Port("ttyS2"), SYSTEMPORT{QStringLiteral("null"), link, QString()}}, {});
    // 0: the link, 1: /dev/ttyS2, then COM1, COM2, COM4, ...
    struct Case
    {
        QString name;
        int position;
    };
    // COM3 has no entry of its own, since ttyS2 replaced it; it is found at 1 through the device
    // it opens. COM1 and COM2 are at 2 and 3, and from COM4 on position and number agree, so COM12
    // is at 12. Letter case is ignored in "com3", but a trailing space is not cut off.
    const Case cases[] = {
        {link, 0},
        {QStringLiteral("/dev/null"), 0}, // the same device
        {QStringLiteral("/dev/ttyS2"), 1},
        {QStringLiteral("COM3"), 1}, // the port number's device
        {QStringLiteral("com3"), 1},
        {QStringLiteral("COM1"), 2},
        {QStringLiteral("\\\\.\\COM12"), 12},
        {QStringLiteral("/dev/ttyS2 "), -1},
        {QStringLiteral("/dev/pts/77"), -1},
        {QString(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindPort(c.name), c.position) << c.name.toStdString();
}

TEST(ComPortList, SamePortComparesTheDeviceOpened)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    // A COM name and a ttyS path are the same port when the numbers differ by one, as COM12 and
    // ttyS11 do. An empty name is no port, so it equals nothing, not even another empty name.
    const Case cases[] = {
        {"COM1", "COM1", true},
        {"COM1", "/dev/ttyS0", true},
        {"\\\\.\\COM12", "/dev/ttyS11", true},
        {"COM1", "COM2", false},
        {"/dev/ttyUSB0", "ttyUSB0", true}, // a bare name is looked for in /dev
        {"/dev/pts/77", "/dev/pts/78", false},
        {"", "", false},
        {"COM1", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CComPortList::SamePort(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same)
            << c.a << " " << c.b;
        // Asked the other way round as well, because the answer must not depend on which name
        // comes first.
        EXPECT_EQ(CComPortList::SamePort(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), c.same)
            << c.b << " " << c.a;
    }
    // Two names that lead to the same existing file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = QDir(dir.path()).filePath(QStringLiteral("by-path-port"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    EXPECT_TRUE(CComPortList::SamePort(link, QStringLiteral("/dev/null")));
    // /dev/zero is a character device too, so being of the same kind is not enough; it has to be
    // the same device.
    EXPECT_FALSE(CComPortList::SamePort(link, QStringLiteral("/dev/zero")));
}

TEST(ComPortList, OnlyACharacterDeviceIsAPortToOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    QFile plain(root.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Named like a link under /dev/serial/by-path. The colons and dots are part of the file name
    // and must not disturb the check.
    const QString byPath = root.filePath(QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-port0"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), byPath));
    // The link itself exists but its target doesn't. The check follows links, so this counts as
    // missing and not as the wrong kind of file.
    const QString dangling = root.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nothing")), dangling));
    // A pseudo-terminal, as the simulator serves.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end of a pseudo-terminal can be opened only after grantpt and unlockpt, in this
    // order.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a buffer that its next call overwrites, so the name is copied at once. The
    // device exists while the master is open, which is why the master is closed after the loop.
    const QString pty = QString::fromLocal8Bit(::ptsname(master));

    using Check = CComPortList::PathCheck;
    // A link is judged by what it leads to. A file or folder that exists but is no character
    // device gets a different answer from a name that leads nowhere, and an empty name counts
    // among the latter.
    const std::pair<QString, Check> cases[] = {
        {QStringLiteral("/dev/null"), Check::Ok},
        {pty, Check::Ok},
        {byPath, Check::Ok},
        {plain.fileName(), Check::NotCharacterDevice},
        {dir.path(), Check::NotCharacterDevice},
        {dangling, Check::Missing},
        {root.filePath(QStringLiteral("missing")), Check::Missing},
        {QString(), Check::Missing},
    };
    for (const auto& [name, check] : cases)
        EXPECT_EQ(CComPortList::CheckDevicePath(name), check) << name.toStdString();
    ::close(master);
}
