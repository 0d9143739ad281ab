/*
 * Builds the whole port list in the constructor; the position queries then read only that finished
 * list. Records from the kernel folder, the stable links and udev are folded into one map keyed by
 * kernel name, split into adapters and built-in ports, sorted and appended, and the missing
 * defaults follow. The count of existing ports is taken between those two stages, so the order of
 * appending matters. Comparing two port names and checking a device path look at the file system
 * at the time of the call instead.
 */
#include "link/ComPortList.h"

#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <tuple>

namespace
{
constexpr int kDefaultPorts = 16;

// "ttyUSB10" -> ("ttyUSB", 10); a name without a trailing number has -1.
std::tuple<QString, long long, QString> SortKey(const QString& name)
{
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    bool ok = false;
    // A run of digits too long for long long fails to convert and counts as -1, like no digits at
    // all. The whole name as third element still keeps such names apart.
    const long long number = name.mid(digits).toLongLong(&ok);
    return {name.left(digits), ok ? number : -1, name};
}

// Gives the same empty text for a file that cannot be opened and for an empty first line, so
// KernelPorts keeps a port that has no "type" file.
QString ReadFirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

// QDir::System is needed because device files, and links to them, are neither plain files nor
// folders. Sorting by name makes the first match in StableNameOf predictable. A folder that does
// not exist gives an empty list.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// A port that exists, as the sources have told it so far.
struct PRESENTPORT
{
    QString strPath;
    QString strDescription;
};

// A stable name is any path whose file name is not the kernel name.
bool IsStablePath(const QString& path, const QString& name)
{
    return QFileInfo(path).fileName() != name;
}

// Call once per source, weakest first. For ttyUSB0 the kernel's "/dev/ttyUSB0" is stored first and
// replaced by the by-id link; when udev then offers "/dev/ttyUSB0" again, the link stays.
void Merge(std::map<QString, PRESENTPORT>& ports, const QList<SYSTEMPORT>& source)
{
    for (const SYSTEMPORT& port : source) {
        if (port.strName.isEmpty())
            continue;
        PRESENTPORT& entry = ports[port.strName];
        const QString path = port.strPath.isEmpty() ? QStringLiteral("/dev/") + port.strName : port.strPath;
        // The later source wins, but a plain device path never replaces the
        // stable name another source knew.
        if (entry.strPath.isEmpty() || IsStablePath(path, port.strName) || !IsStablePath(entry.strPath, port.strName))
            entry.strPath = path;
        // An empty description must not erase a known one: the stable name's file name remains
        // when udev has nothing readable.
        if (!port.strDescription.isEmpty())
            entry.strDescription = port.strDescription;
    }
}

QString DisplayName(const QString& name, const QString& description, int builtIn)
{
    QString display = description;
    if (display.isEmpty() && builtIn >= 0)
        display = QStringLiteral("COM%1").arg(builtIn + 1);
    if (display.isEmpty())
        return name;
    // "USB Serial" for ttyUSB0 becomes "USB Serial (ttyUSB0)", which keeps two adapters of the
    // same model distinguishable.
    if (!display.contains(name))
        display += QStringLiteral(" (") + name + QLatin1Char(')');
    return display;
}
} // namespace

CComPortList::CComPortList() : CComPortList(FromTree(PORTROOTS(), UdevPorts()))
{
}

CComPortList CComPortList::FromTree(const PORTROOTS& roots, const QList<SYSTEMPORT>& udevPorts)
{
    // Only the kernel's entries need the check for a device file; a stable link is taken only if
    // it resolves to an existing file.
    return CComPortList(KernelPorts(roots.strSysTty, roots.strDev, true) + StablePorts(roots.strById), udevPorts);
}

CComPortList::CComPortList(const QList<SYSTEMPORT>& presentPorts, const QList<SYSTEMPORT>& udevPorts)
{
    std::map<QString, PRESENTPORT> ports;
    Merge(ports, presentPorts);
    Merge(ports, udevPorts);

    std::vector<QString> adapters;
    std::vector<std::pair<int, QString>> builtIn;
    for (const auto& [name, port] : ports) {
        const int number = BuiltInPortNumber(name);
        if (number >= 0)
            builtIn.emplace_back(number, name);
        else
            adapters.push_back(name);
    }
    // Comparing the trailing number as a number puts ttyUSB2 before ttyUSB10; the map's text order
    // has them the other way round.
    std::sort(adapters.begin(), adapters.end(),
              [](const QString& a, const QString& b) { return SortKey(a) < SortKey(b); });
    // Pairs compare by number first, so ttyS2 comes before ttyS10; the name decides only between
    // equal numbers.
    std::sort(builtIn.begin(), builtIn.end());

    for (const QString& name : adapters) {
        // The name was taken from the map's own keys, so this lookup finds an entry and inserts
        // none.
        const PRESENTPORT& port = ports[name];
        m_vecPorts.push_back(COMPORTINFO{port.strPath, DisplayName(name, port.strDescription, -1)});
    }
    for (const auto& [number, name] : builtIn) {
        const PRESENTPORT& port = ports[name];
        m_vecPorts.push_back(COMPORTINFO{port.strPath, DisplayName(name, port.strDescription, number)});
    }
    // Must be taken before the defaults are appended, since those need not exist.
    m_nPresent = static_cast<int>(m_vecPorts.size());

    // The name alone would not tell a Linux user which file it opens.
    for (int n = 1; n <= kDefaultPorts; ++n) {
        // COM1 is hidden by ttyS0, COM16 by ttyS15. A built-in port numbered 16 or higher hides no
        // default.
        const bool listed =
            std::any_of(builtIn.begin(), builtIn.end(), [n](const auto& port) { return port.first == n - 1; });
        if (listed)
            continue;
        // The entry stores the port name form, not a device file, as the name to open; the device
        // file appears only in the display text.
        const QString name = PortNameForm(n);
        m_vecPorts.push_back(COMPORTINFO{name, QStringLiteral("COM%1 (%2)").arg(n).arg(SerialDevicePath(name))});
    }
}

