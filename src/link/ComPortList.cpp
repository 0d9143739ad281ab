#include "link/ComPortList.h"

#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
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
    const long long number = name.mid(digits).toLongLong(&ok);
    return {name.left(digits), ok ? number : -1, name};
}

QString ReadFirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}
} // namespace

CComPortList::CComPortList() : CComPortList(KernelPorts(), UdevPorts())
{
}

CComPortList::CComPortList(const QList<SYSTEMPORT>& kernelPorts, const QList<SYSTEMPORT>& udevPorts)
{
    AddDefaults();

    // Ports other than the built-in ones are numbered once over both
    // sources, so a port reported twice keeps one index.
    int firstExtra = kDefaultPorts;
    std::vector<QString> extraNames;
    for (const QList<SYSTEMPORT>* source : {&kernelPorts, &udevPorts}) {
        for (const SYSTEMPORT& port : *source) {
            const int builtIn = BuiltInPortNumber(port.strName);
            if (builtIn >= 0)
                firstExtra = std::max(firstExtra, builtIn + 1);
            else if (!port.strName.isEmpty())
                extraNames.push_back(port.strName);
        }
    }
    std::sort(extraNames.begin(), extraNames.end(),
              [](const QString& a, const QString& b) { return SortKey(a) < SortKey(b); });
    extraNames.erase(std::unique(extraNames.begin(), extraNames.end()), extraNames.end());
    std::map<QString, int> extraIndexes;
    for (const QString& name : extraNames)
        extraIndexes.emplace(name, firstExtra + static_cast<int>(extraIndexes.size()));

    AddSystemPorts(kernelPorts, extraIndexes);
    AddSystemPorts(udevPorts, extraIndexes);
}

QString CComPortList::PortNameForm(int number)
{
    return number < 10 ? QStringLiteral("COM%1").arg(number) : QStringLiteral("\\\\.\\COM%1").arg(number);
}

void CComPortList::AddDefaults()
{
    // The name alone would not tell a Linux user which file it opens.
    for (int n = 1; n <= kDefaultPorts; ++n) {
        const QString name = PortNameForm(n);
        m_mapPorts[n - 1] = COMPORTINFO{name, QStringLiteral("COM%1 (%2)").arg(n).arg(SerialDevicePath(name))};
    }
}

void CComPortList::AddSystemPorts(const QList<SYSTEMPORT>& ports, const std::map<QString, int>& extraIndexes)
{
    for (const SYSTEMPORT& port : ports) {
        if (port.strName.isEmpty())
            continue;
        const int builtIn = BuiltInPortNumber(port.strName);
        int index = builtIn;
        if (index < 0) {
            const auto it = extraIndexes.find(port.strName);
            if (it == extraIndexes.end())
                continue;
            index = it->second;
        }
        QString display = port.strDescription;
        if (display.isEmpty() && builtIn >= 0)
            display = QStringLiteral("COM%1").arg(builtIn + 1);
        if (display.isEmpty())
            display = port.strName;
        else if (!display.contains(port.strName))
            display += QStringLiteral(" (") + port.strName + QLatin1Char(')');
        const QString path = port.strPath.isEmpty() ? QStringLiteral("/dev/") + port.strName : port.strPath;
        m_mapPorts[index] = COMPORTINFO{path, display};
    }
}

int CComPortList::BuiltInPortNumber(const QString& name)
{
    static const QRegularExpression builtIn(QStringLiteral("^ttyS(\\d{1,6})$"));
    const QRegularExpressionMatch match = builtIn.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int CComPortList::GetCount() const
{
    return static_cast<int>(m_mapPorts.size());
}

const COMPORTINFO* CComPortList::At(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return &std::next(m_mapPorts.begin(), position)->second;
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

QList<SYSTEMPORT> CComPortList::KernelPorts(const QString& classFolder)
{
    QList<SYSTEMPORT> ports;
    const QDir folder(classFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString entry = folder.filePath(name);
        if (!QFileInfo::exists(entry + QStringLiteral("/device")))
            continue;
        // The serial core names the UART it found; 0 means none.
        if (ReadFirstLine(entry + QStringLiteral("/type")) == QLatin1String("0"))
            continue;
        ports.append(SYSTEMPORT{name, QStringLiteral("/dev/") + name, QString()});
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
    if (target.isEmpty())
        return {};
    const QDir folder(stableFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString link = folder.filePath(name);
        if (QFileInfo(link).canonicalFilePath() == target)
            return link;
    }
    return {};
}
