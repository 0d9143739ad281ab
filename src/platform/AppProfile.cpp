#include "platform/AppProfile.h"

#include "platform/ProgramFolder.h"

#include <QMutex>
#include <QSettings>

namespace
{
QMutex g_nameMutex;
QString g_applicationName;

QSettings OpenProfile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vesnari"),
                     AppProfile::ApplicationName());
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
    s.sync();
}

void AppProfile::WriteString(const QString& section, const QString& value, const QString& data)
{
    QSettings s = OpenProfile();
    s.setValue(Key(section, value), data);
    s.sync();
}

void AppProfile::Remove(const QString& section, const QString& value)
{
    QSettings s = OpenProfile();
    s.remove(Key(section, value));
    s.sync();
}