QString CComPortList::PortNameForm(int number)
{
    return number < 10 ? QStringLiteral("COM%1").arg(number) : QStringLiteral("\\\\.\\COM%1").arg(number);
}

int CComPortList::BuiltInPortNumber(const QString& name)
{
    // Six digits at most keep toInt within range. A longer number, as in ttyS1234567, does not
    // match and the port is sorted among the adapters.
    static const QRegularExpression builtIn(QStringLiteral("^ttyS(\\d{1,6})$"));
    const QRegularExpressionMatch match = builtIn.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int CComPortList::GetCount() const
{
    return static_cast<int>(m_vecPorts.size());
}

const COMPORTINFO* CComPortList::At(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return &m_vecPorts[static_cast<size_t>(position)];
}

QString CComPortList::GetPath(int position) const
{
    const COMPORTINFO* info = At(position);
    return info ? info->strPath : QString();
}

QString CComPortList::GetDisplayName(int position) const
{
    const COMPORTINFO* info = At(position);
    return info ? info->strDisplayName : QString();
}

int CComPortList::FindPort(const QString& name) const
{
    // Two passes, so that an exact text match further down beats an earlier entry that merely
    // leads to the same device. With ttyS0 present, a stored "COM1" matches no text and is found
    // as "/dev/ttyS0" in the second pass.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_vecPorts[static_cast<size_t>(i)].strPath == name)
            return i;
    for (int i = 0; i < GetCount(); ++i)
        if (SamePort(m_vecPorts[static_cast<size_t>(i)].strPath, name))
            return i;
    return -1;
}

bool CComPortList::SamePort(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString fileA = SerialDevicePath(a);
    const QString fileB = SerialDevicePath(b);
    if (fileA == fileB)
        return true;
    // The canonical path of a file that does not exist is empty. Without the test for empty, two
    // different unplugged adapters would count as the same port.
    const QString targetA = QFileInfo(fileA).canonicalFilePath();
    return !targetA.isEmpty() && targetA == QFileInfo(fileB).canonicalFilePath();
}

CComPortList::PathCheck CComPortList::CheckDevicePath(const QString& name)
{
    struct stat st
    {
    };
    // Any failure of stat is reported as Missing, including a folder on the way that may not be
    // searched.
    if (name.isEmpty() || ::stat(QFile::encodeName(SerialDevicePath(name)).constData(), &st) != 0)
        return PathCheck::Missing;
    return S_ISCHR(st.st_mode) ? PathCheck::Ok : PathCheck::NotCharacterDevice;
}

QList<SYSTEMPORT> CComPortList::KernelPorts(const QString& classFolder, const QString& devFolder, bool checkDevice)
{
    QList<SYSTEMPORT> ports;
    const QDir folder(classFolder);
    for (const QString& name : FolderEntries(classFolder)) {
        const QString entry = folder.filePath(name);
        if (!QFileInfo::exists(entry + QStringLiteral("/device")))
            continue;
        // The serial core names the UART it found; 0 means none.
        if (ReadFirstLine(entry + QStringLiteral("/type")) == QLatin1String("0"))
            continue;
        const QString path = QDir(devFolder).filePath(name);
        if (checkDevice && !QFileInfo::exists(path))
            continue;
        // The description stays empty for a later source to fill; if none does, the display name
        // falls back to the kernel name.
        ports.append(SYSTEMPORT{name, path, QString()});
    }
    return ports;
}

QList<SYSTEMPORT> CComPortList::StablePorts(const QString& stableFolder)
{
    QList<SYSTEMPORT> ports;
    const QDir folder(stableFolder);
    for (const QString& name : FolderEntries(stableFolder)) {
        const QString link = folder.filePath(name);
        const QString target = QFileInfo(link).canonicalFilePath();
        if (target.isEmpty())
            continue;
        // A link to ../../ttyUSB0 is filed under "ttyUSB0", the key under which Merge joins it
        // with the kernel's entry, while the path remains the link.
        ports.append(SYSTEMPORT{QFileInfo(target).fileName(), link, name});
    }
    return ports;
}

QList<SYSTEMPORT> CComPortList::UdevPorts(const QString& stableFolder)
{
    QList<SYSTEMPORT> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        QString name = info.description().trimmed();
        if (name.isEmpty())
            name = info.manufacturer().trimmed();
        QString path = StableNameOf(info.systemLocation(), stableFolder);
        if (path.isEmpty())
            path = info.systemLocation();
        ports.append(SYSTEMPORT{info.portName(), path, name});
    }
    return ports;
}

QString CComPortList::StableNameOf(const QString& devicePath, const QString& stableFolder)
{
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    // Without this return, a vanished device would match the first dangling link, because both
    // canonical paths are empty.
    if (target.isEmpty())
        return {};
    const QDir folder(stableFolder);
    for (const QString& name : FolderEntries(stableFolder)) {
        const QString link = folder.filePath(name);
        if (QFileInfo(link).canonicalFilePath() == target)
            return link;
    }
    return {};
}
