#include "platform/AtomicFile.h"
#include "platform/TextLookup.h"

#include <QDir>
#include <QDirIterator>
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
        if (root) {
            EXPECT_EQ(::chown(shared.constData(), 0, static_cast<gid_t>(-1)), 0);
        }
    }
    if (skipped > 0)
        GTEST_SKIP() << skipped
                     << " cases need links of other users, which only root can make here; "
                        "scripts/shared-link-check.sh runs the case with two unprivileged users";
}

namespace
{
// The writers of the program, each as a caller uses it, on one path.
enum class Writer { Replace, Append, NewFile, Folders };

const char* WriterName(Writer w)
{
    switch (w) {
    case Writer::Replace:
        return "atomic save";
    case Writer::Append:
        return "appending writer";
    case Writer::NewFile:
        return "new file";
    case Writer::Folders:
        return "folders";
    }
    return "?";
}

bool WriteThrough(Writer w, const QString& path, QString* error, bool* refused)
{
    switch (w) {
    case Writer::Replace:
        return WriteFileAtomically(path, "written", error, refused);
    case Writer::Append: {
        const int fd = OpenFileToAppend(path, false, error, refused);
        if (fd < 0)
            return false;
        const bool done = ::write(fd, "written", 7) == 7;
        ::close(fd);
        return done;
    }
    case Writer::NewFile:
        return CreateNewFile(path, error, nullptr, refused);
    case Writer::Folders:
        return MakeFolders(path, error, refused);
    }
    return false;
}

// Every name below folder with its contents ("name/" for a folder), so a
// test can tell that nothing in it changed.
QStringList Contents(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        lines << (QFileInfo(path).isDir() ? name + QLatin1Char('/') : name + QLatin1Char('=') + ReadAll(path));
    }
    lines.sort();
    return lines;
}
} // namespace

TEST(AtomicFile, EveryWriterAppliesTheSharedFolderRuleToEveryNameOfThePath)
{
    // shared/dir -> victim (a folder link partway down) and shared/set.cfg
    // -> victim/set.cfg (the last name): each writer of the program, on a
    // path through either link, writes into the victim's folder only when
    // the rule trusts the link's owner.
    const uid_t self = ::geteuid();
    if (self != 0)
        GTEST_SKIP() << "links of other users can only be made by root here; "
                        "scripts/shared-link-check.sh tries them with two unprivileged users";
    const uid_t folderOwner = 4211;
    const uid_t stranger = 4212;
    const struct
    {
        const char* pszName;
        bool bShared;
        uid_t linkOwner;
        bool bFollowed;
    } owners[] = {
        {"own link in a shared folder", true, self, true},
        {"folder owner's link in a shared folder", true, folderOwner, true},
        {"stranger's link in a shared folder", true, stranger, false},
        {"stranger's link in a private folder", false, stranger, true},
    };
    for (const auto& o : owners)
        for (const Writer w : {Writer::Replace, Writer::Append, Writer::NewFile, Writer::Folders})
            for (const bool partway : {true, false}) {
                // A new file never follows a link at its own name.
                if (w == Writer::NewFile && !partway)
                    continue;
                SCOPED_TRACE(std::string(o.pszName) + ", " + WriterName(w) +
                             (partway ? ", folder link" : ", last name"));
                QTemporaryDir victimDir;
                const QString victim = victimDir.path();
                ASSERT_TRUE(WriteFileAtomically(victim + QStringLiteral("/notes.txt"), "my notes", nullptr));
                QTemporaryDir sharedDir;
                const QByteArray shared = QFile::encodeName(sharedDir.path());
                ASSERT_EQ(::chmod(shared.constData(), o.bShared ? 01777 : 0755), 0);
                ASSERT_EQ(::chown(shared.constData(), folderOwner, static_cast<gid_t>(-1)), 0);

                const QString name = w == Writer::Folders ? QStringLiteral("made") : QStringLiteral("set.cfg");
                const QString link = sharedDir.filePath(partway ? QStringLiteral("dir") : name);
                const QString linkTarget = partway ? victim : victim + QLatin1Char('/') + name;
                const QByteArray linkBytes = QFile::encodeName(link);
                ASSERT_EQ(::symlink(QFile::encodeName(linkTarget).constData(), linkBytes.constData()), 0);
                ASSERT_EQ(::lchown(linkBytes.constData(), o.linkOwner, static_cast<gid_t>(-1)), 0);
                const QString path = partway ? link + QLatin1Char('/') + name : link;
                const QStringList before = Contents(victim);

                QString error;
                bool refused = true;
                const bool written = WriteThrough(w, path, &error, &refused);
                EXPECT_EQ(written, o.bFollowed) << error.toStdString();
                EXPECT_EQ(refused, !o.bFollowed) << error.toStdString();
                if (o.bFollowed) {
                    EXPECT_TRUE(QFileInfo::exists(victim + QLatin1Char('/') + name));
                } else {
                    EXPECT_EQ(Contents(victim), before);
                    EXPECT_TRUE(error.contains(link)) << error.toStdString();
                    EXPECT_TRUE(error.contains(sharedDir.path())) << error.toStdString();
                }
                EXPECT_TRUE(QFileInfo(link).isSymLink());
                EXPECT_EQ(::chown(shared.constData(), 0, static_cast<gid_t>(-1)), 0);
            }
}

