#pragma once

#include <QList>
#include <QString>
#include <map>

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

// The serial ports the user can choose from, ordered by port index (port
// number - 1); a later entry for the same index replaces the earlier one.
//
// The list starts with the sixteen default ports COM1 .. COM16 and is then
// refined by two system sources, the later winning: the kernel's serial
// ports (every /sys/class/tty/<name> that has a device behind it) and udev's
// list, which also knows readable names.
//
// Where a Linux port lands in the list:
// - "ttyS<n>", the n-th built-in serial port, takes index n, so it replaces
//   the default COM<n+1> (which names that same port) with the path
//   /dev/ttyS<n>.
// - Every other port (ttyUSB*, ttyACM*, ...) takes an index after the
//   defaults and after every built-in port: the ports of both sources are
//   put together, sorted by the name without its trailing number, then by
//   that number, then by the whole name, and numbered in that order. A port
//   that both sources report therefore has one index, and the readable name
//   of the later source wins.
//
// Display names: the readable name, with " (" + port name + ")" appended when
// it does not mention the port name (case-sensitive). A port without a
// readable name shows its port name alone, a built-in one as "COM<n+1>
// (ttyS<n>)" so the familiar name stays visible. A default entry shows the
// file it opens: "COM1 (/dev/ttyS0)".
//
// Where udev gives a port a stable name under /dev/serial/by-id/ (USB
// adapters: vendor, product and serial number), that name is the entry's
// path, so the stored port still names the same adapter after it was
// plugged in again and got another ttyUSB number.
class CComPortList
{
public:
    // Defaults, then the kernel's ports, then udev's.
    CComPortList();
    // Defaults, then the two given sources in this order (the second wins).
    CComPortList(const QList<SYSTEMPORT>& kernelPorts, const QList<SYSTEMPORT>& udevPorts);

    int GetCount() const;
    // Fields of the entry at a position of the list; empty outside 0 .. count - 1.
    QString GetPath(int position) const;
    QString GetDisplayName(int position) const;

    // The port name form of port number n: "COM<n>" below 10, "\\.\COM<n>" from 10.
    static QString PortNameForm(int number);

    // The kernel's serial ports under the given class folder: every entry with
    // a "device" link. A serial-core port whose "type" reads 0 has no UART
    // behind it (a placeholder of the built-in driver) and is left out.
    static QList<SYSTEMPORT> KernelPorts(const QString& classFolder = QStringLiteral("/sys/class/tty"));
    // udev's serial ports with their readable names (description, else
    // manufacturer), each opened by its stable name when it has one.
    static QList<SYSTEMPORT> UdevPorts(const QString& stableFolder = QStringLiteral("/dev/serial/by-id"));
    // The entry of stableFolder that leads to the same device file as
    // devicePath (first by name), or "".
    static QString StableNameOf(const QString& devicePath, const QString& stableFolder);

    // The number of a built-in port name "ttyS<n>", or -1.
    static int BuiltInPortNumber(const QString& name);

protected:
    void AddDefaults();
    void AddSystemPorts(const QList<SYSTEMPORT>& ports, const std::map<QString, int>& extraIndexes);

private:
    const COMPORTINFO* At(int position) const;

    std::map<int, COMPORTINFO> m_mapPorts;
};
