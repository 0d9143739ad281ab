// The calibration check page against the simulated transmitter over its
// pseudo-terminal, driven as a user drives it: the calibrator (the
// simulator's held input) at the selected point, then Read; cells typed
// into; the certificate saved through the file dialog's seam. Pictures of
// the page during and after both runs go into the build folder.
#include "pages/CheckPage.h"
#include "PageTestSupport.h"
#include "TemplateCheck.h"
#include "pages/Templates.h"

#include "device/AdjustInfo.h"
#include "device/DeviceInterface.h"
#include "platform/FileDialog.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "widgets/ReadableColour.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using PageTest::Language;
using PageTest::ShotPath;
using namespace CheckPageIds;

namespace
{
CSimOptions Options(int inputError = 0)
{
    CSimOptions options;
    options.m_chType = 'V';
    options.m_nInputPercent = 0;
    options.m_nInputError = inputError;
    return options;
}

// A page on the link, available as the window makes it when the device
// answers, checking output 1.
void Attach(CCheckPage& page, CSimLink& link, const QString& root)
{
    page.m_runJob = link.RunJobsNow();
    page.m_strResultRoot = root;
    page.NewConnection(QStringLiteral("/dev/ttyTEST"));
    PAGEACCESS access;
    access.bOnline = true;
    page.SetAccess(access);
    DlgItem<QLineEdit>(&page, Outputs)->setText(QStringLiteral("1"));
}

QString Cell(const CCheckPage& page, int row, int column)
{
    const QTableWidgetItem* item = page.Table()->item(row, column);
    return item ? item->text() : QString();
}

// Types text into a cell as the cell's editor hands it over.
void Enter(CCheckPage& page, int row, int column, const QString& text)
{
    page.Table()->item(row, column)->setText(text);
}

// Every point of the run shown, the calibrator at the point before Read.
void Walk(CCheckPage& page, CDeviceSimulator& sim, int from = 0, int to = -1)
{
    const int rows = page.Table()->rowCount();
    for (int row = from; row < (to < 0 ? rows : to); ++row) {
        ASSERT_EQ(page.Table()->currentRow(), row);
        // Every plan of these tests is 0, 25, ..., 100.
        sim.HoldInput(row * 250000);
        DlgItem<QPushButton>(&page, Read)->click();
    }
}

// What the device layer says of a plan.
QString RefusalOf(std::vector<double> points, double tolerance)
{
    return TestSupport::FailureOf([&] {
        CHECKPLAN plan;
        plan.vecPoints = points;
        plan.dTolerance = tolerance;
        plan.Validate();
    });
}

QString Lang(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

// A path the file dialog's seam answers with.
class ChosenFile
{
public:
    explicit ChosenFile(QString path) : m_strPath(std::move(path))
    {
        m_previous = SetFileDialogHandler([this](const FILEDIALOGREQUEST& request, QString* path) {
            m_request = request;
            *path = m_strPath;
            return true;
        });
    }
    ~ChosenFile() { SetFileDialogHandler(m_previous); }
    ChosenFile(const ChosenFile&) = delete;
    ChosenFile& operator=(const ChosenFile&) = delete;
    void Choose(const QString& path) { m_strPath = path; }
    const FILEDIALOGREQUEST& Request() const { return m_request; }

private:
    QString m_strPath;
    FILEDIALOGREQUEST m_request;
    FileDialogHandler m_previous;
};

// A page on a healthy simulated transmitter, available, checking output 1.
class CheckPageOnLink : public ::testing::Test
{
protected:
    void SetUp() override { Attach(m_page, m_link, m_dir.path()); }

    Language m_language{0};
    QTemporaryDir m_dir;
    CSimLink m_link{Options()};
    CCheckPage m_page;
};

class CheckPageRuns : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(CheckPageRuns, ReadingOffFailsAsFoundAndTheTrimMakesTheAsLeftRunPass)
{
    Language language(GetParam());
    PageTest::BoxRecorder boxes;
    QTemporaryDir dir;
    CSimLink link(Options(4000)); // the reading 0.4 % of span high
    CCheckPage page;
    Attach(page, link, dir.filePath(QStringLiteral("checks")));
    DlgItem<QLineEdit>(&page, Tolerance)->setText(QStringLiteral("0.25"));
    DlgItem<QLineEdit>(&page, Tag)->setText(QStringLiteral("FT-101"));
    DlgItem<QLineEdit>(&page, Technician)->setText(QStringLiteral("A. Tanaka"));
    DlgItem<QLineEdit>(&page, ReferenceName)->setText(QStringLiteral("Calibrator MC-6"));
    DlgItem<QLineEdit>(&page, ReferenceSerial)->setText(QStringLiteral("1234567"));
    DlgItem<QLineEdit>(&page, ReferenceDue)->setText(QStringLiteral("2027-06-30"));
    page.resize(page.size());
    ASSERT_EQ(page.Table()->rowCount(), 5);
    EXPECT_TRUE(page.NoteText().isEmpty()) << page.NoteText().toStdString();

    // Two points, then a look at the page.
    Walk(page, link.Sim(), 0, 2);
    ASSERT_EQ(page.TakenPoints(ECheckRun::AsFound).size(), 2u);
    // Once a point is taken the plan of the run stays as it was.
    EXPECT_FALSE(DlgItem(&page, Points)->isEnabled());
    ASSERT_TRUE(page.grab().toImage().save(ShotPath("check-page-as-found-running", GetParam())));
    Walk(page, link.Sim(), 2);

    const QColor base = page.Table()->palette().color(QPalette::Base);
    const int result = page.ResultColumn();
    ASSERT_EQ(page.Table()->columnCount(), CCheckPage::kFirstOutput + CCheckPage::kPerOutput);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(page, row, CCheckPage::kNominal), QString::number(4.0 + 4.0 * row, 'f', 3));
        EXPECT_EQ(Cell(page, row, CCheckPage::kReading), QString::number(4.064 + 4.0 * row, 'f', 3));
        EXPECT_EQ(Cell(page, row, CCheckPage::kInputError), QStringLiteral("0.400"));
        // The device's own output value, marked so.
        EXPECT_EQ(Cell(page, row, page.MeasuredColumn(0)),
                  QString::number(4.064 + 4.0 * row, 'f', 3) + Lang("IDS_CERT_FROM_DEVICE_MARK"));
        // The result as a text, and in the colour of a failure.
        EXPECT_EQ(Cell(page, row, result), Lang("IDS_CERT_FAIL"));
        EXPECT_EQ(page.Table()->item(row, result)->foreground().color(), ReadableOn(QColor(200, 0, 0), base));
    }
    EXPECT_FALSE(page.Result().Passed());
    ASSERT_TRUE(page.grab().toImage().save(ShotPath("check-page-as-found", GetParam())));

