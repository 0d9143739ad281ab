/*
 * Makes real files, links and a pipe in a temporary folder and compares the kind PathKindOf
 * reports for each with the expected one, along with the error number it hands back through its
 * second argument. The first test walks a table of paths and ties a non-zero error to Missing. The
 * second takes permissions away step by step and expects Unreadable with EACCES.
 */
#include "platform/PathKind.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(PathKind, TellsWhatAPathNamesWithoutOpeningIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("set.cfg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[HEAD]\r\n");
    }
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Nobody writes into it: an open to read it would wait for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toFolder = dir.filePath(QStringLiteral("to-folder"));
    ASSERT_TRUE(QFile::link(folder, toFolder));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
    struct Case
    {
        QString path;
        EPathKind kind;
    };
    // The path below a regular file fails with ENOTDIR rather than ENOENT and still counts as
    // Missing. Links are judged by their target, so to-folder is a Folder and dangling is Missing.
    const Case cases[] = {
        {file, EPathKind::Regular},
        {dir.filePath(QStringLiteral("gone.cfg")), EPathKind::Missing},
        {file + QStringLiteral("/inside"), EPathKind::Missing},
        {QString(), EPathKind::Missing},
        {folder, EPathKind::Folder},
        {toFolder, EPathKind::Folder},
        {dangling, EPathKind::Missing},
        {fifo, EPathKind::Special},
        {QStringLiteral("/dev/null"), EPathKind::Special},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes the call set 0 for a path that exists: a value left untouched would
        // count as an error below.
        int error = -1;
        EXPECT_EQ(PathKindOf(c.path, &error), c.kind) << c.path.toStdString();
        EXPECT_EQ(error != 0, c.kind == EPathKind::Missing) << c.path.toStdString();
    }
}

TEST(PathKind, AFileThatCannotBeReadIsToldWithItsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("locked.cfg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    int error = 0;
    EXPECT_EQ(PathKindOf(file, &error), EPathKind::Unreadable);
    EXPECT_EQ(error, EACCES);
    // A folder on the way that cannot be searched.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0), 0);
    EXPECT_EQ(PathKindOf(file, &error), EPathKind::Unreadable);
    EXPECT_EQ(error, EACCES);
    // Without its permissions back, the folder could not be emptied and removed when dir goes out
    // of scope.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
}
