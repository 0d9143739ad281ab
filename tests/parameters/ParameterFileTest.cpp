/*
 * Checks how a parameter set travels to a settings file and back, through SaveFile and LoadFile
 * and through the CProfileFile reader and writer. The usual path starts from the hand-written
 * bytes of DefaultTypeVFile, swaps a row with replace, writes the result into a temporary folder
 * and loads it into a set. The outcome is then judged by the setting strings, or by the failure
 * text that FailureOf returns, which AtLine rebuilds from the same bytes. Tests that change
 * process-wide state, such as the file-size limit or a signal handler, put it back before they
 * judge the result.
 */
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/ProfileFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using TestSupport::FailureOf;

namespace
{
// A file that does not open comes back as empty bytes, so a missing file shows up in the
// comparison of the calling test and not here.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Without the Text flag the bytes reach the disk as given, so a test decides itself between "\r\n"
// and "\n". Truncate lets a loop reuse one path: nothing of a longer earlier case stays behind a
// shorter one.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// The file a default type V set is saved as, written out by hand.
QByteArray DefaultTypeVFile()
{
    // The rows stand in the order the save must produce, because DefaultSetIsWrittenByteForByte
    // compares the bytes. Keys from 65000 up are rows without a value, yet they belong to the
    // file: a load without P65000 is refused.
    QByteArray f = "[SETTING]\r\n"
                   "P65000=\r\nP50=2\r\nP51=4.000\r\nP52=20.000\r\nP53=0\r\nP54=10000\r\nP55=2\r\nP56=63\r\n"
                   "P57=\r\nP65005=\r\nP58=0\r\nP10000=0.000\r\nP10001=100.000\r\n";
    // One block for each output, with keys spaced by 50. For k = 2 the rows are P2, P65003, P1150
    // to P1152, P65008, P10006 and P10007.
    for (int k = 0; k < 4; ++k) {
        const QByteArray base = QByteArray::number(1050 + 50 * k);
        f += "P" + QByteArray::number(k) + "=1\r\nP" + QByteArray::number(65001 + k) + "=\r\n";
        f += "P" + QByteArray::number(1050 + 50 * k) + "=2\r\n";
        f += "P" + QByteArray::number(1051 + 50 * k) + "=4.000\r\n";
        f += "P" + QByteArray::number(1052 + 50 * k) + "=20.000\r\n";
        f += "P" + QByteArray::number(65006 + k) + "=\r\n";
        f += "P" + QByteArray::number(10002 + 2 * k) + "=0.000\r\n";
        f += "P" + QByteArray::number(10003 + 2 * k) + "=100.000\r\n";
    }
    f += "P65015=\r\nP30000=0\r\nP30001=3\r\nP30002=0\r\nP30003=4\r\nP30004=0\r\nP30005=5\r\nP30006=0\r\n"
         "P30007=6\r\nP30008=3\r\nP30009=10\r\nP30010=3\r\n";
    // Five tables with keys spaced by 1000. Each writes all 111 pairs although its count (base +
    // 1) is 2; the unused pairs stand as 0.00. The last pair, p = 110, has the keys base + 222 and
    // base + 223, so the last row of the last table is P24223.
    for (int t = 0; t < 5; ++t) {
        const int base = 20000 + 1000 * t;
        f += "P" + QByteArray::number(65010 + t) + "=\r\n";
        f += "P" + QByteArray::number(base) + "=0\r\nP" + QByteArray::number(base + 1) + "=2\r\n";
        for (int p = 0; p < 111; ++p) {
            const QByteArray v = p == 0 ? "-5.00" : p == 1 ? "105.00" : "0.00";
            f += "P" + QByteArray::number(base + 2 + 2 * p) + "=" + v + "\r\n";
            f += "P" + QByteArray::number(base + 3 + 2 * p) + "=" + v + "\r\n";
        }
    }
    f += "[HEAD]\r\nMODEL=ZN4KV-1\r\n";
    return f;
}

// The line (from 1) of the file that starts with row.
int LineOfRow(const QByteArray& file, const QByteArray& row)
{
    // The search includes the line break before the row, so a match inside a line does not count.
    // Adding 1 moves from the break to the row itself and turns "not found" (-1) into 0. In
    // "A=1\r\nB=2" the break before "B=" is at 4, so at is 5, one break lies before it and the
    // line is 2.
    const qsizetype at = file.startsWith(row) ? 0 : file.indexOf("\n" + row) + 1;
    return at <= 0 && !file.startsWith(row) ? 0 : static_cast<int>(file.left(at).count('\n')) + 1;
}

// A failure of a value loaded from a file, as the load reports it: the
// key and the line where it stands, then what is wrong with it.
QString AtLine(const QByteArray& file, const char* key, const QString& message)
{
    // The '=' closes the key, so looking for P1 does not stop at P10000 or P1051. The message has
    // to be built from the bytes that were loaded: an edit that adds or removes lines moves the
    // row.
    return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_AT_LINE")),
                             {QString::fromLatin1(key), LineOfRow(file, QByteArray(key) + '='), message});
}