TEST(AtomicFile, AFileAnotherUserPlantedInASharedFolderIsNotWritten)
{
    // Written into, the file would let its owner read what is recorded; a
    // save would take over its mode. The user's own file there, and the
    // folder owner's, are written as anywhere else.
    const uid_t self = ::geteuid();
    if (self != 0)
        GTEST_SKIP() << "files of other users can only be made by root here; "
                        "scripts/shared-link-check.sh tries them with two unprivileged users";
    const uid_t folderOwner = 4221;
    const uid_t stranger = 4222;
    const struct
    {
        const char* pszName;
        bool bShared;
        uid_t fileOwner;
        bool bWritten;
    } cases[] = {
        {"own file in a shared folder", true, self, true},
        {"folder owner's file in a shared folder", true, folderOwner, true},
        {"stranger's file in a shared folder", true, stranger, false},
        {"stranger's file in a private folder", false, stranger, true},
    };
    for (const auto& c : cases)
        for (const Writer w : {Writer::Replace, Writer::Append}) {
            SCOPED_TRACE(std::string(c.pszName) + ", " + WriterName(w));
            QTemporaryDir sharedDir;
            const QByteArray shared = QFile::encodeName(sharedDir.path());
            ASSERT_EQ(::chmod(shared.constData(), c.bShared ? 01777 : 0755), 0);
            ASSERT_EQ(::chown(shared.constData(), folderOwner, static_cast<gid_t>(-1)), 0);
            const QString planted = sharedDir.filePath(QStringLiteral("trend.csv"));
            const QByteArray plantedBytes = QFile::encodeName(planted);
            const int fd = ::open(plantedBytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "planted", 7), 7);
            ::close(fd);
            ASSERT_EQ(::chmod(plantedBytes.constData(), 0666), 0);
            ASSERT_EQ(::chown(plantedBytes.constData(), c.fileOwner, static_cast<gid_t>(-1)), 0);

            QString error;
            bool refused = true;
            EXPECT_EQ(WriteThrough(w, planted, &error, &refused), c.bWritten) << error.toStdString();
            EXPECT_EQ(refused, !c.bWritten);
            if (c.bWritten) {
                EXPECT_EQ(ReadAll(planted), w == Writer::Append ? QByteArray("plantedwritten") : QByteArray("written"));
            } else {
                EXPECT_EQ(ReadAll(planted), QByteArray("planted"));
                EXPECT_TRUE(error.contains(planted)) << error.toStdString();
                EXPECT_EQ(QDir(sharedDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                          QStringList{QStringLiteral("trend.csv")});
            }
            EXPECT_EQ(::chown(shared.constData(), 0, static_cast<gid_t>(-1)), 0);
        }
}

