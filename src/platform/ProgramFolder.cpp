#include "platform/ProgramFolder.h"

#include <QFileInfo>

namespace
{
QString ProgramFile()
{
    // /proc/self/exe works before and without a QCoreApplication.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
} // namespace

QString ProgramFolder()
{
    const QString file = ProgramFile();
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // A separator at position 0 means the program sits in the root folder.
    return slash > 0 ? file.left(slash) : QString();
}

QString ProgramBaseName()
{
    return QFileInfo(ProgramFile()).completeBaseName();
}