// A set far from the defaults in every section.
std::unique_ptr<CParTypeV> EditedSet()
{
    // Returned by pointer, so the caller owns the set and may drop it right after a save.
    auto owner = std::make_unique<CParTypeV>();
    CParTypeV& set = *owner;
    // The input type goes in before the scale. Type 0 moves the scale to -10.000 and 10.000, and
    // -7.250 and 9.125 fit in there; with the default type 2 a negative end would be out of range.
    set.SetItemValue(50, 0, true);
    set.SetItemString(51, QStringLiteral("-7.250"), true);
    set.SetItemString(52, QStringLiteral("9.125"), true);
    set.SetItemString(53, QStringLiteral("-500"), true);
    set.SetItemValue(56, 67, true);
    set.SetItemString(57, QStringLiteral("Nm3/h"), true);
    set.SetItemString(58, QStringLiteral("12"), true);
    set.SetItemString(10001, QStringLiteral("101.5"), true);
    // Item 2 is the switch of the output whose rows are 1150 to 1152 (k = 2 in DefaultTypeVFile),
    // so the round trip also covers an output that is switched off.
    set.SetItemValue(2, 0, true);
    set.SetItemValue(1150, 1, true);
    set.SetItemString(1152, QStringLiteral("4.5"), true);
    set.SetItemString(10009, QStringLiteral("95.001"), true);
    set.SetItemValue(30004, 16, true);
    set.SetItemValue(30008, 0, true);
    set.SetItemString(30010, QStringLiteral("60"), true);
    set.SetItemValue(23000, 1, true);
    // The count 111 brings the whole table into use. Its last pair is 23000 + 222 = 23222, written
    // below as 23224 - 2, and 23223, so an error of one in the key arithmetic would show at the
    // table's end.
    set.SetItemValue(23001, 111, true);
    set.SetItemString(23224 - 2, QStringLiteral("99.99"), true);
    set.SetItemString(23223, QStringLiteral("-4.5"), true);
    return owner;
}
} // namespace

TEST(ParameterFile, DefaultSetIsWrittenByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.cfg"));
    CParTypeV().SaveFile(path);
    const QByteArray expected = DefaultTypeVFile();
    const QByteArray written = ReadAll(path);
    // The size is compared on its own for a first hint. Equality goes through EXPECT_TRUE because
    // EXPECT_EQ would print both whole files on a mismatch.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST(ParameterFile, SaveThenLoadReproducesEverySettingString)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.cfg"));
    const auto edited = EditedSet();
    const CParTypeV& saved = *edited;
    saved.SaveFile(path);
    // The loading set starts from the defaults, so an edited value that the file lost would come
    // back as its default and differ.
    CParTypeV loaded;
    loaded.LoadFile(path);
    int rows = 0;
    saved.WalkRows([&](int item) {
        ++rows;
        EXPECT_EQ(loaded.GetItemString(item), saved.GetItemString(item)) << item;
    });
    // The count proves that the walk really covered the file: 13 rows of input, 4 x 8 of outputs,
    // 12 of display and 5 x 225 of tables make 1182. A new row in the set changes this number and
    // DefaultTypeVFile together.
    EXPECT_EQ(rows, 1182);
}

