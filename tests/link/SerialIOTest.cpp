/*
 * Checks the serial line itself, below the command exchange: how CSerialIO cuts received bytes
 * into answers, when it gives up waiting and what it says when a port cannot be opened or has
 * vanished. A pseudo-terminal stands in for the device, and destroying it plays the part of an
 * unplugged adapter. An answer ends at a carriage return and nothing else; what follows stays for
 * the next read. The remaining tests cover the line settings in CComSettings and the copying of an
 * exception's text into a fixed buffer.
 */
#include "link/SerialIO.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "platform/TextLookup.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"
#include "support/TestTimes.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using TestSupport::FailureOf;

namespace
{
using namespace std::chrono_literals;

// A CSerialIO opened on the slave side of a fresh pseudo-terminal.
struct OpenLink
{
    // Declared before io so that the port object is destroyed first, while the pseudo-terminal
    // still exists.
    CPtyPeer peer;
    CSerialIO io;
    OpenLink()
    {
        // Open takes the port from m_settings, so the name has to be set first.
        io.m_settings.m_strCOMPortName = peer.SlavePath();
        io.Open();
    }
};

// Opens io on peer's port under the name a port list gives it.
void OpenAsAdapter(CSerialIO& io, const CPtyPeer& peer)
{
    // The path is what gets opened; the display name is what a user would recognise in an error
    // text. Giving them different values lets a test tell which one was used.
    io.m_settings.m_strCOMPortName = peer.SlavePath();
    io.m_settings.m_strCOMPortDisplayName = QStringLiteral("adapter (COM3)");
    io.Open();
}
} // namespace

TEST(SerialIO, SilentDeviceFailsAfterTheReadTimeout)
{
    OpenLink link;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(FailureOf([&] { link.io.ReadLine(); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    // Only a lower bound, set at 0.9 of the time-out to allow for timer inaccuracy. A busy machine
    // may take longer without failing the test.
    EXPECT_GE(clock.elapsed(), TestTimes::ReadTimeouts(0.9));
}

TEST(SerialIO, SlowTrickleKeepsTheReadAlive)
{
    // A byte every half time-out, four in all: the answer takes twice the
    // time-out. (Long enough that a late wake-up of the sender on a busy
    // machine stays well inside it.)
    CWaitTimes times = TestTimes::Now();
    // With 400 ms, a byte comes every 200 ms and the last "a" after about 800 ms. The read
    // survives only if the time-out starts again with each byte.
    times.nReadTimeoutMs = 400;
    const TestTimes::CScoped longer(times);
    OpenLink link;
    std::thread sender([&] {
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(times.nReadTimeoutMs / 2));
            link.peer.Write("a");
        }
        link.peer.Write("\r");
    });
    QString line;
    // A failure must not leave the test here: destroying the sender thread before it is joined
    // would end the whole program.
    EXPECT_NO_THROW(line = link.io.ReadLine());
    sender.join();
    EXPECT_EQ(line, QStringLiteral("aaaa"));
}

// Only the carriage return ends an answer. The line feed of a CR LF pair is kept as the first
// character of the next one, so callers see "\nxy".
TEST(SerialIO, LineFeedAfterCarriageReturnStartsTheNextAnswer)
{
    OpenLink link;
    link.peer.Write("abc\r\nxy\r");
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("abc"));
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("\nxy"));
}

// Bytes 0x80 to 0xFF must map one to one to characters, with no decoding between them.
TEST(SerialIO, HighBytesArriveAsCharactersOfTheSameCode)
{
    OpenLink link;
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != '\r')
            bytes.append(static_cast<char>(b));
    link.peer.Write(bytes + "\r");
    const QString line = link.io.ReadLine();
    ASSERT_EQ(line.size(), bytes.size());
    // The cast matters where char is signed: byte 0x80 would otherwise compare as -128 and not as
    // 128.
    for (qsizetype i = 0; i < line.size(); ++i)
        EXPECT_EQ(line.at(i).unicode(), static_cast<unsigned char>(bytes.at(i)));
}