    // The fine adjustment's send, as its page makes it: input zero -0.4 %.
    bool wanted = false;
    QObject::connect(&page, &CCheckPage::FineAdjustmentWanted, [&] { wanted = true; });
    DlgItem<QPushButton>(&page, FineAdjustment)->click();
    EXPECT_TRUE(wanted);
    CDeviceInterface device;
    device.m_pComm = &link.Comm();
    CAdjustInfo trim;
    trim.m_anInputZero[0] = -4000;
    device.SendAdjustment(trim);

    DlgItem<QRadioButton>(&page, AsLeft)->click();
    ASSERT_EQ(page.Run(), ECheckRun::AsLeft);
    // The as-left run starts empty, its plan free again.
    EXPECT_TRUE(DlgItem(&page, Points)->isEnabled());
    EXPECT_TRUE(Cell(page, 0, CCheckPage::kReading).isEmpty());
    Walk(page, link.Sim(), 0, 3);
    ASSERT_TRUE(page.grab().toImage().save(ShotPath("check-page-as-left-running", GetParam())));
    Walk(page, link.Sim(), 3);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(page, row, CCheckPage::kInputError), QStringLiteral("0.000"));
        EXPECT_EQ(Cell(page, row, page.MeasuredColumn(0) + 1), QStringLiteral("0.000"));
        EXPECT_EQ(Cell(page, row, result), Lang("IDS_CERT_PASS"));
        EXPECT_EQ(page.Table()->item(row, result)->foreground().color(), ReadableOn(QColor(0, 128, 0), base));
    }
    ASSERT_TRUE(page.grab().toImage().save(ShotPath("check-page-as-left", GetParam())));
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgCheckPage);

    // The as-found run is still there to look at.
    DlgItem<QRadioButton>(&page, AsFound)->click();
    EXPECT_EQ(Cell(page, 0, result), Lang("IDS_CERT_FAIL"));

    // The certificate of both runs, in each format, and the result kept.
    const CCheckResult held = page.Result();
    ASSERT_EQ(held.m_vecRuns.size(), 2u);
    EXPECT_FALSE(held.m_vecRuns[0].Passed());
    EXPECT_TRUE(held.m_vecRuns[1].Passed());
    EXPECT_TRUE(held.Passed());
    EXPECT_EQ(held.m_strTag, QStringLiteral("FT-101"));
    EXPECT_EQ(held.m_strPort, QStringLiteral("/dev/ttyTEST"));
    ASSERT_EQ(held.m_vecReferences.size(), 1u);
    EXPECT_EQ(held.m_vecReferences[0].strDue, QStringLiteral("2027-06-30"));
    ChosenFile chosen(dir.filePath(QStringLiteral("ft101.html")));
    for (const char* name : {"ft101.html", "ft101.csv", "ft101.pdf"}) {
        SCOPED_TRACE(name);
        chosen.Choose(dir.filePath(QLatin1String(name)));
        DlgItem<QPushButton>(&page, Save)->click();
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QByteArray(name).endsWith(".pdf")) {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            continue;
        }
        const QString text = QString::fromUtf8(bytes);
        EXPECT_TRUE(text.contains(Lang("IDS_CERT_RUN_AS_FOUND")));
        EXPECT_TRUE(text.contains(Lang("IDS_CERT_RUN_AS_LEFT")));
        EXPECT_TRUE(text.contains(QStringLiteral("FT-101")));
        // The reference instruments are on the page; the table has the points.
        EXPECT_EQ(text.contains(QStringLiteral("1234567")), QByteArray(name).endsWith(".html"));
    }
    EXPECT_EQ(chosen.Request().eMode, FileDialogMode::Save);
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_TRUE(page.NoteText().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("ft101.pdf")))));
    // Each save kept its result beside the backups, never replacing one.
    const QFileInfoList kept =
        QDir(dir.filePath(QStringLiteral("checks/") + held.m_strModel)).entryInfoList({QStringLiteral("*.json")});
    ASSERT_EQ(kept.size(), 3);
    const CCheckResult loaded = CCheckResult::Load(kept.front().filePath());
    ASSERT_EQ(loaded.m_vecRuns.size(), 2u);
    EXPECT_EQ(loaded.m_vecRuns[0].eKind, ECheckRun::AsFound);
    EXPECT_FALSE(loaded.m_vecRuns[0].Passed());
    EXPECT_TRUE(loaded.m_vecRuns[1].Passed());

    // A name the certificate has no form for writes nothing.
    chosen.Choose(dir.filePath(QStringLiteral("ft101.txt")));
    DlgItem<QPushButton>(&page, Save)->click();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ft101.txt"))));
    EXPECT_EQ(boxes.Take().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, CheckPageRuns, ::testing::Values(0, 1));

