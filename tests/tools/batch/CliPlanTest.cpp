// From an instrument list to parameter files and devices: plans with
// setting columns through "plan make", "plan template", "settings" and
// "batch", the tool run as a child process as a user runs it.
#include "device/BatchPlan.h"
#include "device/DeviceType.h"
#include "parameters/SetComparison.h"
#include "parameters/SettingEdit.h"
#include "platform/ProfileFile.h"
#include "tools/CliRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace clitest;

namespace
{
// Given to CompareParameterSets when the batch test compares a device with the file made from the
// same row.
constexpr int kAllChannels = 0x0F00;

// A parameter file of type in dir, with the settings given as the pane's
// editor takes them.
QString Template(const QTemporaryDir& dir, const char* name, int type,
                 std::initializer_list<std::pair<int, const char*>> typed = {})
{
    // The set starts as CreateParameterSet builds it, and the typed texts go in by list order.
    // Order can matter, because the range one setting allows may depend on the value of another.
    auto set = CreateParameterSet(type);
    for (const auto& [item, text] : typed)
        CSettingEdit::Type(*set, item, QString::fromUtf8(text));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QString error;
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros return without a value
    // and this function has to return a QString. After a failed write the test is marked as failed
    // but still gets the path.
    EXPECT_TRUE(set->WriteParameterFile(path, &error)) << error.toStdString();
    return path;
}

std::unique_ptr<CParBase> Load(const QString& path)
{
    // The file is read twice: first as a plain profile, only to learn the model in its head, then
    // as a parameter file by a set of that model. The caller need not know the type, so V and T
    // files go through the same checks.
    CProfileFile file;
    file.Read(path);
    CDeviceType types;
    const CParBase* prototype = types.Find(file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), {}, 30));
    if (!prototype) {
        // An unknown model is recorded as a failure, and a set of type 0 is returned instead of
        // null, because callers dereference the result at once.
        ADD_FAILURE() << "no parameter file: " << path.toStdString();
        return CreateParameterSet(0);
    }
    // Find hands out a const prototype through the local types object, so the file is loaded into
    // a clone that the caller then owns.
    auto set = prototype->Clone();
    set->LoadFile(path);
    return set;
}

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // Truncate lets a test write the same name again, as the template round trip does with
    // template.csv on each pass. The QFile destructor flushes and closes the file when the
    // function returns, so the child process started afterwards finds all the bytes.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QString Japanese(const char* section, const char* caption)
{
    // Builds a column name in the "section/caption" form that the English columns have, such as
    // "Input/Input type", but from the texts of the Japanese language file. The two halves come
    // from different lookups: the section is a plain text, the caption a parameter text.
    CResourceDatabase ja;
    ja.Load(QStringLiteral("Japanese.lng"));
    return ja.GetText(QString::fromLatin1(section)) + QLatin1Char('/') +
           ja.GetParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(caption));
}

// A cell of the plan of four rows and what the file pane shows for it in
// the file made from its row.
struct Expected
{
    // The same number as in the column key: the cell under P51 is item 51.
    int item;
    // The text as the editor formats it, not as the plan spells it: a cell of 7.5 is expected as
    // "7.500", and 250 for a T model as "250.0".
    QString paneText;
};