TEST(ParameterFile, RejectsFilesOfAnotherModelOrWithMissingRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    // One message serves all the cases below: a load does not say whether the model or a row is at
    // fault.
    const QString differentModel = TestSupport::Message("IDS_MSG_LOAD_PAR_DIF_MODEL");
    struct Case
    {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"P65000=\r\n", ""},                 // a heading row missing
        {"MODEL=ZN4KV-1", "MODEL=zn4kv-1"},  // other letter case
        {"MODEL=ZN4KV-1", "MODEL=ZN4KT-1"},  // another type
        {"[HEAD]\r\nMODEL=ZN4KV-1\r\n", ""}, // no model at all
        {"P24223=0.00\r\n", ""},             // the very last row
    };
    for (const Case& c : cases) {
        WriteAll(path, DefaultTypeVFile().replace(c.from, c.to));
        // A new set for each case, so that nothing a previous load may have set can influence the
        // next one.
        CParTypeV set;
        EXPECT_EQ(FailureOf([&] { set.LoadFile(path); }), differentModel) << c.from;
    }
    CParTypeV set;
    // A path without a file is reported like a file of another model, not as an error of opening
    // it.
    EXPECT_EQ(FailureOf([&] { set.LoadFile(dir.filePath(QStringLiteral("missing.cfg"))); }), differentModel);
}

