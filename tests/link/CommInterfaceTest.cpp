/*
 * Exercises the command exchange of CCommInterface against a scripted device on a pseudo-terminal.
 * Reading an item takes a group command, an item command and a bare "D"; writing puts the value
 * behind the "D". The group is cached in m_nCurrentGroup, and a failed exchange must set it back
 * to -1 so that a stale group is not relied on. The tests hold the interface's mutex while they
 * send commands, then compare the result or failure text and, in some, the commands the peer
 * recorded.
 */
#include "link/CommInterface.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using TestSupport::FailureOf;

namespace
{
// A connected CCommInterface whose device is a scripted pseudo-terminal.
struct Link
{
    // Declared before comm and so destroyed after it: the interface goes away while its
    // pseudo-terminal still exists.
    CPtyPeer peer;
    CCommInterface comm;
    // Connect takes no port argument, so the slave path has to be in the profile before it is
    // called.
    explicit Link(CPtyPeer::Responder responder)
    {
        AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), peer.SlavePath());
        comm.Connect();
        peer.StartResponder(std::move(responder));
    }
    // Copies the recorded commands into a QList, which can be compared with a braced list of
    // expected commands.
    QList<QByteArray> Sent() const
    {
        QList<QByteArray> list;
        for (const QByteArray& c : peer.Commands())
            list << c;
        return list;
    }
};

// Answers as a well-behaved device: G with "Denter item", I with "D", and
// "D" with the item number read back.
QByteArray Device(const QByteArray& command)
{
    // Carries the item number from the "I" command to the "D" that follows. Being thread_local, it
    // starts empty in each new responder thread.
    static thread_local QByteArray item;
    if (command.startsWith('G'))
        return "Denter item " + command.mid(1) + "\r";
    if (command.startsWith('I')) {
        item = command.mid(1);
        return "D\r";
    }
    // A bare "D" is a read: after "I81" it is answered with "D81".
    if (command == "D")
        return "D" + item + "\r";
    // A "D" with something behind it is a write, and the value is echoed: "D12" gives "D12".
    return "D" + command.mid(1) + "\r";
}

} // namespace

// Also fixes the form on the wire: numbers are padded to two digits, so item 5 goes out as "I05",
// and the leading "D" is taken off the value returned.
TEST(CommInterface, ReadsInTheSameGroupSendOneGroupCommand)
{
    Link link(Device);
    std::scoped_lock lock(link.comm.m_mutex);
    link.comm.SelectGroup(2);
    EXPECT_EQ(link.comm.ReadItem(81), QStringLiteral("81"));
    link.comm.SelectGroup(2);
    EXPECT_EQ(link.comm.ReadItem(5), QStringLiteral("05"));
    EXPECT_EQ(link.Sent(), (QList<QByteArray>{"G02", "I81", "D", "I05", "D"}));
}