// The plan of four rows of two models, its setting columns named by key,
// by caption in English and by caption in Japanese; as a spreadsheet saves
// it: a byte order mark, semicolons, CR LF and a quoted field.
QByteArray FourRowPlan(const QStringList& ports)
{
    // Ten columns, which each row below must match with nine semicolons. Item 50 and item 52 each
    // have two columns, one named as the V model shows it and one as the T model does; a row fills
    // only the one for its own model. The "0%" in a caption is no arg() marker, since no digit
    // follows the percent sign.
    const QString header =
        QStringLiteral(
            "tag;port;file;P51;Input/Input type;%1;\"Input / Output 1/Input type\";%2;Output 2/Output scale 0%;"
            "P58\r\n")
            .arg(Japanese("IDS_SEC1", "IDS_CAP_INPUT_SCALE100"), Japanese("IDS_SEC_T0", "IDS_CAP_INPUT_SCALE100"));
    QString rows;
    // P51 stands to the left of the input type, yet -2.5 is below the 0.000 that the template's mA
    // input allows. The row can only succeed if the input type takes effect before the scale
    // value, whatever the order of the columns.
    rows += QStringLiteral("FT-101;%1;v.cfg;-2.5;-10 to +10 V DC;7.5;;;1;4\r\n");
    rows += QStringLiteral("FT-102;%2;v.cfg;;;16;;;;\r\n");
    rows += QStringLiteral("TT-201;%3;t.cfg;;;;J;600.0;;12\r\n");
    rows += QStringLiteral("\"TT-202\";%4;t.cfg;;;;\"T\";250;\"2.5\";\r\n");
    QString text = header + rows;
    // Each arg() call replaces the lowest numbered marker left, so the four rounds fill %1 to %4
    // in row order. value() gives an empty string past the end of the list, so an empty list
    // yields a plan with empty port cells.
    for (qsizetype i = 0; i < 4; ++i)
        text = text.arg(ports.value(i));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// What each row's file holds, as the pane shows it (English).
const std::map<QString, std::vector<Expected>>& FourRowExpected()
{
    // Holds one entry for each filled setting cell of a row, and nothing for empty cells, because
    // the tests also use the size of each list as the count the tool must report. FT-101 fills
    // P51, input type, scale 100 %, output 2 scale and P58, which makes 5. A cell added to the
    // plan must be added here too.
    static const std::map<QString, std::vector<Expected>> expected{
        {QStringLiteral("FT-101"),
         {{51, "-2.500"}, {50, "-10 to +10 V DC"}, {52, "7.500"}, {1101, "1.000"}, {58, "4"}}},
        {QStringLiteral("FT-102"), {{52, "16.000"}}},
        {QStringLiteral("TT-201"), {{50, "J"}, {52, "600.0"}, {58, "12"}}},
        {QStringLiteral("TT-202"), {{50, "T"}, {52, "250.0"}, {1101, "2.500"}}},
    };
    return expected;
}

// Every setting of made is the template's, except those of expected, which
// the file pane shows as given.
void ExpectRowFile(const QString& made, const QString& templatePath, const std::vector<Expected>& expected)
{
    auto set = Load(made);
    auto plain = Load(templatePath);
    for (const Expected& e : expected)
        EXPECT_EQ(CSettingEdit::EditorText(*set, e.item), e.paneText) << made.toStdString() << " " << e.item;
    // Besides the cells, only what the pane's edits change with them (a new
    // input type's default range).
    const std::vector<int> follows{51, 52, 10000, 10001, 255};
    // Cells of the plan were checked above and are meant to differ from the template, so they are
    // left out here. For example, P58 is 3 in v.cfg: FT-101 sets it to 4 and is skipped, while
    // FT-102 leaves it empty, so its file must still hold 3.
    set->WalkRows([&](int item) {
        const bool cell =
            std::any_of(expected.begin(), expected.end(), [&](const Expected& e) { return e.item == item; });
        if (!cell && std::find(follows.begin(), follows.end(), item) == follows.end()) {
            EXPECT_EQ(set->GetItemString(item), plain->GetItemString(item)) << made.toStdString() << " " << item;
        }
    });
}
} // namespace

