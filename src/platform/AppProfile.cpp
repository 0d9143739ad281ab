#include "platform/AppProfile.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QTemporaryFile>

namespace
{
QMutex g_nameMutex;
QString g_applicationName;

// The profile's lines with whatever cannot be a section header or a
// "key=value" line taken out. Qt's reader lets a quote or a backslash at a
// line end carry a value over the following lines, so a stray byte of junk
// would swallow the sections after it, and the next write would drop them.
// Here every control character ends a line, a section header is found at
// the start of any line, and a line whose quotes do not close on it or that
// ends in a backslash is dropped.
QByteArray CleanProfileText(const QByteArray& bytes)
{
    QByteArray clean;
    auto takeLine = [&](const QByteArray& line) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            return;
        if (trimmed.startsWith('[')) {
            // "[name]" and nothing else: Qt's reader looks for the closing
            // bracket beyond the line.
            if (!trimmed.endsWith(']') || trimmed.count('[') != 1 || trimmed.count(']') != 1)
                return;
        } else {
            if (!trimmed.contains('=') || trimmed.endsWith('\\'))
                return;
            bool quoted = false;
            for (qsizetype i = 0; i < trimmed.size(); ++i) {
                if (trimmed.at(i) == '\\')
                    ++i;
                else if (trimmed.at(i) == '"')
                    quoted = !quoted;
            }
            if (quoted)
                return;
        }
        clean += trimmed;
        clean += '\n';
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size() || (static_cast<uchar>(bytes.at(i)) < 0x20 && bytes.at(i) != '\t') ||
                         bytes.at(i) == '\x7f';
        if (end) {
            takeLine(bytes.mid(start, i - start));
            start = i + 1;
        }
    }
    return clean;
}

// The profile keeps Qt's own INI dialect (value quoting and escapes, key
// encoding), so Qt's reader and writer do the work on a private copy.
bool ReadProfile(QIODevice& device, QSettings::SettingsMap& map)
{
    QTemporaryFile copy;
    if (!copy.open())
        return false;
    copy.write(CleanProfileText(device.readAll()));
    copy.close();
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    // Junk is no reason to refuse the rest: a failed read would make the
    // next write replace the whole profile with its one value.
    return true;
}

bool WriteProfile(QIODevice& device, const QSettings::SettingsMap& map)
{
    QTemporaryFile copy;
    if (!copy.open())
        return false;
    copy.close();
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // Qt's writer replaced the file: read it again by its name.
    QFile written(copy.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = written.readAll();
    return device.write(bytes) == bytes.size();
}

// The file of the native format on Linux: <config>/Vesnari/<name>.conf.
QSettings::Format ProfileFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadProfile, WriteProfile);
    return format;
}

QMutex g_failureMutex;
std::function<void(const QString&)> g_failureHandler;
bool g_bFailureReported = false;

// Writes the changes of s and reports the first failure of the session.
void Save(QSettings& s)
{
    s.sync();
    if (s.status() == QSettings::NoError)
        return;
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&g_failureMutex);
        if (g_bFailureReported || !g_failureHandler)
            return;
        g_bFailureReported = true;
        handler = g_failureHandler;
    }
    handler(s.fileName());
}

QSettings OpenProfile()
{
    return QSettings(ProfileFormat(), QSettings::UserScope, QStringLiteral("Vesnari"), AppProfile::ApplicationName());
}

QString Key(const QString& section, const QString& value)
{
    return section + QLatin1Char('/') + value;
}
} // namespace

void AppProfile::SetApplicationName(const QString& name)
{
    QMutexLocker lock(&g_nameMutex);
    g_applicationName = name;
}

QString AppProfile::ApplicationName()
{
    QMutexLocker lock(&g_nameMutex);
    if (g_applicationName.isEmpty())
        g_applicationName = ProgramBaseName();
    return g_applicationName;
}

int AppProfile::GetInt(const QString& section, const QString& value, int defaultValue)
{
    const QVariant v = OpenProfile().value(Key(section, value));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

QString AppProfile::GetString(const QString& section, const QString& value, const QString& defaultValue)
{
    const QVariant v = OpenProfile().value(Key(section, value));
    return v.isValid() ? v.toString() : defaultValue;
}

void AppProfile::WriteInt(const QString& section, const QString& value, int data)
{
    QSettings s = OpenProfile();
    s.setValue(Key(section, value), data);
    Save(s);
}

void AppProfile::WriteString(const QString& section, const QString& value, const QString& data)
{
    QSettings s = OpenProfile();
    s.setValue(Key(section, value), data);
    Save(s);
}

void AppProfile::Remove(const QString& section, const QString& value)
{
    QSettings s = OpenProfile();
    s.remove(Key(section, value));
    Save(s);
}

void AppProfile::SetWriteFailureHandler(std::function<void(const QString& file)> handler)
{
    QMutexLocker lock(&g_failureMutex);
    g_failureHandler = std::move(handler);
    g_bFailureReported = false;
}
