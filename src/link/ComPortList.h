#pragma once

#include <QList>
#include <QString>
#include <vector>

// One entry of the port list: the name to open and what the list shows.
struct COMPORTINFO
{
    QString strPath;
    QString strDisplayName;
};

// A serial port as a system source reports it: the kernel's device name
// ("ttyUSB0"), the file to open ("/dev/ttyUSB0") and a readable name, which
// may be empty.
struct SYSTEMPORT
{
    QString strName;
    QString strPath;
    QString strDescription;
};

// Where the ports of a computer are found. A test hands in a folder tree of
// its own in their place.
struct PORTROOTS
{
    QString strDev = QStringLiteral("/dev");               // the device files
    QString strById = QStringLiteral("/dev/serial/by-id"); // stable names of USB adapters
    QString strSysTty = QStringLiteral("/sys/class/tty");  // the kernel's terminal devices
};

// The serial ports the user can choose from: the ports that exist first,
// then the sixteen default ports COM1 .. COM16 that are not among them.
//
// The ports that exist come from three sources, merged by kernel name:
// the kernel's serial ports (every /sys/class/tty/<name> with a device
// behind it whose UART type is not 0, and whose device file exists), the
// stable names under /dev/serial/by-id/ (USB adapters: vendor, product and
// serial number) and udev's list with readable names. They are listed
//   1. adapters (every port but the built-in "ttyS<n>"), sorted by the name
//      without its trailing number, then by that number, then by the whole
//      name; each opened by its stable name when it has one, so the stored
//      port still names the same adapter after it was plugged in again and
//      got another ttyUSB number;
//   2. built-in ports "ttyS<n>" by number, opened as /dev/ttyS<n>.
// A default COM<n> names the built-in port ttyS<n-1> (the Linux form of the
// port number, see SerialDevicePath); it is left out when that port is
// listed among those that exist.
//
// Display names: the readable name (udev's description, else the stable
// name's file name), with " (" + kernel name + ")" appended when it does not
// mention the kernel name (case-sensitive). A port without a readable name
// shows its kernel name alone, a built-in one as "COM<n+1> (ttyS<n>)" so the
// familiar name stays visible. A default entry shows the file it opens:
// "COM1 (/dev/ttyS0)".
class CComPortList
{
public:
    // The ports of this computer.
    CComPortList();
    // The ports of a device tree (no udev names unless given).
    static CComPortList FromTree(const PORTROOTS& roots, const QList<SYSTEMPORT>& udevPorts = {});
    // Given sources: ports known to exist (kernel and stable names), then
    // udev's, whose entries win for the same kernel name.
    CComPortList(const QList<SYSTEMPORT>& presentPorts, const QList<SYSTEMPORT>& udevPorts);

    int GetCount() const;
    // Fields of the entry at a position of the list; empty outside 0 .. count - 1.
    QString GetPath(int position) const;
    QString GetDisplayName(int position) const;
    // Position of the entry that opens the same device as name (the same
    // text first, else the same device file), or -1.
    int FindPort(const QString& name) const;
    // Number of entries at the top that are ports which exist.
    int GetPresentCount() const { return m_nPresent; }

    // The port name form of port number n: "COM<n>" below 10, "\\.\COM<n>" from 10.
    static QString PortNameForm(int number);
    // Whether two port names open the same device: the same text, the same
    // device file name, or links to the same existing file.
    static bool SamePort(const QString& a, const QString& b);

    // Why a typed port name cannot be opened as a serial port.
    enum class PathCheck { Ok, Missing, NotCharacterDevice };
    // The device file of the name (as SerialDevicePath gives it) must
    // exist and be a character device (links are followed).
    static PathCheck CheckDevicePath(const QString& name);

    // The kernel's serial ports under the given class folder: every entry with
    // a "device" link. A serial-core port whose "type" reads 0 has no UART
    // behind it (a placeholder of the built-in driver) and is left out. Each
    // is opened as devFolder/<name>; with checkDevice only when that exists.
    static QList<SYSTEMPORT> KernelPorts(const QString& classFolder = QStringLiteral("/sys/class/tty"),
                                         const QString& devFolder = QStringLiteral("/dev"), bool checkDevice = false);
    // The entries of the stable-name folder that lead to an existing file:
    // the kernel name is the file's name, the readable name the entry's.
    static QList<SYSTEMPORT> StablePorts(const QString& stableFolder = QStringLiteral("/dev/serial/by-id"));
    // udev's serial ports with their readable names (description, else
    // manufacturer), each opened by its stable name when it has one.
    static QList<SYSTEMPORT> UdevPorts(const QString& stableFolder = QStringLiteral("/dev/serial/by-id"));
    // The entry of stableFolder that leads to the same device file as
    // devicePath (first by name), or "".
    static QString StableNameOf(const QString& devicePath, const QString& stableFolder);

    // The number of a built-in port name "ttyS<n>", or -1.
    static int BuiltInPortNumber(const QString& name);

private:
    const COMPORTINFO* At(int position) const;

    std::vector<COMPORTINFO> m_vecPorts;
    int m_nPresent = 0;
};