// Runs one plan that mixes V and T rows, then checks the result in three ways: the names of the
// files, the settings in each, and the lines printed. The port cells are empty, since making files
// needs no device.
TEST(CliPlan, MakeWritesEachRowsTemplateWithItsSettingsInEitherLanguage)
{
    QTemporaryDir dir;
    const QString v = Template(dir, "v.cfg", 0, {{58, "3"}});
    const QString t = Template(dir, "t.cfg", 1);
    const QString plan = Write(dir, "plan.csv", FourRowPlan({}));
    // Japanese captions need a Japanese run; the English ones are taken in it too.
    const QString out = dir.filePath(QStringLiteral("files"));
    const CliResult run = RunCli(
        {QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    // The whole folder listing is compared, so a surplus file fails the test just as a missing one
    // does.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              QStringList({"FT-101.cfg", "FT-102.cfg", "TT-201.cfg", "TT-202.cfg"}));
    for (const auto& [tag, expected] : FourRowExpected())
        ExpectRowFile(out + QLatin1Char('/') + tag + QStringLiteral(".cfg"), tag.startsWith(QLatin1Char('F')) ? v : t,
                      expected);
    // One line per file with the count of its settings.
    CResourceDatabase ja;
    ja.Load(QStringLiteral("Japanese.lng"));
    QStringList lines;
    // The map iterates in order of tag, while the tool's lines are expected in order of the plan.
    // The two agree only because the plan's tags are already sorted; a new row has to keep that
    // order.
    for (const auto& [tag, expected] : FourRowExpected())
        lines << CliText(ja, "IDS_CLI_PLAN_MADE",
                         {QDir(out).absoluteFilePath(tag + QStringLiteral(".cfg")), static_cast<int>(expected.size())});
    EXPECT_EQ(run.OutLines(), lines);
}

TEST(CliPlan, EveryRefusedCellIsNamedByLineAndColumnAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString v = Template(dir, "v.cfg", 0);
    Template(dir, "t.cfg", 1);
    const QString out = dir.filePath(QStringLiteral("files"));
    // Both refused plans are given the same output folder, which does not exist beforehand. A
    // folder found after either run therefore means that something was created in spite of the
    // refusal.
    auto make = [&](const QString& plan) {
        return RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    };

    // A column that names no setting of any model: the header is refused.
    const QString unknown =
        Write(dir, "unknown.csv", "tag,file,Input/Input scale 0%,Input/Input scael 100%\nA,v.cfg,1,2\n");
    const CliResult header = make(unknown);
    EXPECT_EQ(header.nExitCode, 4);
    EXPECT_EQ(header.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({English("IDS_CLI_PLAN_LINE",
                                   {unknown, 1, English("IDS_CLI_PLAN_UNKNOWN_COLUMN", {"Input/Input scael 100%"})}),
                           English("IDS_CLI_PLAN_NO_FILE_WRITTEN")}));
    EXPECT_FALSE(QFileInfo::exists(out));

    // Out of range, no such list entry, no number, and a column of the
    // other model: each named, every one at once.
    const QString bad = Write(dir, "bad.csv",
                              "tag,file,Input/Input scale 100%,Output 1/Output type,Input / Output 1/Input type\n"
                              "A,v.cfg,250.0,,\n"
                              "B,v.cfg,12,4 to 20 mA,\n"
                              "C,t.cfg,,,X\n"
                              "D,v.cfg,twelve,,\n"
                              "E,v.cfg,,,K\n");
    // Row B shows that cells are judged one by one: its 12 is in range and is not mentioned, only
    // its output type is refused.
    const CliResult refused = make(bad);
    EXPECT_EQ(refused.nExitCode, 4);
    // Fresh sets of the two models supply the captions and list entries for the expected messages.
    // They match what the tool works with because the templates were written without any changes.
    auto set = CreateParameterSet(0);
    auto tSet = CreateParameterSet(1);
    auto line = [&](int n, const QString& column, const QString& reason) {
        return English("IDS_CLI_PLAN_LINE", {bad, n, English("IDS_CLI_PLAN_SETTING", {column, reason})});
    };
    auto refusedText = [](const QString& value, const QString& reason) {
        return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PLAN_VALUE_REFUSED")), {value, reason});
    };
    // The lower limit depends on the other end of the scale. The template's 0 % end is at its
    // default of 4.000 and the smallest span is 1.000, so the 100 % end may run from 5.000 to
    // 20.000. The second sentence names the input type that sets this range.
    const QString over = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OVER_RANGE")),
                                           {set->GetItemCaption(52), "5.000", "20.000"}) +
                         QLatin1Char(' ') +
                         FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PLAN_RANGE_OF")),
                                           {set->GetItemCaption(50), "0 to 20 mA DC"});
    // Takes the set as an argument because captions and entries differ by model: row B is judged
    // against the V model's item 1050, row C against the T model's item 50.
    auto noEntry = [](CParBase& s, int item) {
        return FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PLAN_NO_ENTRY")),
                                 {s.GetItemCaption(item), CSettingEdit::ListEntries(s, item).join(" | ")});
    };
    // Problems are expected in line order with the closing message last. In row E the cell is
    // refused because its column belongs to the other model, so the message names the model and
    // the template file rather than the value K.
    EXPECT_EQ(refused.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({
                  line(2, "Input/Input scale 100%", refusedText("250.0", over)),
                  line(3, "Output 1/Output type", refusedText("4 to 20 mA", noEntry(*set, 1050))),
                  line(4, "Input / Output 1/Input type", refusedText("X", noEntry(*tSet, 50))),
                  line(5, "Input/Input scale 100%",
                       refusedText("twelve", LangMessage(QStringLiteral("IDS_ERROR_INVALID_INPUT_VALUE")))),
                  line(6, "Input / Output 1/Input type", English("IDS_CLI_PLAN_NOT_OF_MODEL", {"ZN4KV-1", "v.cfg"})),
                  English("IDS_CLI_PLAN_NO_FILE_WRITTEN"),
              }))
        << refused.strErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // A folder that cannot be made: said so, exit code 4.
    const QString good = Write(dir, "good.csv", "tag,file,P58\nA,v.cfg,5\n");
    // v is the path of an existing file, so no folder can be created beneath it. The plan itself
    // is valid, which leaves the folder as the only reason to fail.
    const CliResult blocked =
        RunCli({QStringLiteral("plan"), QStringLiteral("make"), good, v + QStringLiteral("/out")});
    EXPECT_EQ(blocked.nExitCode, 4);
    // Only the start is compared, with the reason left empty, so the test does not depend on the
    // wording of what follows the path.
    EXPECT_TRUE(blocked.strErr.startsWith(English("IDS_CLI_PLAN_OUTDIR", {v + QStringLiteral("/out"), QString()})))
        << blocked.strErr.toStdString();
}

