// A plan opened in the window: its rows and problems listed, a row chosen
// into the file pane (what "plan make" writes for it), saved, and downloaded
// to a simulated transmitter; pictures in both languages.
#include "MainWindowTestSupport.h"

#include "language/LanguageModule.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormat.h"
#include "shell/RecentFiles.h"
#include "tools/CliRun.h"
#include "views/PlanDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
constexpr int kAllChannels = 0x0F00;

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A default parameter file of type in dir.
void WriteTemplate(const QTemporaryDir& dir, const char* name, int type)
{
    QString error;
    EXPECT_TRUE(CreateParameterSet(type)->WriteParameterFile(dir.filePath(QString::fromLatin1(name)), &error))
        << error.toStdString();
}

// The templates of the plans: v.cfg of type V, t.cfg of type T.
void WriteTemplates(const QTemporaryDir& dir)
{
    WriteTemplate(dir, "v.cfg", 0);
    WriteTemplate(dir, "t.cfg", 1);
}

// Four rows of two models, settings by key and by English caption; the
// ports are the simulators' (or empty: plan make needs none).
QByteArray FourRowPlan(const QStringList& ports = {})
{
    QString text = QStringLiteral("tag,port,file,P58,P52,Input/Input scale 0%,Input / Output 1/Input type\r\n"
                                  "FT-101,%1,v.cfg,4,7.5,2.5,\r\n"
                                  "FT-102,%2,v.cfg,,16,,\r\n"
                                  "TT-201,%3,t.cfg,12,600.0,,J\r\n"
                                  "TT-202,%4,t.cfg,,250,,T\r\n");
    for (qsizetype i = 0; i < 4; ++i)
        text = text.arg(ports.value(i));
    return text.toUtf8();
}

// The window with a plan chosen in Open's file dialog; onPlan answers the
// plan's list.
void OpenPlan(Window& window, FileDialogs& dialogs, const QString& plan, const std::function<int(CPlanDialog&)>& onPlan)
{
    window.m_onModal = [&](QDialog& dialog) {
        auto* list = dynamic_cast<CPlanDialog*>(&dialog);
        EXPECT_NE(list, nullptr);
        return list ? onPlan(*list) : static_cast<int>(QDialog::Rejected);
    };
    dialogs.Choose(plan);
    window->OnOpenFile();
    window.m_onModal = nullptr;
}

// plan make's files of plan in out.
void MakePlan(const QString& plan, const QString& out)
{
    const clitest::CliResult made = clitest::RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, out});
    ASSERT_EQ(made.nExitCode, 0) << made.strErr.toStdString();
}

// The templates of the plan of four rows beside it, and plan make's files
// of it.
struct FourRowFiles
{
    FourRowFiles()
    {
        WriteTemplates(m_dir);
        m_strPlan = WriteFile(m_dir, "plan.csv", FourRowPlan());
        m_strMade = m_dir.filePath(QStringLiteral("made"));
        MakePlan(m_strPlan, m_strMade);
    }
    QTemporaryDir m_dir;
    QString m_strPlan, m_strMade;
};

// Chooses row of the list in a real window with the keyboard: Enter.
int ChooseByEnter(CPlanDialog& dialog, int row)
{
    dialog.show();
    QApplication::processEvents();
    dialog.m_rows.setFocus();
    dialog.m_rows.setCurrentCell(row, 0);
    QTest::keyClick(&dialog.m_rows, Qt::Key_Return);
    return dialog.result();
}
} // namespace