TEST(ParameterFile, ValuesAreCheckedLikeTypedOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    };
    // "\\d5" is a backslash and d5 in the file, a user-unit escape that is refused, while \\80
    // loads in the test after this one. 31 is a sound number but beyond the filter's range, so the
    // load must apply the limits as well as the number format.
    const Case cases[] = {
        {"P53=0\r\n", "P53=\r\n", "IDS_ERROR_INVALID_INPUT_INT_VALUE"},
        {"P53=0\r\n", "P53=1x\r\n", "IDS_ERROR_INVALID_INPUT_INT_VALUE"},
        {"P58=0\r\n", "P58=31\r\n", "IDS_MSG_OVER_RANGE_FILTER"},
        {"P57=\r\n", "P57=\\d5\r\n", "IDS_MSG_INVALID_USER_SPECIAL_CHR"},
    };
    for (const Case& c : cases) {
        const QByteArray file = DefaultTypeVFile().replace(c.from, c.to);
        WriteAll(path, file);
        CParTypeV set;
        // The key is what stands before the '=' of the replacement: "P53=1x" gives P53. AtLine
        // then finds its line in the changed bytes.
        const QByteArray key = QByteArray(c.to).left(QByteArray(c.to).indexOf('='));
        EXPECT_EQ(FailureOf([&] { set.LoadFile(path); }),
                  AtLine(file, key.constData(), TestSupport::Message(c.message)))
            << c.to;
    }
    // A value without any digit is no number: it never loads as 0, which
    // a download would then write into the device.
    const char* const empty[][2] = {
        {"P10000=0.000\r\n", "P10000=\r\n"},
        {"P10001=100.000\r\n", "P10001=-\r\n"},
        {"P51=4.000\r\n", "P51= \r\n"},
        {"P1051=4.000\r\n", "P1051=\r\n"},
    };
    for (const auto& c : empty) {
        // If the row were not in the default file, replace would change nothing, the load would
        // succeed and the loader would seem at fault.
        ASSERT_TRUE(DefaultTypeVFile().contains(c[0])) << c[0];
        const QByteArray file = DefaultTypeVFile().replace(c[0], c[1]);
        WriteAll(path, file);
        CParTypeV set;
        const QByteArray key = QByteArray(c[1]).left(QByteArray(c[1]).indexOf('='));
        EXPECT_EQ(FailureOf([&] { set.LoadFile(path); }),
                  AtLine(file, key.constData(), TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE")))
            << c[1];
    }
}

TEST(ParameterFile, UserUnitShownWithEscapesLoadsAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    // In the file the row reads P57=\80C \\~. The setting keeps this escaped form, and
    // DecodeUserUnit makes the characters of it: \80 becomes one character and the doubled
    // backslash a single one. An escape takes exactly two digits, so the C after \80 stays a
    // letter although it could be a hex digit.
    WriteAll(path, DefaultTypeVFile().replace("P57=\r\n", "P57=\\80C \\\\~\r\n"));
    CParTypeV set;
    ASSERT_NO_THROW(set.LoadFile(path));
    EXPECT_EQ(set.GetItemString(57), QStringLiteral("\\80C \\\\~"));
    EXPECT_EQ(CParTypeV::DecodeUserUnit(set.GetItemString(57)), QString(QChar(0x80)) + QStringLiteral("C \\~"));
}

TEST(ParameterFile, UserUnitWithControlCharactersFromTheDeviceSavesAsOneLineAndLoadsAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    CParTypeV device;
    // The literal is split after \x0b because C and the hex digits after it would otherwise be
    // read as part of the same C++ escape. The unit holds 0x0B, a line feed and 0x7F, stored
    // through EncodeUserUnit as the upload path does.
    device.SetItemString(57,
                         CParTypeV::EncodeUserUnit(QStringLiteral("AB\x0b"
                                                                  "C\nD\x7f")),
                         false);
    ASSERT_NO_THROW(device.SaveFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each control character is saved as a backslash and two hex digits. A raw line feed would end
    // the row after "C" and leave "D" on a line of its own; the next key right behind the row
    // shows that this does not happen.
    EXPECT_TRUE(bytes.contains("\r\nP57=AB\\0bC\\0aD\\7f\r\nP65005="));
    CParTypeV loaded;
    ASSERT_NO_THROW(loaded.LoadFile(path));
    // A file never brings a control character into the device.
    EXPECT_EQ(CParTypeV::DecodeUserUnit(loaded.GetItemString(57)), QStringLiteral("ABCD"));
    // The unit lost its control characters in the load, so this second file holds plain ABCD and
    // must load as well.
    ASSERT_NO_THROW(loaded.SaveFile(path));
    CParTypeV again;
    EXPECT_NO_THROW(again.LoadFile(path));
    // The line of the report that started this: escapes of control
    // characters in a file are dropped, the file loads.
    WriteAll(path, DefaultTypeVFile().replace("P57=\r\n", "P57=AB\\0dC\\0a\r\n"));
    ASSERT_NO_THROW(again.LoadFile(path));
    EXPECT_EQ(again.GetItemString(57), QStringLiteral("ABC"));
}

TEST(ParameterFile, ReaderFollowsTheProfileRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    QByteArray text = DefaultTypeVFile();
    // A comment line and an empty line may stand before the section, and its name is found in
    // lower case and with blanks around the brackets.
    text.replace("[SETTING]\r\n", "; written by hand\r\n\r\n  [setting]  \r\n");
    // The lower-case key, the blanks around '=' and at the end, and one pair of quotes are all
    // taken away, which leaves 3.500.
    text.replace("P51=4.000\r\n", "p51 =   \"3.500\"  \r\n");
    // The key stands twice. The first row wins, so 2000 is expected and not 3000, and single
    // quotes are removed like double ones.
    text.replace("P54=10000\r\n", "P54='2000'\r\nP54=3000\r\n");
    text.replace("MODEL=ZN4KV-1", "model = ZN4KV-1");
    // This replacement has to come last: the ones above search for text with "\r\n" and would find
    // nothing in a file with bare line feeds.
    text.replace("\r\n", "\n");
    WriteAll(path, text);
    CParTypeV set;
    ASSERT_NO_THROW(set.LoadFile(path));
    EXPECT_EQ(set.GetItemString(51), QStringLiteral("3.500"));
    EXPECT_EQ(set.GetItemString(54), QStringLiteral("2000"));
}

TEST(ParameterFile, OverLongValueIsCutTo510Characters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    // The values are longer than the lengths asked for below: 600 digits are cut to 510, and 40
    // letters to 30. The limit comes with each GetString call and is not a property of the file.
    WriteAll(path, "[S]\r\nP1=" + QByteArray(600, '7') + "\r\n[HEAD]\r\nMODEL=" + QByteArray(40, 'M') + "\r\n");
    CProfileFile file;
    file.Read(path);
    EXPECT_EQ(file.GetString(QStringLiteral("s"), QStringLiteral("p1"), QString(), 510),
              QString(510, QLatin1Char('7')));
    EXPECT_EQ(file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QString(), 30).size(), 30);
    // A missing key gives the caller's default back. With "\r" as default, a missing row can be
    // told from one with an empty value.
    EXPECT_EQ(file.GetString(QStringLiteral("S"), QStringLiteral("P2"), QStringLiteral("\r"), 510),
              QStringLiteral("\r"));
}

TEST(ParameterFile, InputTypeComesFirstAndTheScaleIsWidenedBeforeItsZeroEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    CParTypeV saved;
    saved.SetItemValue(50, 0, true);
    ASSERT_EQ(saved.GetItemString(51), QStringLiteral("-10.000"));
    ASSERT_EQ(saved.GetItemString(52), QStringLiteral("10.000"));
    saved.SaveFile(path);
    // The new set stands at type 2 with 4.000 to 20.000, where -10.000 is out of range. The load
    // can succeed only if P50 takes effect before P51 and P52 are checked.
    CParTypeV loaded;
    ASSERT_NO_THROW(loaded.LoadFile(path));
    EXPECT_EQ(loaded.GetItemString(50), QStringLiteral("0"));
    EXPECT_EQ(loaded.GetItemString(51), QStringLiteral("-10.000"));
    EXPECT_EQ(loaded.GetItemString(52), QStringLiteral("10.000"));
}

TEST(ParameterFile, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.cfg"));
    CParTypeV().SaveFile(path);
    const QByteArray before = ReadAll(path);

    // A disk that fills up: the file-size limit makes the write fail for any
    // user, root included.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error, which the save must then report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering the soft limit alone keeps the old value reachable for an unprivileged user. 4096
    // bytes are too few for the file: its table points alone are 1110 rows of at least 13 bytes,
    // over 14,000 bytes.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const QString failure = FailureOf([&] { EditedSet()->SaveFile(path); });
    // The limit and the handler hold for the whole process, so they are restored before the checks
    // read files or print. FailureOf catches the exception, so these lines are reached when the
    // save fails.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
    EXPECT_EQ(ReadAll(path), before);
    // A save that fails halfway may not leave a partial file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.cfg")});
}

TEST(ParameterFile, SaveIntoAReadOnlyFolderFailsWithAMessage)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "a privileged user writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.cfg"));
    CParTypeV().SaveFile(path);
    const QByteArray before = ReadAll(path);
    // The folder loses its write permission while kept.cfg keeps its own. The save must fail here
    // and not fall back to writing over the old file in place.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString failure = FailureOf([&] { EditedSet()->SaveFile(path); });
    // Without the write permission QTemporaryDir could not remove its content at the end of the
    // test.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(failure.contains(path));
    EXPECT_EQ(ReadAll(path), before);
}

