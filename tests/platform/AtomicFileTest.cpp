#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Names in the folder other than the ones given: a temporary file left over.
QStringList Leftovers(const QTemporaryDir& dir, const QStringList& expected)
{
    QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}
} // namespace

TEST(AtomicFile, SavingOverASymbolicLinkReplacesTheFileItPointsTo)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    const QString real = dir.filePath(QStringLiteral("real/settings.cfg"));
    ASSERT_TRUE(WriteFileAtomically(real, "old", nullptr));
    // A relative link, as a user makes one with ln -s.
    const QString link = dir.filePath(QStringLiteral("current.cfg"));
    ASSERT_EQ(::symlink("real/settings.cfg", QFile::encodeName(link).constData()), 0);

    QString error;
    ASSERT_TRUE(WriteFileAtomically(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("new"));
    EXPECT_TRUE(Leftovers(dir, {QStringLiteral("real"), QStringLiteral("current.cfg")}).isEmpty());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files), QStringList{"settings.cfg"});

    // A link to a file that does not exist yet creates that file.
    const QString dangling = dir.filePath(QStringLiteral("next.cfg"));
    ASSERT_EQ(::symlink("real/next-target.cfg", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(dangling, "made", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("real/next-target.cfg"))), QByteArray("made"));
}

TEST(AtomicFile, WhatIsNotARegularFileIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A link that ends at a device node: the node is refused, the link kept.
    const QString toDevice = dir.filePath(QStringLiteral("device"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(toDevice).constData()), 0);
    const QString loop = dir.filePath(QStringLiteral("loop"));
    ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);

    for (const QString& path : {fifo, folder, toDevice, loop}) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(path, "data", &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(toDevice).isSymLink());
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(Leftovers(dir, {"pipe", "folder", "device", "loop"}).isEmpty());
}