TEST(MainWindowPlan, AChosenRowIsWhatPlanMakeWritesAndIsSavedUnderItsTag)
{
    Boxes boxes;
    FileDialogs dialogs;
    const FourRowFiles files;
    const QString& plan = files.m_strPlan;
    const QString& made = files.m_strMade;
    const QTemporaryDir& dir = files.m_dir;

    Window window;
    // Open offers plans beside the parameter files.
    for (int row = 0; row < 4; ++row) {
        dialogs.m_requests.clear();
        OpenPlan(window, dialogs, plan, [&](CPlanDialog& list) {
            EXPECT_EQ(list.RowCount(), 4);
            for (int r = 0; r < 4; ++r)
                EXPECT_TRUE(list.CanChoose(r)) << r;
            EXPECT_EQ(list.m_problems.rowCount(), 0);
            EXPECT_EQ(ChooseByEnter(list, row), QDialog::Accepted);
            return list.result();
        });
        ASSERT_EQ(dialogs.m_requests.size(), 1u);
        EXPECT_TRUE(dialogs.m_requests[0].strFilter.contains(QStringLiteral("*.cfg;*.csv")));
        const QString tag = FourRowPlan().split('\n').at(row + 1).split(',').at(0);
        ASSERT_NE(window->FileSet(), nullptr);
        EXPECT_TRUE(window->IsFileModified()) << tag.toStdString();
        EXPECT_TRUE(window->windowTitle().contains(tag + QStringLiteral(".cfg*")))
            << window->windowTitle().toStdString();
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("plan.csv"))) << window->windowTitle().toStdString();

        // Save offers TAG.cfg; the saved file is byte for byte plan make's.
        const QString saved = dir.filePath(QStringLiteral("saved-%1.cfg").arg(tag));
        dialogs.Choose(saved);
        dialogs.m_requests.clear();
        window->OnSaveFile();
        ASSERT_EQ(dialogs.m_requests.size(), 1u);
        EXPECT_TRUE(dialogs.m_requests[0].strFileName.endsWith(QLatin1Char('/') + tag + QStringLiteral(".cfg")))
            << dialogs.m_requests[0].strFileName.toStdString();
        const QByteArray written = ReadBytes(made + QLatin1Char('/') + tag + QStringLiteral(".cfg"));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(ReadBytes(saved), written) << tag.toStdString();
        EXPECT_FALSE(window->IsFileModified());
    }
    EXPECT_EQ(boxes.Count(), 0u);

    // The recent list keeps the plan and opens it as a plan again.
    window.m_nMenuChoice = static_cast<int>(CRecentFiles::Load().indexOf(plan));
    ASSERT_GE(window.m_nMenuChoice, 0);
    int lists = 0;
    window.m_onModal = [&](QDialog& dialog) {
        lists += dynamic_cast<CPlanDialog*>(&dialog) != nullptr ? 1 : 0;
        return static_cast<int>(QDialog::Rejected);
    };
    window->OnRecentFiles(QPoint());
    EXPECT_EQ(lists, 1);
}

TEST(MainWindowPlan, ARowWithAProblemIsListedWithItsReasonAndCannotBeChosen)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    WriteTemplates(dir);
    // Line 3: a list text the model has not; line 4: a filter time out of
    // range; lines 2 and 5 are good.
    const QString plan = WriteFile(dir, "bad.csv",
                                   "tag,file,P58,Input / Output 1/Input type\n"
                                   "TT-201,t.cfg,12,J\n"
                                   "TT-202,t.cfg,,Q\n"
                                   "FT-101,v.cfg,9999,\n"
                                   "FT-102,v.cfg,3,\n");
    const clitest::CliResult cli =
        clitest::RunCli({QStringLiteral("plan"), QStringLiteral("make"), plan, dir.filePath(QStringLiteral("out"))});
    ASSERT_NE(cli.nExitCode, 0);

    Window window;
    const std::unique_ptr<CParBase> before = window->FileSet()->Clone();
    int shown = 0;
    OpenPlan(window, dialogs, plan, [&](CPlanDialog& list) {
        ++shown;
        EXPECT_EQ(list.RowCount(), 4);
        const bool choosable[] = {true, false, false, true};
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(list.CanChoose(r), choosable[r]) << r;
        // Each problem as plan make tells it, with its line.
        EXPECT_EQ(list.m_problems.rowCount(), 2);
        const int lines[] = {3, 4};
        for (int p = 0; p < list.m_problems.rowCount(); ++p) {
            EXPECT_EQ(list.m_problems.item(p, 0)->text(), QString::number(lines[p]));
            const QString column = list.m_problems.item(p, 1)->text();
            const QString reason = list.m_problems.item(p, 2)->text();
            EXPECT_EQ(column, p == 0 ? QStringLiteral("Input / Output 1/Input type") : QStringLiteral("P58"));
            const QString told = clitest::English("IDS_CLI_PLAN_SETTING", {column, reason});
            EXPECT_TRUE(cli.strErr.contains(clitest::English("IDS_CLI_PLAN_LINE", {plan, lines[p], told})))
                << reason.toStdString() << "\n"
                << cli.strErr.toStdString();
        }
        // Neither a click, Enter nor Choose takes a row with a problem.
        list.show();
        QApplication::processEvents();
        list.m_rows.setCurrentCell(1, 0);
        EXPECT_FALSE(list.m_pChoose->isEnabled());
        QTest::keyClick(&list.m_rows, Qt::Key_Return);
        EXPECT_FALSE(list.Choose(2));
        EXPECT_TRUE(list.isVisible());
        // Escape closes the list, the pane as it was.
        QTest::keyClick(&list.m_rows, Qt::Key_Escape);
        EXPECT_FALSE(list.isVisible());
        return list.result();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CompareParameterSets(*before, *window->FileSet(), kAllChannels).nDiffering, 0);
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("bad.csv")));
}