TEST(ParameterFile, AValueThatDoesNotParseNamesItsKeyAndLine)
{
    // Mended by hand in an editor, the file must say where it is wrong.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    const QByteArray file = DefaultTypeVFile().replace("P1051=4.000\r\n", "P1051=4.0x0\r\n");
    WriteAll(path, file);
    const int line = LineOfRow(file, "P1051=");
    ASSERT_GT(line, 10);
    CParTypeV set;
    const QString failure = FailureOf([&] { set.LoadFile(path); });
    // The start of the message is spelled out here instead of being built by AtLine, which would
    // accept any wording the language resource holds.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("P1051 (line %1): ").arg(line))) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(TestSupport::Message("IDS_ERROR_INVALID_INPUT_VALUE"))) << failure.toStdString();
}

TEST(ParameterFile, OversizedFilesAreRefusedBeforeTheyAreRead)
{
    // A million lines, far beyond any parameter file: refused with the
    // file's name and the limit, in bounded memory, as is a pipe that
    // delivers more than the limit.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.cfg"));
    {
        QByteArray file = DefaultTypeVFile();
        // The buffer is reserved once for 12,000,000 bytes, and the block around it frees it
        // before the load begins.
        file.reserve(12 * 1000 * 1000);
        for (int i = 0; file.size() < 12 * 1000 * 1000; ++i)
            file += "X" + QByteArray::number(i) + "=1\r\n";
        WriteAll(big, file);
    }
    const QString limit = QString::number(CProfileFile::kMaxFileSize);
    CParTypeV set;
    const QString failure = FailureOf([&] { set.LoadFile(big); });
    EXPECT_TRUE(failure.contains(big)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(limit)) << failure.toStdString();

    // The size of a pipe is not known in advance, so a check of the file size cannot refuse it;
    // the reader has to stop while the bytes arrive.
    const QString pipe = dir.filePath(QStringLiteral("pipe.cfg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The writer finds the reader gone: an error, not the end of the test.
    const auto previousPipe = ::signal(SIGPIPE, SIG_IGN);
    // Opening a pipe for writing blocks until a reader opens it, so the writer needs a thread of
    // its own. Its loop ends when a write fails because the reader has closed, or once it has
    // written more than twice the limit.
    std::thread writer([&] {
        QFile out(pipe);
        if (!out.open(QIODevice::WriteOnly))
            return;
        QByteArray chunk = DefaultTypeVFile();
        qint64 written = 0;
        while (written <= 2 * CProfileFile::kMaxFileSize && out.write(chunk) == chunk.size())
            written += chunk.size();
    });
    const QString piped = FailureOf([&] { set.LoadFile(pipe); });
    // The thread is joined before SIGPIPE gets its old handler back, since a late write into the
    // closed pipe would otherwise end the process.
    writer.join();
    ::signal(SIGPIPE, previousPipe);
    EXPECT_TRUE(piped.contains(pipe)) << piped.toStdString();
    EXPECT_TRUE(piped.contains(limit)) << piped.toStdString();

    // Right at the limit a file still loads.
    QByteArray atLimit = DefaultTypeVFile();
    // A single comment line of ';' fills the file up. Two bytes are held back for its "\r\n", so
    // the size meets the limit exactly; one byte less would not test the border.
    atLimit += QByteArray(CProfileFile::kMaxFileSize - atLimit.size() - 2, ';') + "\r\n";
    ASSERT_EQ(atLimit.size(), CProfileFile::kMaxFileSize);
    WriteAll(big, atLimit);
    EXPECT_EQ(FailureOf([&] { set.LoadFile(big); }), QStringLiteral("<no failure>"));
}

TEST(ParameterFile, EveryValueReadsBackAsItWasWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    // Each value and the line it is saved as: the profile rules would drop
    // the blanks or the quotes of some, which are written quoted.
    const std::pair<const char*, const char*> cases[] = {
        {"", "K0="},           {"mA", "K1=mA"},         {" mA ", "K2=\" mA \""},
        {"mA ", "K3=\"mA \""}, {"'mA'", "K4=\"'mA'\""}, {"\"mA\"", "K5=\"\"mA\"\""},
        {"'mA\"", "K6='mA\""}, {"\"", "K7=\""},         {" ", "K8=\" \""},
        {"a=b", "K9=a=b"},     {"'", "K10='"},
    };
    CProfileFile written;
    int n = 0;
    // n numbers the keys in the order of the cases, so a new case must carry the next K number in
    // its expected line. Quotes are added where the reader would strip something: "mA" in double
    // quotes gets a second pair, while 'mA" has no matching pair and stays bare.
    for (const auto& [value, line] : cases)
        written.Write(QStringLiteral("S"), QStringLiteral("K%1").arg(n++), QString::fromLatin1(value));
    QString error;
    ASSERT_TRUE(written.Save(path, &error)) << error.toStdString();
    const QByteArray bytes = ReadAll(path);
    CProfileFile read;
    read.Read(path);
    n = 0;
    for (const auto& [value, line] : cases) {
        // The line breaks on both sides make this a match of the whole line, so extra quotes or
        // blanks at its end are noticed.
        EXPECT_TRUE(bytes.contains("\r\n" + QByteArray(line) + "\r\n")) << line;
        // The default "\r" keeps a lost row from passing as the empty value of K0.
        EXPECT_EQ(read.GetString(QStringLiteral("S"), QStringLiteral("K%1").arg(n++), QStringLiteral("\r"), 510),
                  QString::fromLatin1(value))
            << line;
    }
}

TEST(ParameterFile, EveryUserUnitADeviceHoldsComesBackFromTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    // The long unit takes 200 plain characters and 120 that are escaped with three characters
    // each, 560 in all, so a cut at 510 characters would lose its end.
    const QString device[] = {
        QStringLiteral("degC per 100 m"), // beyond the 13 characters the editor takes
        QStringLiteral(" mA "),
        QStringLiteral("'mA'"),
        QStringLiteral("\"mA\""),
        QStringLiteral(" "),
        QString(QChar(0x81)) + QStringLiteral("C per 1000 m3/h (gauge) "),
        QString(200, QLatin1Char('x')) + QString(120, QChar(0x83)), // an escaped form well beyond 510 characters
        QString(QChar(0xD0)),                                       // the device's empty unit
    };
    for (int type : {0, 3, 4}) {
        for (const QString& text : device) {
            // One set stands for the device and a second one for the file's reader, so the text
            // can reach the second set only through the file.
            const std::unique_ptr<CParBase> read = CreateParameterSet(type);
            // As an upload stores it.
            read->SetItemString(57, CParTypeV::EncodeUserUnit(text), false);
            ASSERT_NO_THROW(read->SaveFile(path)) << type;
            const std::unique_ptr<CParBase> loaded = CreateParameterSet(type);
            ASSERT_NO_THROW(loaded->LoadFile(path)) << type << " " << text.toStdString();
            EXPECT_EQ(loaded->GetItemString(57), read->GetItemString(57)) << type << " " << text.toStdString();
            // A download sends the device exactly what it held.
            EXPECT_EQ(CParTypeV::DecodeUserUnit(loaded->GetItemString(57)), text) << type;
        }
    }
}

TEST(ParameterFile, UserUnitsOfEarlierFilesLoadAsBefore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.cfg"));
    // Written by hand or by an earlier version: the profile rules still
    // apply to them.
    const char* const cases[][2] = {
        {"P57='mA'\r\n", "mA"},
        {"P57=  kg/h  \r\n", "kg/h"},
        {"P57=\"m3/h\"\r\n", "m3/h"},
        {"P57=\\80C\r\n", "\\80C"},
    };
    for (const auto& c : cases) {
        // These rows are not what a save writes for such values: bare blanks and a pair of quotes
        // around a value are dropped here, whereas a unit that really holds them is saved in added
        // quotes.
        WriteAll(path, DefaultTypeVFile().replace("P57=\r\n", c[0]));
        CParTypeV set;
        ASSERT_NO_THROW(set.LoadFile(path)) << c[0];
        EXPECT_EQ(set.GetItemString(57), QString::fromLatin1(c[1])) << c[0];
    }
}
