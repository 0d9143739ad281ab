#include "platform/ProgramFolder.h"

#include <QFileInfo>

#include <QMutex>

namespace
{
QMutex g_overrideMutex;
QString g_override;

QString ProgramFile()
{
    // /proc/self/exe works before and without a QCoreApplication.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
} // namespace

void OverrideProgramFolder(const QString& folder)
{
    QMutexLocker lock(&g_overrideMutex);
    g_override = folder;
}

QString ProgramFolder()
{
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString file = ProgramFile();
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // A separator at position 0 means the program sits in the root folder.
    return slash > 0 ? file.left(slash) : QString();
}

QString ProgramBaseName()
{
    return QFileInfo(ProgramFile()).completeBaseName();
}
