#include "FuzzSupport.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
QTemporaryDir* g_pScratch = nullptr;

void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&)
{
}
} // namespace

void FuzzSupport::Init(ETexts texts)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Left to the end of the process: libFuzzer may end it from a signal
    // handler, where no destructor runs anyway.
    // In memory where there is such a place: saves are synced to disk, and
    // a sync per input would make most of the run a wait.
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_pScratch = new QTemporaryDir(base + QStringLiteral("/orvanto-fuzz-XXXXXX"));
    if (!g_pScratch->isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder\n");
        std::abort();
    }
    std::atexit([] { delete g_pScratch; });
    qputenv("XDG_CONFIG_HOME", (g_pScratch->path() + QStringLiteral("/profile")).toLocal8Bit());
    qInstallMessageHandler(DropQtMessages);
    if (texts == ETexts::None)
        return;

    static CResourceDatabase database;
    database.Create();
    try {
        database.Load(QStringLiteral("English.lng"));
    } catch (const CException& e) {
        std::fprintf(stderr, "fuzz: %s\n", e.what());
        std::abort();
    }
    g_pResourceDatabase = &database;
}

QString FuzzSupport::ScratchPath(const char* name)
{
    return g_pScratch->path() + QLatin1Char('/') + QLatin1String(name);
}

QString FuzzSupport::WriteScratchFile(const char* name, const uint8_t* data, size_t size)
{
    const QString path = ScratchPath(name);
    const QByteArray local = path.toLocal8Bit();
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("fuzz: scratch file");
        std::abort();
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror("fuzz: scratch file");
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

void FuzzSupport::Finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n==FINDING== %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}