TEST_F(CheckPageOnLink, EnteredValuesMakeTheErrorsAndTextsThatDoNotParseAreRefused)
{
    m_page.Table()->selectRow(1);
    m_link.Sim().HoldInput(250000);
    DlgItem<QPushButton>(&m_page, Read)->click();
    ASSERT_EQ(m_page.Table()->currentRow(), 2);
    const int measured = m_page.MeasuredColumn(0);
    const int result = m_page.ResultColumn();
    ASSERT_EQ(Cell(m_page, 1, result), Lang("IDS_CERT_PASS"));

    const struct
    {
        const char* applied;
        const char* measured;
        const char* inputError;
        const char* expected;
        const char* outputError;
        const char* verdict;
    } cases[] = {
        {"", "8.04", "0.000", "8.000", "0.250", "IDS_CERT_PASS"},
        {"", "8.06 mA", "0.000", "8.000", "0.375", "IDS_CERT_FAIL"},
        {"8.016", "", "-0.100", "8.016", "-0.100", "IDS_CERT_PASS"},
        {"8.016", "7.96", "-0.100", "8.016", "-0.350", "IDS_CERT_FAIL"},
        {"", "", "0.000", "8.000", "0.000", "IDS_CERT_PASS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.applied) + " / " + c.measured);
        Enter(m_page, 1, CCheckPage::kApplied, QLatin1String(c.applied));
        Enter(m_page, 1, measured, QLatin1String(c.measured));
        EXPECT_EQ(Cell(m_page, 1, CCheckPage::kInputError), QLatin1String(c.inputError));
        EXPECT_EQ(Cell(m_page, 1, CCheckPage::kFirstOutput), QLatin1String(c.expected));
        EXPECT_EQ(Cell(m_page, 1, measured + 1), QLatin1String(c.outputError));
        EXPECT_EQ(Cell(m_page, 1, result), Lang(c.verdict));
        EXPECT_TRUE(m_page.NoteText().isEmpty()) << m_page.NoteText().toStdString();
    }
    // The point as it stands goes into the result.
    Enter(m_page, 1, measured, QStringLiteral("8.06"));
    const std::vector<CHECKPOINT> taken = m_page.TakenPoints(ECheckRun::AsFound);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NEAR(taken[0].vecOutputs[0].dError, 0.375, 1e-9);
    EXPECT_FALSE(taken[0].vecOutputs[0].bFromDevice);

    // A text that is no number is refused with itself; the cell keeps
    // what it held.
    for (int column : {static_cast<int>(CCheckPage::kApplied), measured}) {
        const QString before = Cell(m_page, 1, column);
        Enter(m_page, 1, column, QStringLiteral("8,0x"));
        EXPECT_EQ(m_page.NoteText(), FormatMessageText(Lang("IDS_CHECK_BAD_VALUE"), {QStringLiteral("8,0x")}));
        EXPECT_EQ(Cell(m_page, 1, column), before);
    }
    EXPECT_NEAR(m_page.TakenPoints(ECheckRun::AsFound)[0].vecOutputs[0].dError, 0.375, 1e-9);

    // An applied value entered before the point is read is the one read with.
    Enter(m_page, 3, CCheckPage::kApplied, QStringLiteral("16.2"));
    m_page.Table()->selectRow(3);
    m_link.Sim().HoldInput(750000);
    DlgItem<QPushButton>(&m_page, Read)->click();
    EXPECT_EQ(Cell(m_page, 3, CCheckPage::kInputError), QStringLiteral("-1.250"));
    EXPECT_EQ(Cell(m_page, 3, result), Lang("IDS_CERT_FAIL"));
}

TEST(CheckPage, SilentDeviceFailsThePointWithTheLinksMessageAndKeepsTheOthers)
{
    Language language(0);
    // How many commands the settings and two points take.
    int answered = 0;
    {
        CSimLink probe(Options());
        CHECKPLAN plan;
        plan.vecOutputs = {0};
        CCheckProcedure check(probe.Comm(), plan);
        check.Begin();
        check.ReadPoint(0, std::nullopt);
        check.ReadPoint(1, std::nullopt);
        answered = static_cast<int>(probe.Sim().CommandCount());
    }
    CSimOptions options = Options();
    options.m_nNoAnswerAfter = answered;
    QTemporaryDir dir;
    CSimLink link(options);
    CCheckPage page;
    Attach(page, link, dir.path());
    Walk(page, link.Sim(), 0, 4);
    const QString silent = TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING");
    const int result = page.ResultColumn();
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(Cell(page, row, result), Lang("IDS_CERT_PASS")) << row;
    for (int row = 2; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(page, row, result), Lang("IDS_CERT_FAIL"));
        EXPECT_EQ(Cell(page, row, CCheckPage::kReading), Lang("IDS_CHECK_NOT_READ"));
        EXPECT_EQ(page.Table()->item(row, CCheckPage::kReading)->toolTip(), silent);
    }
    EXPECT_EQ(page.NoteText(), FormatMessageText(Lang("IDS_CHECK_POINT_NOT_READ"), {4, silent}));
    const std::vector<CHECKPOINT> taken = page.TakenPoints(ECheckRun::AsFound);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_TRUE(taken[0].bRead && taken[1].bRead);
    EXPECT_EQ(taken[3].strFailure, silent);
    // The point not read is on the certificate too.
    EXPECT_EQ(page.Result().m_vecRuns.at(0).vecPoints.size(), 4u);
}