TEST(CliPlan, ATemplateFedBackUnchangedGivesTheTemplatesOwnValues)
{
    QTemporaryDir dir;
    struct Case
    {
        // Also decides the name of the made file, so each case needs its own: the output folder of
        // one language is shared by all cases.
        const char* name;
        int type;
        std::vector<std::pair<int, int>> chosen; // list rows: item, entry
        std::vector<std::pair<int, const char*>> typed;
    };
    const Case cases[] = {
        // Type V: another input type and its range, output 3 off, the user
        // unit, the input table on with three points.
        {"v.cfg",
         0,
         {{50, 0}, {2, 0}, {56, 67}, {20000, 1}},
         {{51, "-8"}, {52, "9.5"}, {57, "kg/h"}, {20001, "3"}, {58, "5"}}},
        {"t.cfg", 1, {{250, 1}, {50, 3}}, {{52, "900.0"}}},
        {"r.cfg", 2, {{50, 1}}, {}},
        {"m.cfg", 3, {{1050, 1}}, {{1051, "-4"}}},
        {"s.cfg", 4, {}, {{30009, "5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = CreateParameterSet(c.type);
        // List choices are applied before typed values because they decide what may be typed. In
        // the V case, -8 for item 51 is below the 0.000 of the default mA input and fits only once
        // another input type is chosen.
        for (const auto& [item, entry] : c.chosen)
            CSettingEdit::Choose(*set, item, entry);
        for (const auto& [item, text] : c.typed)
            CSettingEdit::Type(*set, item, QString::fromUtf8(text));
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(set->WriteParameterFile(path, &error)) << error.toStdString();

        // Each language makes the full round trip: print the plan from the template, feed it back
        // without changes, and compare the made file with the set that the template was written
        // from.
        for (const char* lang : {"en", "ja"}) {
            CResourceDatabase texts;
            texts.Load(QString::fromLatin1(lang) == QLatin1String("ja") ? QStringLiteral("Japanese.lng")
                                                                        : QStringLiteral("English.lng"));
            const CliResult printed = RunCli({QStringLiteral("--lang"), QString::fromLatin1(lang),
                                              QStringLiteral("plan"), QStringLiteral("template"), path});
            ASSERT_EQ(printed.nExitCode, 0) << printed.strErr.toStdString();
            const QStringList lines = printed.OutLines();
            // The header and one row. The indexing of lines below relies on this check ending the
            // test first.
            ASSERT_EQ(lines.size(), 2);
            // The header is in English whatever the run speaks.
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tag,port,file,"))) << lines[0].toStdString();
            if (c.type == 0) {
                EXPECT_TRUE(lines[0].contains(QStringLiteral(",Input/Input scale 0%,"))) << lines[0].toStdString();
            }
            const QString plan = Write(dir, "template.csv", printed.strOut.toUtf8());
            const QString out = dir.filePath(QStringLiteral("out-") + QString::fromLatin1(lang));
            const CliResult made = RunCli({QStringLiteral("--lang"), QString::fromLatin1(lang), QStringLiteral("plan"),
                                           QStringLiteral("make"), plan, out});
            ASSERT_EQ(made.nExitCode, 0) << made.strErr.toStdString();
            const QString file = out + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".cfg");
            // Compared with the set in memory, not with the template file, so a setting lost while
            // the template was written would show up as well.
            EXPECT_EQ(SettingStrings(*Load(file)), SettingStrings(*set)) << lang;
            // Every cell that is not empty was set again.
            const QStringList fields = CsvFields(lines[1]);
            // The first three fields are tag, port and file; the rest are settings. This count is
            // needed because make starts from the template: a row of empty cells would also
            // reproduce it, and the comparison above would pass without one cell having been
            // applied. So more than 10 cells must be filled, and the tool must report exactly as
            // many settings.
            const int cells = static_cast<int>(
                std::count_if(fields.begin() + 3, fields.end(), [](const QString& f) { return !f.isEmpty(); }));
            EXPECT_GT(cells, 10);
            EXPECT_EQ(made.strOut.trimmed(), CliText(texts, "IDS_CLI_PLAN_MADE",
                                                     {QDir(out).absoluteFilePath(QFileInfo(file).fileName()), cells}));
        }
    }
}

TEST(CliPlan, BatchLeavesEachDeviceHoldingWhatPlanMakeWrites)
{
    QTemporaryDir dir;
    const QString v = Template(dir, "v.cfg", 0, {{58, "3"}});
    const QString t = Template(dir, "t.cfg", 1);
    std::vector<std::unique_ptr<CDeviceSimulator>> sims;
    QStringList ports;
    // The order follows the plan's rows, V for the two FT tags and T for the two TT tags. Below,
    // the same index picks the tag and its simulator.
    for (char type : {'V', 'V', 'T', 'T'}) {
        sims.push_back(StartSimulator(type));
        ports << sims.back()->PortPath();
    }
    const QString plan = Write(dir, "plan.csv", FourRowPlan(ports));
    const QString out = dir.filePath(QStringLiteral("files"));
    // This plan has real ports in it, unlike the one in the first test, so the check that follows
    // can show that make sends the devices no command.
    const CliResult made = RunCli(
        {QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    ASSERT_EQ(made.nExitCode, 0) << made.strErr.toStdString();
    // Nothing made was written into a device.
    for (const auto& sim : sims)
        EXPECT_TRUE(sim->Commands().empty());

    const QString reports = dir.filePath(QStringLiteral("reports"));
    const CliProfile profile;
    const CliResult run = RunCli({QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("batch"),
                                  QStringLiteral("--report-dir"), reports, plan},
                                 profile);
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    const QStringList tags{"FT-101", "FT-102", "TT-201", "TT-202"};
    for (qsizetype i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(tags[i].toStdString());
        const auto file = Load(out + QLatin1Char('/') + tags[i] + QStringLiteral(".cfg"));
        // Reads the settings back from the simulator itself, so the check does not rest on what
        // the batch run says about its own work.
        const auto device = UploadDirectly(*sims[static_cast<size_t>(i)]);
        EXPECT_EQ(CompareParameterSets(*device, *file, kAllChannels).nDiffering, 0);
        // A matching file and device could still share the same wrong value, so the cells are also
        // checked against the expected texts.
        for (const Expected& e : FourRowExpected().at(tags[i]))
            EXPECT_EQ(CSettingEdit::EditorText(*device, e.item), e.paneText) << e.item;
    }
    // The summary counts each row's settings.
    const std::vector<QStringList> summary =
        ParseCsv(QString::fromUtf8(ReadFile(reports + QStringLiteral("/summary.csv")).mid(3)));
    // One header line and four rows. The first three bytes were cut off before parsing because a
    // byte order mark would otherwise become part of the first column's name.
    ASSERT_EQ(summary.size(), 5u);
    const qsizetype count = summary[0].indexOf(QStringLiteral("plan_settings"));
    // indexOf gives -1 for a missing column, and value(-1) would then return an empty string for
    // each row. Stopping here names the real cause.
    ASSERT_GE(count, 0);
    for (qsizetype i = 0; i < tags.size(); ++i)
        EXPECT_EQ(summary[static_cast<size_t>(i + 1)].value(count),
                  QString::number(FourRowExpected().at(tags[i]).size()));
}

TEST(CliPlan, CellsThatLookLikeFormulasAreValuesAndStayHarmlessInTheSummary)
{
    QTemporaryDir dir;
    Template(dir, "v.cfg", 0);
    auto sim = StartSimulator('V');
    // The tag would be a formula in a spreadsheet; the user unit takes "=".
    const QString plan = Write(dir, "plan.csv",
                               QStringLiteral("tag,port,file,Input/Scaling unit,Input/User unit\n"
                                              "\"=HYPERLINK(\"\"http://x\"\")\",%1,v.cfg,User unit,=kg\n")
                                   .arg(sim->PortPath())
                                   .toUtf8());
    const QString reports = dir.filePath(QStringLiteral("reports"));
    const CliResult run = RunCli({QStringLiteral("batch"), QStringLiteral("--report-dir"), reports, plan});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    // The unit must arrive as it was typed. The apostrophe that protects a spreadsheet belongs to
    // the summary only and must not end up in the device.
    EXPECT_EQ(UploadDirectly(*sim)->GetItemString(57), QStringLiteral("=kg"));
    const QString summary = QString::fromUtf8(ReadFile(reports + QStringLiteral("/summary.csv")));
    // The leading apostrophe makes a spreadsheet take the cell as text. The match begins at the
    // line break, so the tag has to be the first field of its row, and the quotes inside it are
    // doubled as CSV demands.
    EXPECT_TRUE(summary.contains(QStringLiteral("\r\n\"'=HYPERLINK(\"\"http://x\"\")\","))) << summary.toStdString();
}

TEST(CliPlan, SettingsListsEveryRowWithItsKeyRangeAndDefault)
{
    QTemporaryDir dir;
    const QString v = Template(dir, "v.cfg", 0, {{52, "12"}});
    const CliResult json = RunCli({QStringLiteral("settings"), QStringLiteral("--json"), v});
    ASSERT_EQ(json.nExitCode, 0) << json.strErr.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.strOut.toUtf8()).object();
    EXPECT_EQ(root.value(QStringLiteral("model")).toString(), QStringLiteral("ZN4KV-1"));
    std::map<QString, QJsonObject> byKey;
    // Rows with the same key would overwrite each other here, so the count compared below also
    // fails if two settings share a key.
    for (const QJsonValue& row : root.value(QStringLiteral("settings")).toArray())
        byKey[row.toObject().value(QStringLiteral("key")).toString()] = row.toObject();
    auto set = CreateParameterSet(0);
    int rows = 0;
    // Counts the rows the list must contain: those below kLiveInputItem that have a catalog kind.
    // Each true condition adds 1.
    set->WalkRows([&](int item) { rows += item < CParBase::kLiveInputItem && set->GetCatalogKind(item) != 0; });
    EXPECT_EQ(static_cast<int>(byKey.size()), rows);
    // The 0 % end: its range with the 100 % end of the file (12 mA less the
    // smallest span), its unit, its default and the file's value.
    const QJsonObject scale0 = byKey[QStringLiteral("P51")];
    EXPECT_EQ(scale0.value(QStringLiteral("column")).toString(), QStringLiteral("Input/Input scale 0%"));
    EXPECT_EQ(scale0.value(QStringLiteral("unit")).toString(), QStringLiteral("mA"));
    EXPECT_EQ(scale0.value(QStringLiteral("minimum")).toString(), QStringLiteral("0.000"));
    EXPECT_EQ(scale0.value(QStringLiteral("maximum")).toString(), QStringLiteral("11.000"));
    EXPECT_EQ(scale0.value(QStringLiteral("default")).toString(), QStringLiteral("4.000"));
    // The value comes from the file, where the template set it to 12.
    EXPECT_EQ(byKey[QStringLiteral("P52")].value(QStringLiteral("value")).toString(), QStringLiteral("12.000"));
    EXPECT_EQ(byKey[QStringLiteral("P50")].value(QStringLiteral("entries")).toArray().size(), 3);
    EXPECT_EQ(byKey[QStringLiteral("P58")].value(QStringLiteral("maximum")).toString(), QStringLiteral("30"));
    // A user unit is text: no range.
    EXPECT_FALSE(byKey[QStringLiteral("P57")].contains(QStringLiteral("minimum")));

    // CSV by model code: the same rows, the default as the only value.
    const CliResult csv = RunCli({QStringLiteral("settings"), QStringLiteral("--csv"), QStringLiteral("ZN4KT-1")});
    ASSERT_EQ(csv.nExitCode, 0) << csv.strErr.toStdString();
    const std::vector<QStringList> table = ParseCsv(csv.strOut);
    ASSERT_GT(table.size(), 10u);
    // Given a model code instead of a file, there are no stored values to show, so the header ends
    // with the default and has no value column.
    EXPECT_EQ(table[0], QStringList({"key", "section", "caption", "column", "unit", "allowed", "default"}));
    EXPECT_EQ(table[1].value(0), QStringLiteral("P250"));
    EXPECT_EQ(table[1].value(5), QStringLiteral("°C | °F | K"));

    // The text table in Japanese names the same keys.
    const CliResult text =
        RunCli({QStringLiteral("--lang"), QStringLiteral("ja"), QStringLiteral("settings"), QStringLiteral("ZN4KM-1")});
    ASSERT_EQ(text.nExitCode, 0) << text.strErr.toStdString();
    EXPECT_TRUE(text.OutLines().value(1).startsWith(QStringLiteral("P51 "))) << text.strOut.toStdString();

    const CliResult neither = RunCli({QStringLiteral("settings"), QStringLiteral("ZN9")});
    EXPECT_EQ(neither.nExitCode, 4);
    EXPECT_EQ(neither.strErr.trimmed(), English("IDS_CLI_SETTINGS_WHAT", {"ZN9"}));
}

TEST(CliPlan, TwoColumnsOfOneSettingAndAWrongCommandLineAreRefused)
{
    QTemporaryDir dir;
    Template(dir, "v.cfg", 0);
    // By key and by caption: which would win is no one's guess.
    const QString plan = Write(dir, "twice.csv", "tag,file,P51,Input/Input scale 0%\nA,v.cfg,5,\nB,v.cfg,5,6\n");
    const QString out = dir.filePath(QStringLiteral("files"));
    const CliResult twice = RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    EXPECT_EQ(twice.nExitCode, 4);
    EXPECT_EQ(twice.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({English("IDS_CLI_PLAN_LINE",
                                   {plan, 3,
                                    English("IDS_CLI_PLAN_SETTING",
                                            {"Input/Input scale 0%", English("IDS_CLI_PLAN_SET_TWICE", {"P51"})})}),
                           English("IDS_CLI_PLAN_NO_FILE_WRITTEN")}));
    EXPECT_FALSE(QFileInfo::exists(out));

    // Four ways to get the command line wrong: no verb, make without an output folder, template
    // without a file, and an unknown verb. They end with exit code 2, whereas a plan refused for
    // its contents ends with 4.
    for (const QStringList& words : {QStringList{"plan"}, QStringList{"plan", "make", plan},
                                     QStringList{"plan", "template"}, QStringList{"plan", "draw", plan}}) {
        const CliResult wrong = RunCli(words);
        EXPECT_EQ(wrong.nExitCode, 2) << words.join(' ').toStdString();
        EXPECT_TRUE(wrong.strErr.startsWith(English("IDS_CLI_ERR_PLAN_ARGUMENTS"))) << wrong.strErr.toStdString();
    }
    EXPECT_EQ(RunCli({QStringLiteral("help"), QStringLiteral("plan")}).strOut.trimmed(), English("IDS_CLI_HELP_PLAN"));
    EXPECT_EQ(RunCli({QStringLiteral("settings"), QStringLiteral("--help")}).strOut.trimmed(),
              English("IDS_CLI_HELP_SETTINGS"));
}

TEST(CliPlan, AFloodOfRefusedCellsIsToldByItsFirstAndTheCountOfAll)
{
    QTemporaryDir dir;
    Template(dir, "v.cfg", 0);
    // More refused cells than are kept as problems: every one is counted.
    QByteArray text = "tag,file,P58,Input/Input scale 0%\n";
    // Each row has two cells that are not numbers, so 1500 rows give 3000 refused cells.
    const int rows = 1500;
    for (int n = 0; n < rows; ++n)
        text += QStringLiteral("T%1,v.cfg,x,y\n").arg(n).toUtf8();
    const QString plan = Write(dir, "flood.csv", text);
    const CliResult run =
        RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, dir.filePath(QStringLiteral("files"))});
    EXPECT_EQ(run.nExitCode, 4);
    const QStringList lines = run.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 20 problems, one line with the counts and one saying that no file was written. The counts
    // are the problems not shown, 3000 - 20 = 2980, and the total of 3000.
    ASSERT_EQ(lines.size(), 22) << run.strErr.left(3000).toStdString();
    EXPECT_TRUE(lines[0].startsWith(English("IDS_CLI_PLAN_LINE", {plan, 2, QString()}))) << lines[0].toStdString();
    EXPECT_EQ(lines[20], English("IDS_CLI_PLAN_MORE_PROBLEMS", {2 * rows - 20, 2 * rows}));
    EXPECT_EQ(lines[21], English("IDS_CLI_PLAN_NO_FILE_WRITTEN"));
}

TEST(CliPlan, FileNamesFromTagsStayInTheFolderAndNeverMeet)
{
    QTemporaryDir dir;
    Template(dir, "v.cfg", 0);
    const QString out = dir.filePath(QStringLiteral("files"));
    // A tag that reads as a path, one that reads as an option, and a port's name.
    const QString plan = Write(dir, "paths.csv",
                               "tag,port,file,P58\n"
                               "../../outside/FT-1,,v.cfg,1\n"
                               "--force,,v.cfg,2\n"
                               ",/dev/ttyUSB7,v.cfg,3\n");
    const CliResult run = RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    ASSERT_EQ(run.nExitCode, 0) << run.strErr.toStdString();
    // The leading dots and slashes of the first tag are dropped and the slash inside it becomes an
    // underscore; the dashes in front of "force" go too. The third row has no tag, so the last
    // part of its port path names the file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              QStringList({"force.cfg", "outside_FT-1.cfg", "ttyUSB7.cfg"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("outside"))));
    // P58 differs in each row, so the value 1 proves that this file was made from the first one.
    EXPECT_EQ(Load(out + QStringLiteral("/outside_FT-1.cfg"))->GetItemString(58), QStringLiteral("1"));

    // Two tags that make one name (a FAT stick ignores case): refused.
    const QString twice = Write(dir, "twice.csv", "tag,file\nft/1,v.cfg\nFT 1,v.cfg\n");
    const CliResult refused =
        RunCli({QStringLiteral("plan"), QStringLiteral("make"), twice, dir.filePath(QStringLiteral("other"))});
    EXPECT_EQ(refused.nExitCode, 4);
    EXPECT_EQ(refused.strErr.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0),
              English("IDS_CLI_PLAN_LINE", {twice, 3, English("IDS_CLI_PLAN_NAME_TWICE", {"FT_1.cfg", 2})}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("other"))));
}