TEST(AtomicFile, PathsAreWalkedAsTheSystemWalksThem)
{
    // Relative paths, ".", "..", links to folders (relative and absolute,
    // chained) and links met after ".." all lead where the system's own
    // lookup leads.
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("real/deep")));
    ASSERT_EQ(::symlink("real/deep", QFile::encodeName(root + QStringLiteral("/rel")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/rel")).constData(),
                        QFile::encodeName(root + QStringLiteral("/abs")).constData()),
              0);
    ASSERT_EQ(::symlink("../deep", QFile::encodeName(root + QStringLiteral("/real/deep/up")).constData()), 0);
    const struct
    {
        const char* pszPath;
        const char* pszLandsAt;
    } cases[] = {
        {"real/deep/a.cfg", "real/deep/a.cfg"}, {"./real/./deep/b.cfg", "real/deep/b.cfg"},
        {"real/deep/../c.cfg", "real/c.cfg"},   {"rel/d.cfg", "real/deep/d.cfg"},
        {"abs/e.cfg", "real/deep/e.cfg"},       {"rel/../f.cfg", "real/f.cfg"},
        {"abs/up/up/g.cfg", "real/deep/g.cfg"}, {"real//deep///h.cfg", "real/deep/h.cfg"},
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    for (const auto& c : cases) {
        QString error;
        // Relative to the current folder, and absolute.
        EXPECT_TRUE(WriteFileAtomically(QString::fromLatin1(c.pszPath), "rel", &error))
            << c.pszPath << ": " << error.toStdString();
        EXPECT_EQ(ReadAll(root + QLatin1Char('/') + QLatin1String(c.pszLandsAt)), QByteArray("rel")) << c.pszPath;
        EXPECT_TRUE(WriteFileAtomically(root + QLatin1Char('/') + QLatin1String(c.pszPath), "abs", &error))
            << c.pszPath << ": " << error.toStdString();
        EXPECT_EQ(ReadAll(root + QLatin1Char('/') + QLatin1String(c.pszLandsAt)), QByteArray("abs")) << c.pszPath;
    }
    // What cannot be a file is refused with the system's reason; nothing is
    // made on the way.
    for (const char* path : {"", "real/", "real/.", "real/..", "/", "missing/x.cfg", "real/deep/a.cfg/x"}) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(QString::fromLatin1(path), "x", &error)) << path;
        EXPECT_FALSE(error.isEmpty()) << path;
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/missing")));

    // Folders are made through links as far as they are missing; a file in
    // the way is not a folder.
    QString error;
    EXPECT_TRUE(MakeFolders(QStringLiteral("abs/one/two"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/real/deep/one/two")).isDir());
    EXPECT_TRUE(MakeFolders(root + QStringLiteral("/abs/one/two/"), &error)) << error.toStdString();
    EXPECT_FALSE(MakeFolders(QStringLiteral("real/deep/a.cfg/sub"), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST(AtomicFile, ANewFileNeverReplacesAnythingAndTheAppendingWriterEmptiesOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.cfg"));
    bool exists = true;
    QString error;
    ASSERT_TRUE(CreateNewFile(file, &error, &exists)) << error.toStdString();
    EXPECT_FALSE(exists);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // Taken: by the file, or by a link (to a file or to nowhere), which stays.
    const QString link = dir.filePath(QStringLiteral("link.cfg"));
    ASSERT_EQ(::symlink("nowhere.cfg", QFile::encodeName(link).constData()), 0);
    for (const QString& taken : {file, link}) {
        EXPECT_FALSE(CreateNewFile(taken, &error, &exists)) << taken.toStdString();
        EXPECT_TRUE(exists) << taken.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.cfg"))));

    const QString lines = dir.filePath(QStringLiteral("lines.csv"));
    for (const bool empty : {true, false, false, true}) {
        const int fd = OpenFileToAppend(lines, empty, &error);
        ASSERT_GE(fd, 0) << error.toStdString();
        EXPECT_EQ(::write(fd, "row\n", 4), 4);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
    EXPECT_EQ(ReadAll(lines), QByteArray("row\n"));
    // Only a regular file: a FIFO with no reader does not hold the open.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_LT(OpenFileToAppend(fifo, false, &error), 0);
    EXPECT_LT(OpenFileToAppend(dir.path(), false, &error), 0);
    EXPECT_LT(OpenFileToAppend(QStringLiteral("/dev/null"), false, &error), 0);
}

namespace
{
QString KindTexts(const QString& key)
{
    if (key == QLatin1String("IDS_MSG_NOT_A_REGULAR_FILE"))
        return QStringLiteral("[%1!s! is %2!s!]");
    if (key.startsWith(QLatin1String("IDS_MSG_FILE_KIND_")))
        return key.mid(18).toLower();
    return {};
}
} // namespace

// What is not a regular file is refused by its type alone, before anything
// opens it (a FIFO with a reader would take the open), with a reason that
// names what it is; that is no refusal of the shared-folder rule.
TEST(AtomicFile, WhatIsNotARegularFileIsRefusedWithWhatItIs)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SetTextLookup(&KindTexts);
    const struct
    {
        QString path;
        QString kind;
    } cases[] = {{fifo, QStringLiteral("fifo")}, {QStringLiteral("/dev/null"), QStringLiteral("device")}};
    for (const auto& c : cases) {
        QString error;
        bool refused = true;
        EXPECT_LT(OpenFileToAppend(c.path, false, &error, &refused), 0) << c.path.toStdString();
        EXPECT_EQ(error, QStringLiteral("[%1 is %2]").arg(c.path, c.kind));
        EXPECT_FALSE(refused);
        refused = true;
        EXPECT_FALSE(WriteFileAtomically(c.path, "data", &error, &refused));
        EXPECT_EQ(error, QStringLiteral("[%1 is %2]").arg(c.path, c.kind));
        EXPECT_FALSE(refused);
    }
    SetTextLookup(nullptr);
    // Nobody opened it for writing: the reader sees no writer and no data.
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);
}