TEST(SerialIO, NulBytesAndNoiseStayInTheText)
{
    OpenLink link;
    // The length of 6 counts the embedded zero byte and the carriage return; without it the array
    // would end after the "D".
    link.peer.Write(QByteArray("D\0\x01\x7f"
                               "z\r",
                               6));
    const QString line = link.io.ReadLine();
    // Six bytes less the carriage return. The zero byte at index 1 counts as a character and does
    // not cut the text short.
    ASSERT_EQ(line.size(), 5);
    EXPECT_EQ(line.at(1).unicode(), 0);
    EXPECT_EQ(line.at(4), QLatin1Char('z'));
}

// The carriage return arrives ten bytes beyond kMaxLineLength, too late to be accepted. The
// failure has the same text as a silent device.
TEST(SerialIO, EndlessAnswerWithoutCarriageReturnIsRefused)
{
    OpenLink link;
    link.peer.Write(QByteArray(CSerialIO::kMaxLineLength + 10, 'x') + "\rnext\r");
    EXPECT_EQ(FailureOf([&] { link.io.ReadLine(); }), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
}

// The user chose the port by its display name, so the message must contain that name.
TEST(SerialIO, MissingPortNamesTheDisplayName)
{
    CSerialIO io;
    io.m_settings.m_strCOMPortName = QStringLiteral("/dev/orvanto-no-such-port");
    io.m_settings.m_strCOMPortDisplayName = QStringLiteral("USB adapter (COM7)");
    const QString text = FailureOf([&] { io.Open(); });
    EXPECT_TRUE(text.contains(QStringLiteral("USB adapter (COM7)"))) << text.toStdString();
    EXPECT_FALSE(io.IsOpen());
}

// The refusal must also leave the first connection alone, which is why link.io is checked at the
// end.
TEST(SerialIO, SecondOpenOfTheSamePortIsRefused)
{
    OpenLink link;
    CSerialIO second;
    second.m_settings.m_strCOMPortName = link.peer.SlavePath();
    second.m_settings.m_strCOMPortDisplayName = QStringLiteral("busy port");
    EXPECT_TRUE(FailureOf([&] { second.Open(); }).contains(QStringLiteral("busy port")));
    EXPECT_TRUE(link.io.IsOpen());
}

TEST(SerialIO, ReopenNamesThePortPathWhenItIsGone)
{
    // Held by pointer so that the pseudo-terminal can be destroyed in the middle of the test.
    auto peer = std::make_unique<CPtyPeer>();
    CSerialIO io;
    io.m_settings.m_strCOMPortName = peer->SlavePath();
    io.Open();
    // Copied while the peer still exists, because it is needed for the comparison after the reset.
    const QString path = peer->SlavePath();
    io.Close();
    peer.reset(); // the pseudo-terminal disappears, as an unplugged adapter does
    // No display name was set, so the path is the only name the message can give. Unlike
    // CCommInterface::Reopen on a closed link, this one does try the port and fails.
    EXPECT_TRUE(FailureOf([&] { io.Reopen(); }).contains(path));
}

namespace
{
// Builds an expected message from the same text lookup and formatting the program uses, so the
// comparisons do not depend on the wording.
QString Line(const char* key, std::initializer_list<CFormatArg> args)
{
    return FormatMessageText(LookupText(QString::fromLatin1(key)), args);
}
} // namespace

// Three lines are expected in this order: the port cannot be opened, the system's reason for
// ENOTTY, and the remark that it is no serial line. The port must also be closed again afterwards.
TEST(SerialIO, AFileThatIsNoSerialLineIsToldAtItsOpeningWithTheSystemsReason)
{
    // The configuration folder of the test environment serves as a place to write in.
    const QString regular = QStringLiteral("%1/a-plain-file").arg(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A character device that is no terminal, and a plain file: neither is
    // taken for a port whose settings merely failed.
    for (const QString& path : {QStringLiteral("/dev/zero"), regular}) {
        CSerialIO io;
        io.m_settings.m_strCOMPortName = path;
        io.m_settings.m_strCOMPortDisplayName = path;
        const QString text = FailureOf([&] { io.Open(); });
        EXPECT_EQ(text,
                  QStringList({Line("IDS_MSG_CANNOT_OPEN_COM", {path}),
                               Line("IDS_MSG_CANNOT_OPEN_COM_REASON", {path, CMessageFormatter(ENOTTY).m_strMessage}),
                               Line("IDS_MSG_COM_NOT_SERIAL", {path})})
                      .join(QLatin1Char('\n')))
            << text.toStdString();
        EXPECT_FALSE(io.IsOpen());
    }
}

TEST(SerialIO, APortThatIsGoneIsToldSoWithTheReasonOfItsLastOpening)
{
    auto peer = std::make_unique<CPtyPeer>();
    CSerialIO io;
    const QString path = peer->SlavePath();
    OpenAsAdapter(io, *peer);
    peer.reset(); // unplugged: the device file goes away
    // The failed Reopen leaves the port closed, and the reason for it must be kept for the next
    // call that needs the port.
    EXPECT_FALSE(FailureOf([&] { io.Reopen(); }).isEmpty());
    ASSERT_FALSE(io.IsOpen());
    // The next command sequence begins with the read time-out: it says what
    // became of the port, not that settings could not be applied.
    const QString text = FailureOf([&] { io.ResetReadTimeout(); });
    // The reason is ENOENT because the device file no longer exists. The text names the path here
    // even though a display name was set.
    EXPECT_EQ(text, Line("IDS_MSG_COM_GONE", {path}) + QLatin1Char('\n') +
                        Line("IDS_MSG_CANNOT_OPEN_COM_REASON", {path, CMessageFormatter(ENOENT).m_strMessage}))
        << text.toStdString();
    EXPECT_TRUE(io.PortLost());
}

// The other end of the pseudo-terminal stays open, so an answer written after the reopening must
// arrive as usual.
TEST(SerialIO, ReopenKeepsTheLineWorking)
{
    OpenLink link;
    link.io.Reopen();
    link.peer.Write("ok\r");
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("ok"));
}

TEST(SerialIO, PermissionDeniedAddsTheGroupHint)
{
    // Permission bits do not stop root, so the refusal this test needs would not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a privileged user is never refused";
    const QString path = QStringLiteral("%1/locked-port").arg(qEnvironmentVariable("XDG_CONFIG_HOME"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty set of permissions removes all access, even for the owner. It comes after the file
    // has been created and closed.
    file.setPermissions(QFileDevice::Permissions());
    CSerialIO io;
    io.m_settings.m_strCOMPortName = path;
    const QString text = FailureOf([&] { io.Open(); });
    // A line break shows that something was added to the basic message; the wording is left open.
    EXPECT_TRUE(text.contains(QLatin1Char('\n'))) << text.toStdString();
}

// An index outside a table gives the values of index 0, so both 6 and -1 mean 1200 baud, 7 data
// bits and 0 for the stop bits. Index 2 still has its own rate, 4800, but the data and stop bits
// of index 0.
TEST(ComSettings, LineTablesFallBackOutsideTheirRange)
{
    struct Case
    {
        int index, baud, dataBits, stopBits;
    };
    const Case cases[] = {{0, 1200, 7, 0},  {1, 2400, 8, 2}, {2, 4800, 7, 0},
                          {5, 38400, 7, 0}, {6, 1200, 7, 0}, {-1, 1200, 7, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CComSettings::BaudRateOf(c.index), c.baud) << c.index;
        EXPECT_EQ(CComSettings::DataBitsOf(c.index), c.dataBits) << c.index;
        EXPECT_EQ(CComSettings::StopBitsOf(c.index), c.stopBits) << c.index;
    }
}

TEST(ComSettings, LoadReadsTheProfileAndFixesTheLine)
{
    CComSettings settings;
    // Starts from 1200 baud, so that the 38400 expected below can only come from Load.
    settings.m_nBaudRateIndex = 0;
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"),
                            QStringLiteral("/dev/ttyUSB3"));
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortDisplayName"),
                            QStringLiteral("USB Serial (COM4)"));
    settings.Load();
    EXPECT_EQ(settings.m_strCOMPortName, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(settings.m_strCOMPortDisplayName, QStringLiteral("USB Serial (COM4)"));
    // The profile entries written above hold only the two names; the line itself must come out as
    // 38400 baud, 8 data bits, parity 0 and stop bits 0.
    EXPECT_EQ(CComSettings::BaudRateOf(settings.m_nBaudRateIndex), 38400);
    EXPECT_EQ(CComSettings::DataBitsOf(settings.m_nDataBitsIndex), 8);
    EXPECT_EQ(settings.m_nParity, 0);
    EXPECT_EQ(CComSettings::StopBitsOf(settings.m_nStopBitsIndex), 0);
}

TEST(ComSettings, EmptyProfileOpensComOneWithAnEmptyDisplayName)
{
    // Switches to a profile without entries, so Load has to fall back on its defaults.
    AppProfile::SetApplicationName(QStringLiteral("orvanto-empty-profile"));
    CComSettings settings;
    settings.Load();
    // Undone straight after loading, so that later tests do not go on using the empty profile.
    AppProfile::SetApplicationName(QString());
    EXPECT_EQ(settings.m_strCOMPortName, QStringLiteral("COM1"));
    EXPECT_TRUE(settings.m_strCOMPortDisplayName.isEmpty());
}

// The text has 40 characters and the buffer 10 places: nine characters are copied and the last
// place holds the terminating zero.
TEST(PrivateException, ErrorMessageIsCutToTheBuffer)
{
    const CPrivateException e(QStringLiteral("0123456789012345678901234567890123456789"));
    char16_t buffer[10];
    // Filled with a visible character so that a missing terminator shows up instead of being
    // hidden by a zero that happened to be there.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_TRUE(e.GetErrorMessage(buffer, 10));
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("012345678"));
    EXPECT_EQ(buffer[9], 0);
}

TEST(SerialIO, WhatArrivesBehindAnAnswerWaitsForTheNextReadOrIsDroppedWithTheInput)
{
    OpenLink link;
    // Both lines come in one piece, as a USB adapter hands them over.
    link.peer.Write("one\rtwo\r");
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("one"));
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("two"));
    // A late answer behind the one read goes with the received input.
    link.peer.Write("three\rlate\r");
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("three"));
    // Drops what was received but not yet read. Without it the next ReadLine would return "late",
    // the answer to an earlier command, in place of "new".
    link.io.DiscardInput();
    link.peer.Write("new\r");
    EXPECT_EQ(link.io.ReadLine(), QStringLiteral("new"));
}

TEST(SerialIO, AWriteToAPortThatIsGoneSaysSo)
{
    auto peer = std::make_unique<CPtyPeer>();
    CSerialIO io;
    OpenAsAdapter(io, *peer);
    // Done while the device still exists, so the failure below comes from the write alone.
    io.ResetReadTimeout();
    peer.reset(); // unplugged while the port is open
    // The read time-out is the port's own: nothing asks the line before the
    // write, which the vanished device refuses.
    const QString text = FailureOf([&] { io.Write("G05\r"); });
    // Only the beginning is compared, which leaves the rest of the message open. The port is named
    // by its display name here.
    EXPECT_TRUE(text.startsWith(Line("IDS_MSG_COM_GONE", {QStringLiteral("adapter (COM3)")}))) << text.toStdString();
    EXPECT_TRUE(io.PortLost());
}
