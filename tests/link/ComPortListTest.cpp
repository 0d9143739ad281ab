#include "link/ComPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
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

void ExpectEntries(const CComPortList& list, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        EXPECT_EQ(list.GetPath(e.position), QString::fromUtf8(e.path)) << e.position;
        EXPECT_EQ(list.GetDisplayName(e.position), QString::fromUtf8(e.display)) << e.position;
    }
}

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
    ASSERT_EQ(list.GetCount(), 17);
    for (int position : {-1, 17, 1000}) {
        EXPECT_EQ(list.GetPath(position), QString()) << position;
        EXPECT_EQ(list.GetDisplayName(position), QString()) << position;
    }
    EXPECT_EQ(list.GetPath(16), QStringLiteral("/dev/ttyUSB0"));
}

TEST(ComPortList, BuiltInPortReplacesTheDefaultOfItsNumber)
{
    const CComPortList list({Port("ttyS2")}, {});
    ASSERT_EQ(list.GetCount(), 16);
    ExpectEntries(
        list, {{1, "COM2", "COM2 (/dev/ttyS1)"}, {2, "/dev/ttyS2", "COM3 (ttyS2)"}, {3, "COM4", "COM4 (/dev/ttyS3)"}});
}

TEST(ComPortList, UdevEntryWinsOverTheKernelEntryOfTheSamePort)
{
    const CComPortList list({Port("ttyS0"), Port("ttyUSB0")},
                            {Port("ttyS0", "Onboard UART"), Port("ttyUSB0", "USB-Serial Controller")});
    ASSERT_EQ(list.GetCount(), 17);
    ExpectEntries(list,
                  {{0, "/dev/ttyS0", "Onboard UART (ttyS0)"}, {16, "/dev/ttyUSB0", "USB-Serial Controller (ttyUSB0)"}});
}

TEST(ComPortList, DisplayNameMentionsThePortOnce)
{
    struct Case
    {
        const char* description;
        const char* display;
    };
    const Case cases[] = {
        {"FT232R USB UART", "FT232R USB UART (ttyUSB0)"},
        {"Adapter on ttyUSB0", "Adapter on ttyUSB0"},
        {"Adapter on TTYUSB0", "Adapter on TTYUSB0 (ttyUSB0)"}, // the test counts case, as the program's does
        {"", "ttyUSB0"},
    };
    for (const Case& c : cases) {
        const CComPortList list({}, {Port("ttyUSB0", c.description)});
        EXPECT_EQ(list.GetDisplayName(16), QString::fromUtf8(c.display)) << c.description;
    }
}

TEST(ComPortList, OtherPortsFollowTheDefaultsSortedByFamilyAndNumber)
{
    const CComPortList list({Port("ttyUSB10"), Port("ttyUSB2"), Port("ttyACM0")}, {Port("ttyUSB2", "Cable")});
    ASSERT_EQ(list.GetCount(), 19);
    ExpectEntries(list, {{15, "\\\\.\\COM16", "COM16 (/dev/ttyS15)"},
                         {16, "/dev/ttyACM0", "ttyACM0"},
                         {17, "/dev/ttyUSB2", "Cable (ttyUSB2)"},
                         {18, "/dev/ttyUSB10", "ttyUSB10"}});
}

TEST(ComPortList, OtherPortsComeAfterAHighBuiltInPort)
{
    const CComPortList list({Port("ttyS20")}, {Port("ttyUSB0")});
    ASSERT_EQ(list.GetCount(), 18);
    ExpectEntries(list, {{16, "/dev/ttyS20", "COM21 (ttyS20)"}, {17, "/dev/ttyUSB0", "ttyUSB0"}});
}

TEST(ComPortList, BuiltInPortNamesAreRecognisedExactly)
{
    struct Case
    {
        const char* name;
        int number;
    };
    const Case cases[] = {{"ttyS0", 0}, {"ttyS31", 31}, {"ttyS", -1}, {"ttyUSB0", -1}, {"ttyS1a", -1}, {"xttyS1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CComPortList::BuiltInPortNumber(QString::fromLatin1(c.name)), c.number) << c.name;
}

TEST(ComPortList, KernelSourceTakesPortsWithADeviceAndAUart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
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
    EXPECT_TRUE(CComPortList::KernelPorts(root.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(ComPortList, ThisMachinesListKeepsEveryDefaultPosition)
{
    const CComPortList list;
    ASSERT_GE(list.GetCount(), 16);
    for (int position = 0; position < 16; ++position) {
        const QString path = list.GetPath(position);
        // Either the default name or the built-in port of the same number.
        EXPECT_TRUE(path == CComPortList::PortNameForm(position + 1) ||
                    path == QStringLiteral("/dev/ttyS%1").arg(position))
            << position << " " << path.toStdString();
    }
}

TEST(ComPortList, AnAdapterIsOpenedByItsStableNameSoAReplugKeepsItsEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("dev/serial/by-id")));
    const QString byId = root.filePath(QStringLiteral("dev/serial/by-id"));
    auto makeDevice = [&](const char* name) {
        QFile file(root.filePath(QStringLiteral("dev/") + QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString usb0 = makeDevice("ttyUSB0");
    const QString usb1 = makeDevice("ttyUSB1");
    const QString other = makeDevice("ttyACM0");
    const QString stable = byId + QStringLiteral("/usb-Vendor_Cable_A50285BI-if00-port0");
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"), stable));
    ASSERT_TRUE(QFile::link(other, byId + QStringLiteral("/usb-Other_Modem-if00")));

    EXPECT_EQ(CComPortList::StableNameOf(usb0, byId), stable);
    EXPECT_EQ(CComPortList::StableNameOf(usb1, byId), QString());
    EXPECT_EQ(CComPortList::StableNameOf(root.filePath(QStringLiteral("dev/missing")), byId), QString());
    EXPECT_EQ(CComPortList::StableNameOf(usb0, root.filePath(QStringLiteral("nowhere"))), QString());

    // Plugged in again, the adapter is ttyUSB1; its stable name stays.
    ASSERT_TRUE(QFile::remove(stable));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB1"), stable));
    EXPECT_EQ(CComPortList::StableNameOf(usb1, byId), stable);
    EXPECT_EQ(CComPortList::StableNameOf(usb0, byId), QString());
}
