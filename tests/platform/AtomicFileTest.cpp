#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Every umask call of this test binary comes here. A process-wide umask of
// 0, however short, is a moment in which another thread's new file gets
// mode 0666: this stand-in stretches such a moment to a few milliseconds, so
// a test sees what would otherwise happen only now and then.
extern "C" mode_t umask(mode_t mask)
{
    const auto previous = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if (mask == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return previous;
}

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

TEST(AtomicFile, SavesLeaveTheModeOfFilesOtherThreadsCreateAlone)
{
    // A save never changes the process's umask, not even for a moment:
    // another thread creating a file meanwhile gets the mode its umask says,
    // and so does the saved file. A file replaced keeps its own mode.
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    std::atomic<bool> done{false};
    std::atomic<int> wrongModes{0};
    std::thread creator([&] {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("other")));
        while (!done) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0)
                continue;
            struct stat st
            {
            };
            if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644)
                ++wrongModes;
            ::close(fd);
            ::unlink(path.constData());
        }
    });
    int savedWrong = 0;
    for (int i = 0; i < 300; ++i) {
        const QString path = dir.filePath(QStringLiteral("saved%1").arg(i % 8));
        QFile::remove(path);
        ASSERT_TRUE(WriteFileAtomically(path, "x", nullptr));
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 0777) != 0644)
            ++savedWrong;
    }
    done = true;
    creator.join();
    const QString kept = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(WriteFileAtomically(kept, "1", nullptr));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(kept, "2", nullptr));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    ::umask(previous);
    EXPECT_EQ(wrongModes.load(), 0);
    EXPECT_EQ(savedWrong, 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, LinksInASharedStickyFolderAreFollowedOnlyAsTheKernelWould)
{
    // A sticky, world-writable folder like /tmp: anyone may plant a link in
    // it. A save follows a link there only when the link is the user's own
    // or the folder owner's; a link another user planted is refused with
    // the reason, and the file it points to stays as it was. Outside such a
    // folder every link is followed.
    const uid_t self = ::geteuid();
    const bool root = self == 0;
    // Owners other than the user need root to be given (lchown); without
    // it those rows are skipped, and scripts/shared-link-check.sh tries the
    // same with two unprivileged users.
    const uid_t folderOwner = root ? 4201 : self;
    const uid_t stranger = 4202;
    const struct
    {
        const char* pszName;
        bool bShared;
        uid_t linkOwner;
        bool bFollowed;
        bool bNeedsRoot;
    } cases[] = {
        {"own link in a shared folder", true, self, true, false},
        {"folder owner's link in a shared folder", true, folderOwner, true, true},
        {"stranger's link in a shared folder", true, stranger, false, true},
        {"stranger's link in a private folder", false, stranger, true, true},
        {"own link in a private folder", false, self, true, false},
    };
    int skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.bNeedsRoot && !root) {
            ++skipped;
            continue;
        }
        QTemporaryDir victimDir;
        const QString victim = victimDir.filePath(QStringLiteral("notes.txt"));
        ASSERT_TRUE(WriteFileAtomically(victim, "my notes", nullptr));
        QTemporaryDir sharedDir;
        const QByteArray shared = QFile::encodeName(sharedDir.path());
        ASSERT_EQ(::chmod(shared.constData(), c.bShared ? 01777 : 0755), 0);
        if (root) {
            ASSERT_EQ(::chown(shared.constData(), folderOwner, static_cast<gid_t>(-1)), 0);
        }
        const QString link = sharedDir.filePath(QStringLiteral("table.txt"));
        const QByteArray linkBytes = QFile::encodeName(link);
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), linkBytes.constData()), 0);
        if (root) {
            ASSERT_EQ(::lchown(linkBytes.constData(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        }

        QString error;
        const bool saved = WriteFileAtomically(link, "exported table", &error);
        EXPECT_EQ(saved, c.bFollowed) << error.toStdString();
        EXPECT_EQ(ReadAll(victim), c.bFollowed ? QByteArray("exported table") : QByteArray("my notes"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (!c.bFollowed) {
            EXPECT_TRUE(error.contains(link)) << error.toStdString();
            // Nothing left beside the link either.
            EXPECT_EQ(QDir(sharedDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QStringLiteral("table.txt")});
        }
        if (root)
            ::chown(shared.constData(), 0, static_cast<gid_t>(-1));
    }
    if (skipped > 0)
        GTEST_SKIP() << skipped
                     << " cases need links of other users, which only root can make here; "
                        "scripts/shared-link-check.sh runs the case with two unprivileged users";
}