TEST_F(CheckPageOnLink, RefusalsShowWithTheirReason)
{
    auto* points = DlgItem<QLineEdit>(&m_page, Points);
    auto* tolerance = DlgItem<QLineEdit>(&m_page, Tolerance);
    const struct
    {
        const char* points;
        const char* tolerance;
        QString note;
    } cases[] = {
        {"0, 50, 120", "0.25", RefusalOf({0, 50, 120}, 0.25)},
        {"0, 50, 100", "11", RefusalOf({0, 50, 100}, 11)},
        {"0, 5O, 100", "0.25", FormatMessageText(Lang("IDS_CHECK_BAD_VALUE"), {QStringLiteral("0, 5O, 100")})},
        {"0, 50, 100", "a quarter", FormatMessageText(Lang("IDS_CHECK_BAD_VALUE"), {QStringLiteral("a quarter")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points + std::string(" / ") + c.tolerance);
        points->setText(QLatin1String(c.points));
        tolerance->setText(QLatin1String(c.tolerance));
        m_link.TakeCommands();
        DlgItem<QPushButton>(&m_page, Read)->click();
        EXPECT_EQ(m_page.NoteText(), c.note);
        // Refused before the device is asked anything.
        EXPECT_TRUE(m_link.TakeCommands().empty());
        EXPECT_TRUE(m_page.TakenPoints(ECheckRun::AsFound).empty());
    }

    // What the window knows of the m_link comes first.
    points->setText(QStringLiteral("0, 100"));
    tolerance->setText(QStringLiteral("0.25"));
    const struct
    {
        PAGEACCESS access;
        const char* key;
    } states[] = {
        {{false, false, false, false, false}, "IDS_CHECK_NOTE_OFFLINE"},
        {{true, true, false, false, false}, "IDS_NOTE_BUSY"},
        {{true, false, false, false, true}, "IDS_CHECK_NOTE_FIXED"},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.key);
        m_page.SetAccess(s.access);
        EXPECT_EQ(m_page.NoteText(), Lang(s.key));
        EXPECT_FALSE(DlgItem(&m_page, Read)->isEnabled());
    }

    // Outputs the device holds fixed though the window has not seen it yet:
    // the device layer refuses the check.
    PAGEACCESS online;
    online.bOnline = true;
    m_page.SetAccess(online);
    {
        // As the loop test's "Fixed I/O." holds them.
        std::scoped_lock lock(m_link.Comm().m_mutex);
        m_link.Comm().SelectGroup(0);
        m_link.Comm().WriteItem(0, QStringLiteral("2"));
    }
    DlgItem<QPushButton>(&m_page, Read)->click();
    EXPECT_EQ(m_page.NoteText(), TestSupport::Message("IDS_MSG_CHECK_OUTPUTS_FIXED"));
    EXPECT_TRUE(m_page.TakenPoints(ECheckRun::AsFound).empty());
}

// What a worker did, handed to the requester's thread as a posted event
// (the order Qt guarantees and the thread checker is told of): the call
// runs there once the event was delivered.
class DoneEvent : public QEvent
{
public:
    explicit DoneEvent(std::function<void()> call) : QEvent(QEvent::User), m_call(std::move(call)) {}
    ~DoneEvent() override { m_call(); }
    DoneEvent(const DoneEvent&) = delete;
    DoneEvent& operator=(const DoneEvent&) = delete;

private:
    std::function<void()> m_call;
};

TEST_F(CheckPageOnLink, ReadsRunAsJobsOffTheWindowsThread)
{
    std::vector<std::thread::id> threads;
    std::vector<std::thread> workers;
    // A worker of its own per job; done comes back on the m_page's thread.
    m_page.m_runJob = [&](QObject* requester, LINKJOB job) {
        workers.emplace_back([this, &threads, requester, job = std::move(job)]() mutable {
            std::exception_ptr failure;
            try {
                std::scoped_lock lock(m_link.Comm().m_mutex);
                threads.push_back(std::this_thread::get_id());
                job.work(m_link.Comm());
            } catch (...) {
                failure = std::current_exception();
            }
            QCoreApplication::postEvent(requester,
                                        new DoneEvent([done = std::move(job.done), failure] { done(failure); }));
        });
    };
    m_link.Sim().HoldInput(0);
    DlgItem<QPushButton>(&m_page, Read)->click();
    // On its way: Read waits for it.
    EXPECT_TRUE(m_page.IsBusy());
    EXPECT_FALSE(DlgItem(&m_page, Read)->isEnabled());
    while (m_page.IsBusy() || m_page.TakenPoints(ECheckRun::AsFound).empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (std::thread& worker : workers)
        worker.join();
    // The settings, then the point: two jobs, neither on this thread.
    ASSERT_EQ(threads.size(), 2u);
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(Cell(m_page, 0, m_page.ResultColumn()), Lang("IDS_CERT_PASS"));
    EXPECT_TRUE(DlgItem(&m_page, Read)->isEnabled());
    EXPECT_EQ(m_page.Table()->currentRow(), 1);
}

TEST_F(CheckPageOnLink, AnAnswerOfTheConnectionBeforeIsNotTaken)
{
    // The jobs wait until the test runs them, as behind a slow poll.
    std::vector<LINKJOB> queued;
    m_page.m_runJob = [&](QObject*, LINKJOB job) { queued.push_back(std::move(job)); };
    DlgItem<QPushButton>(&m_page, Read)->click();
    ASSERT_EQ(queued.size(), 1u);
    m_page.NewConnection(QStringLiteral("/dev/ttyOTHER"));
    while (!queued.empty()) {
        LINKJOB job = std::move(queued.front());
        queued.erase(queued.begin());
        RunLinkJobNow(m_link.Comm(), std::move(job));
    }
    EXPECT_FALSE(m_page.IsBusy());
    EXPECT_TRUE(m_page.TakenPoints(ECheckRun::AsFound).empty());
    EXPECT_TRUE(m_page.Result().m_vecRuns.empty());
    EXPECT_TRUE(Cell(m_page, 0, CCheckPage::kNominal).isEmpty());
    EXPECT_TRUE(DlgItem(&m_page, Read)->isEnabled());
}

TEST_F(CheckPageOnLink, TheRowsFollowThePointsTheWayDownAndTheOutputs)
{
    auto* points = DlgItem<QLineEdit>(&m_page, Points);
    points->setText(QStringLiteral("0, 50, 100"));
    points->textEdited(points->text());
    DlgItem<QCheckBox>(&m_page, Down)->setChecked(true);
    QTableWidget* table = m_page.Table();
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->verticalHeaderItem(row)->text();
    EXPECT_EQ(rows.join(QLatin1Char(' ')), QStringLiteral("0 % 50 % 100 % 50 % 0 %"));
    // Two outputs: three columns each.
    auto* outputs = DlgItem<QLineEdit>(&m_page, Outputs);
    outputs->setText(QStringLiteral("1, 3"));
    outputs->textEdited(outputs->text());
    EXPECT_EQ(table->columnCount(), CCheckPage::kFirstOutput + 2 * CCheckPage::kPerOutput);

    // Read on the way down: the fourth point is 50 % again.
    for (int row = 0; row < 4; ++row) {
        m_link.Sim().HoldInput(row < 3 ? row * 500000 : 500000);
        DlgItem<QPushButton>(&m_page, Read)->click();
    }
    const std::vector<CHECKPOINT> taken = m_page.TakenPoints(ECheckRun::AsFound);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[3].dPercent, 50.0);
    EXPECT_TRUE(taken[3].bPass);
    ASSERT_EQ(taken[3].vecOutputs.size(), 2u);
    EXPECT_EQ(taken[3].vecOutputs[1].nChannel, 2);
    EXPECT_EQ(Cell(m_page, 3, CCheckPage::kFirstOutput + CCheckPage::kPerOutput), QStringLiteral("12.000"));
}

TEST_F(CheckPageOnLink, ACertificateThatCannotBeWrittenLeavesNoFileAndSaysWhy)
{
    PageTest::BoxRecorder boxes;
    DlgItem<QPushButton>(&m_page, Read)->click();
    ASSERT_EQ(m_page.TakenPoints(ECheckRun::AsFound).size(), 1u);
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/ft101.pdf"));
    ChosenFile chosen(path);
    DlgItem<QPushButton>(&m_page, Save)->click();
    EXPECT_FALSE(QFile::exists(path));
    const auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].first.contains(path)) << shown[0].first.toStdString();
    EXPECT_FALSE(m_page.NoteText().contains(path));
}