// In the list expected at the end, the first three commands are the normal read, "I12" and "G01"
// are the two unanswered attempts, and the last three are the complete read after the device is
// back.
TEST(CommInterface, FailureClearsTheGroupCacheSoTheNextReadSelectsAgain)
{
    // Read by the responder thread while the test switches it.
    std::atomic<bool> silent = false;
    // The responder captures silent by reference, so silent must be declared before the link to
    // outlive it.
    Link link([&](const QByteArray& c) { return silent ? QByteArray() : Device(c); });
    std::scoped_lock lock(link.comm.m_mutex);
    link.comm.SelectGroup(1);
    link.comm.ReadItem(11);
    silent = true; // switched off: the cached group sends nothing, the selection times out
    link.comm.SelectGroup(1);
    EXPECT_EQ(FailureOf([&] { link.comm.ReadItem(12); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(link.comm.m_nCurrentGroup, -1);
    silent = false;
    link.comm.SelectGroup(1);
    link.comm.ReadItem(12);
    // The unanswered selection's second attempt (group, then item) ended at
    // its group selection, unanswered too.
    EXPECT_EQ(link.Sent(), (QList<QByteArray>{"G01", "I11", "D", "I12", "G01", "G01", "I12", "D"}));
}

// The answer is compared as a case-sensitive prefix: text behind "Denter item" is accepted, one
// missing letter is not.
TEST(CommInterface, GroupAnswerMustBeginWithTheExactWords)
{
    struct Case
    {
        QByteArray answer;
        bool accepted;
    };
    const Case cases[] = {{"Denter item\r", true},
                          {"Denter item 03 and more\r", true},
                          {"denter item\r", false},
                          {"Denter ite\r", false},
                          {"\r", false}};
    for (const Case& c : cases) {
        // A new link for each case, so that no group accepted earlier is still cached and the
        // command is really sent.
        Link link([&](const QByteArray&) { return c.answer; });
        std::scoped_lock lock(link.comm.m_mutex);
        const QString failure = FailureOf([&] { link.comm.SelectGroup(3); });
        if (c.accepted) {
            EXPECT_EQ(failure, QStringLiteral("<no failure>")) << c.answer.constData();
            EXPECT_EQ(link.comm.m_nCurrentGroup, 3);
        } else {
            EXPECT_EQ(failure, TestSupport::Message("IDS_MSG_INVALID_G_RESPONSE")) << c.answer.constData();
            EXPECT_EQ(link.comm.m_nCurrentGroup, -1);
        }
    }
}

// A lone carriage return is a complete but empty answer, so it is reported as an invalid item
// response and not as a time-out.
TEST(CommInterface, EmptyItemAnswerIsRefused)
{
    Link link([](const QByteArray& c) { return c.startsWith('I') ? QByteArray("\r") : Device(c); });
    std::scoped_lock lock(link.comm.m_mutex);
    link.comm.SelectGroup(1);
    EXPECT_EQ(FailureOf([&] { link.comm.SelectItem(4); }), TestSupport::Message("IDS_MSG_INVALID_I_RESPONSE"));
    EXPECT_EQ(link.comm.m_nCurrentGroup, -1);
}

// The group and item steps succeed here; only the last answer is wrong, and that alone must clear
// the cached group.
TEST(CommInterface, DataAnswerMustBeginWithD)
{
    Link link([](const QByteArray& c) { return c == "D" ? QByteArray("X12\r") : Device(c); });
    std::scoped_lock lock(link.comm.m_mutex);
    link.comm.SelectGroup(1);
    EXPECT_EQ(FailureOf([&] { link.comm.ReadItem(4); }), TestSupport::Message("IDS_MSG_INVALID_D_RESPONSE"));
    EXPECT_EQ(link.comm.m_nCurrentGroup, -1);
}

// The first character is dropped whatever it is: "?not examined" comes back as "not examined".
// Reading an item, by contrast, insists on a "D".
TEST(CommInterface, WriteItemReturnsTheAnswerWithoutItsFirstCharacter)
{
    // The responder thread reads the answer while the test changes it.
    std::mutex answerMutex;
    QByteArray answer;
    const auto setAnswer = [&](const QByteArray& a) {
        std::lock_guard guard(answerMutex);
        answer = a;
    };
    Link link([&](const QByteArray& c) {
        std::lock_guard guard(answerMutex);
        return c.startsWith('I') ? QByteArray("D\r") : answer;
    });
    std::scoped_lock lock(link.comm.m_mutex);
    setAnswer("D\r");
    EXPECT_EQ(link.comm.WriteItem(0, QStringLiteral("2")), QString());
    setAnswer("Dxy\r");
    EXPECT_EQ(link.comm.WriteItem(0, QStringLiteral("2")), QStringLiteral("xy"));
    setAnswer("?not examined\r");
    EXPECT_EQ(link.comm.WriteItem(7, QStringLiteral("-15 300")), QStringLiteral("not examined"));
    EXPECT_EQ(link.Sent().last(), QByteArray("D-15 300"));
}

// Each character from 0x80 up travels as the one byte of the same value, in both directions.
// Encoding the text as UTF-8 would turn 0x80 into two bytes and break the comparison.
TEST(CommInterface, CommandsAndAnswersCarryHighBytesUnchanged)
{
    Link link([](const QByteArray& c) { return c.startsWith('I') ? QByteArray("D\r") : "D" + c.mid(1) + "\r"; });
    std::scoped_lock lock(link.comm.m_mutex);
    const QString unit = QString(QChar(0x80)) + QChar(0xD0) + QStringLiteral("m/s") + QChar(0x87);
    EXPECT_EQ(link.comm.WriteItem(19, unit), unit);
    EXPECT_EQ(link.Sent().last(), QByteArray("D\x80\xD0m/s\x87"));
}

TEST(CommInterface, GarbageWithoutCarriageReturnEndsAsNotResponding)
{
    // The length is given explicitly because the bytes contain a zero, at which a plain C string
    // would end. The line feeds among them must not end the answer.
    Link link([](const QByteArray&) { return QByteArray("\x01\x02\n\n\xff\x00noise", 10); });
    std::scoped_lock lock(link.comm.m_mutex);
    EXPECT_EQ(FailureOf([&] { link.comm.SelectGroup(0); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
}

TEST(CommInterface, ReopenWhileClosedOnlyClearsTheCache)
{
    CCommInterface comm;
    // Set by hand, since this interface was never connected and could not have selected a group.
    comm.m_nCurrentGroup = 4;
    EXPECT_NO_THROW(comm.Reopen());
    EXPECT_EQ(comm.m_nCurrentGroup, -1);
    EXPECT_FALSE(comm.IsOpen());
}

TEST(CommInterface, ClosedLinkFailsAtTheFirstCommand)
{
    Link link(Device);
    link.comm.Close();
    std::scoped_lock lock(link.comm.m_mutex);
    // FailureOf returns "<no failure>" when nothing is thrown. Only that some failure occurs is
    // checked, not its text.
    EXPECT_FALSE(FailureOf([&] { link.comm.SelectGroup(1); }).startsWith(QLatin1String("<no")));
    EXPECT_EQ(link.comm.m_nCurrentGroup, -1);
}
