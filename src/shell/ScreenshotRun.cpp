/*
 * Takes one picture of the window, triggered by whichever comes first, a poll or the timer. Both
 * paths meet in Take, and m_nExitCode is their latch: it leaves -1 there, and later calls return
 * at once.
 */
#include "shell/ScreenshotRun.h"

#include "shell/NVXDlg.h"

#include "language/ResourceDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/MessageFormat.h"

#include <QBuffer>
#include <QPixmap>
#include <cstdio>

namespace
{
constexpr int kExitOk = 0;
constexpr int kExitPort = 3;
constexpr int kExitFile = 4;
} // namespace

CScreenshotRun::CScreenshotRun(CNVXDlg& window, const QString& path, bool connectAsked, int waitMs)
    : m_window(window), m_strPath(path), m_bConnectAsked(connectAsked)
{
    // The callback holds a bare this, so this object must outlive the window's polls.
    m_window.m_onPolled = [this] { OnPolled(); };
    m_timer.setSingleShot(true);
    // Running out of time is no failure by itself: with a connected window, or no connection asked
    // for, the code is 0 even after fewer than two online polls.
    connect(&m_timer, &QTimer::timeout, this,
            [this] { Take(m_bConnectAsked && !m_window.IsConnected() ? kExitPort : kExitOk); });
    m_timer.start(waitMs);
}

void CScreenshotRun::OnPolled()
{
    if (m_nExitCode >= 0)
        return;
    if (m_bConnectAsked && !m_window.IsConnected())
        Take(kExitPort);
    else if (m_window.OnlineRun() >= 2)
        Take(kExitOk);
}

void CScreenshotRun::Take(int code)
{
    if (m_nExitCode >= 0)
        return;
    m_timer.stop();
    m_window.ShowSteadyLinkState();
    // Encoded here, written by the program's one writer: whole or not at
    // all, and never through a link another user put into a shared folder.
    QByteArray png;
    QBuffer buffer(&png);
    QString reason;
    // The steps short-circuit: if encoding fails, no file is written and reason stays empty, so
    // only the general message is printed. A failed write replaces even code 3 with 4.
    if (buffer.open(QIODevice::WriteOnly) && m_window.grab().save(&buffer, "PNG") &&
        WriteFileAtomically(m_strPath, png, &reason)) {
        m_nExitCode = code;
        std::printf("%s\n", m_strPath.toLocal8Bit().constData());
        std::fflush(stdout);
    } else {
        m_nExitCode = kExitFile;
        const QString text = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_PICTURE")), {m_strPath});
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!reason.isEmpty())
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    }
    // Ends after this notification has been handled.
    QTimer::singleShot(0, &m_window, [this] { m_window.EndRun(); });
}
