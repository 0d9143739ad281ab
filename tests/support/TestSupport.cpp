/*
 * Gives the tests their shared process-wide state and small helpers for judging results. The
 * installers set a text database and a message box handler. The handler appends to a list that the
 * tests read and clear through other functions here, all under one mutex because boxes may come
 * from other threads.
 */
#include "support/TestSupport.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

#include <QFile>
#include <QMutex>
#include <cstdio>
#include <cstdlib>

namespace
{
QMutex g_mutex;
QStringList g_boxes;
} // namespace

void TestSupport::InstallEnglishTexts()
{
    // Static, because g_pResourceDatabase keeps its address after this function has returned.
    static CResourceDatabase database;
    database.Create();
    try {
        database.Load(QStringLiteral("English.lng"));
    } catch (...) {
        std::fprintf(stderr, "English.lng could not be loaded beside the test program\n");
        std::abort();
    }
    g_pResourceDatabase = &database;
}

void TestSupport::InstallMessageBoxRecorder()
{
    SetMessageBoxHandler([](const QString& text, const QString&, MessageIcon, MessageButtons buttons) {
        QMutexLocker lock(&g_mutex);
        g_boxes << text;
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? IDYES : IDOK;
    });
}

QStringList TestSupport::RecordedMessageBoxes()
{
    QMutexLocker lock(&g_mutex);
    return g_boxes;
}

void TestSupport::ClearRecordedMessageBoxes()
{
    QMutexLocker lock(&g_mutex);
    g_boxes.clear();
}

QString TestSupport::Message(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

QString TestSupport::FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CException& e) {
        return e.GetErrorText();
    }
    return QStringLiteral("<no failure>");
}

size_t TestSupport::FirstModeWrite(const std::vector<QByteArray>& commands)
{
    // No group yet, so a D before the first G does not count. For G0, D, D5 the result is 2: the
    // bare D carries no value.
    int group = -1;
    for (size_t i = 0; i < commands.size(); ++i) {
        const QByteArray& c = commands[i];
        if (c.startsWith('G'))
            group = c.mid(1).toInt();
        else if (c.startsWith('D') && c.size() > 1 && group == 0)
            return i;
    }
    return commands.size();
}

QStringList TestSupport::FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last line end makes split() add an empty entry, which is dropped below.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