TEST(MainWindowPlan, APlanThatDoesNotParseIsRefusedWithItsReason)
{
    FileDialogs dialogs;
    QTemporaryDir dir;
    auto text = [](const char* key, std::initializer_list<CFormatArg> args = {}) {
        return FormatMessageText(LangText(QString::fromLatin1(key)), args);
    };
    const QString plan = dir.filePath(QStringLiteral("refused.csv"));
    struct Case
    {
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"a,b\n1,2\n", text("IDS_CLI_PLAN_UNKNOWN_COLUMN", {"a"})},
        {"# only a comment\n", text("IDS_CLI_PLAN_NO_HEADER")},
        {"tag,file\n\"A,v.cfg\n", text("IDS_CLI_PLAN_OPEN_QUOTE")},
        // Larger than a plan may be: refused before it is read.
        {QByteArray("tag,file\n") + QByteArray(CBatchPlan::kMaxBytes, '#'),
         text("IDS_CLI_PLAN_TOO_LARGE", {plan, CBatchPlan::kMaxBytes, CBatchPlan::kMaxBytes / (1024 * 1024)})},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        Window window;
        WriteFile(dir, "refused.csv", c.bytes);
        OpenPlan(window, dialogs, plan, [](CPlanDialog&) { return static_cast<int>(QDialog::Rejected); });
        EXPECT_EQ(window.m_nModals, 0) << c.reason.toStdString();
        const std::vector<Box> shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u) << c.reason.toStdString();
        EXPECT_TRUE(shown[0].text.contains(c.reason)) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    }
}

TEST(MainWindowPlan, AChosenRowDownloadedLeavesTheDeviceHoldingItsSettings)
{
    const NoDownloadPreview noPreview;
    Boxes boxes;
    FileDialogs dialogs;
    const FourRowFiles files;
    const QString& plan = files.m_strPlan;
    const QString& made = files.m_strMade;
    const QTemporaryDir& dir = files.m_dir;

    // The bench's one device: a type T transmitter, row TT-201.
    Device device('T');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    OpenPlan(window, dialogs, plan, [](CPlanDialog& list) {
        EXPECT_TRUE(list.Choose(2));
        return list.result();
    });
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    ASSERT_TRUE(window.Disconnect());

    // Read back by another program: every setting is the row's.
    const QString read = dir.filePath(QStringLiteral("read.cfg"));
    const clitest::CliResult upload =
        clitest::RunCli({QStringLiteral("--port"), device.Port(), QStringLiteral("upload"), read});
    ASSERT_EQ(upload.nExitCode, 0) << upload.strErr.toStdString();
    const clitest::CliResult compare = clitest::RunCli(
        {QStringLiteral("compare"), read, QStringLiteral("--with"), made + QStringLiteral("/TT-201.cfg")});
    EXPECT_EQ(compare.nExitCode, 0) << compare.strOut.toStdString() << compare.strErr.toStdString();
}

namespace
{
class PlanShots : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

// Every cell's text fits its column (nothing cut off with "...").
void ExpectCellsFit(const QTableWidget& list)
{
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c + 1 < list.columnCount(); ++c) {
            const QTableWidgetItem* cell = list.item(r, c);
            EXPECT_LE(list.fontMetrics().horizontalAdvance(cell->text()), list.columnWidth(c))
                << r << " " << c << " " << cell->text().toStdString();
        }
}
} // namespace

TEST_P(PlanShots, APlanOpenedAndARowChosen)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    WriteTemplates(dir);
    QByteArray text = FourRowPlan();
    text += "TT-203,,t.cfg,,,,Q\r\n";
    const QString plan = WriteFile(dir, "plan.csv", text);
    Window window;
    OpenPlan(window, dialogs, plan, [&](CPlanDialog& list) {
        list.show();
        QApplication::processEvents();
        list.m_rows.setCurrentCell(2, 0);
        ExpectCellsFit(list.m_rows);
        EXPECT_LE(list.m_pSummary->fontMetrics().horizontalAdvance(list.m_pSummary->text()), list.m_pSummary->width());
        EXPECT_LE(list.m_pChoose->fontMetrics().horizontalAdvance(list.m_pChoose->text().remove(QLatin1Char('&'))),
                  list.m_pChoose->width());
        EXPECT_TRUE(list.grab().save(ShotPath(Name("plan-opened"))));
        EXPECT_TRUE(list.Choose(2));
        return list.result();
    });
    ASSERT_TRUE(window->windowTitle().contains(QStringLiteral("TT-201")));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(ShotPath(Name("plan-row-chosen"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, PlanShots, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
