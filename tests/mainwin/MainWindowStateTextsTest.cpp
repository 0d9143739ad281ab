// What the window says while a device is slow, half-answering, gone or
// replaced, in both languages: a device that answers is being read (with the
// progress of that read), never "no answer"; a port that went away during an
// upload is named; another device cuts the trend and ends a recording; a
// recording's rows hold only what their poll read; the pane shows one poll's
// values or nothing; the meters of types M and S show what these types read.
#include "MainWindowTestSupport.h"
#include "support/TestSupport.h"

#include "../tools/CliRun.h"

#include "language/LanguageModule.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "platform/MessageFormat.h"
#include "platform/WaitTimes.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MainWindowTest;

namespace
{
QString Text(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

QString Msg(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

class StateTexts : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

// The lists show something while the meters show nothing, or the other
// way round.
bool HalfShown(const CNVXDlg& window)
{
    return (window.m_aDevicePages[0].m_list.rowCount() > 0) != window.m_meterPanel.isVisible();
}

// A device that slows each answer a little, so that a test can act while a
// transfer runs.
CSimOptions Slow()
{
    CSimOptions options = Device::Options('V');
    options.m_nTurnaroundMs = 2;
    return options;
}
} // namespace

// A device that answers byte by byte takes long to be read the first time:
// meanwhile the window says it is being read, with the progress of that
// read, and never that it does not answer.
// The program's own wait for the next byte while it lives: a device that
// sends its answers byte by byte must not look silent because a loaded
// machine let a shortened wait run out between two bytes.
class FullByteWait
{
public:
    FullByteWait()
    {
        CWaitTimes times = m_saved;
        times.nReadTimeoutMs = CWaitTimes{}.nReadTimeoutMs;
        CWaitTimes::SetCurrent(times);
    }
    ~FullByteWait() { CWaitTimes::SetCurrent(m_saved); }
    FullByteWait(const FullByteWait&) = delete;
    FullByteWait& operator=(const FullByteWait&) = delete;

private:
    const CWaitTimes m_saved = CWaitTimes::Current();
};

TEST_P(StateTexts, ASlowDeviceIsReadWithItsProgressNotShownAsAbsent)
{
    const FullByteWait byteWait;
    Boxes boxes;
    CSimOptions options = Device::Options('V');
    options.m_nSplitBytesMs = 5;
    Device device(options);
    Window window;
    window->m_strPortOverride = device.Port();
    window->OnConnect();
    EXPECT_EQ(window->StatusLine()->text(),
              FormatMessageText(Msg("IDS_MSG_WAITING_FOR_ANSWER"), {QDir::toNativeSeparators(device.Port())}));
    ASSERT_TRUE(WaitFor([&] { return window->IsReadingDevice(); }, 30000));
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE_CHECKING"));
    EXPECT_EQ(window->StatusLine()->text(), Msg("IDS_MSG_READING_DEVICE"));
    EXPECT_TRUE(window->StatusLine()->isVisible());
    EXPECT_TRUE(window->ProgressBar()->isVisible());

    bool silent = false;
    bool pictured = false;
    int lowest = 101;
    int highest = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            silent = silent || window->State() == 1 || window->LinkStateText() == Text("IDS_COM_STATE_NO_ANSWER");
            if (window->IsReadingDevice()) {
                const int value = window->ProgressBar()->value();
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
                if (!pictured && value >= 40) {
                    EXPECT_TRUE(window->grab().save(ShotPath(Name("main-window-reading-slow-device"))));
                    pictured = true;
                }
            }
            return window->State() == 2;
        },
        120000));
    EXPECT_FALSE(silent);
    EXPECT_TRUE(pictured);
    EXPECT_LT(lowest, highest);
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE2"));
    EXPECT_FALSE(window->IsReadingDevice());
    EXPECT_FALSE(window->ProgressBar()->isVisible());
    EXPECT_EQ(boxes.Count(), 0u);
}

// A device that answers part of its first read and then falls silent has
// answered: "no answer" only once a poll gets nothing at all.
TEST_P(StateTexts, NoAnswerOnlyWhenNothingAnswers)
{
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 20;
    Device device(options);
    Window window;
    window->m_strPortOverride = device.Port();
    window->OnConnect();
    // The first read runs while the device still answers and stops part-way
    // (told as such, still "Checking"); "No answer" comes only once the device
    // has stopped answering.
    ASSERT_TRUE(WaitFor(
        [&] {
            if (window->StatusLine()->text() == Msg("IDS_MSG_READ_INCOMPLETE")) {
                EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE_CHECKING"));
            }
            return window->LinkStateText() == Text("IDS_COM_STATE_NO_ANSWER");
        },
        15000));
    EXPECT_GE(device.Sim().CommandCount(), 20u);
    EXPECT_EQ(window->StatusLine()->text(), Msg("IDS_MSG_DISCONNECT"));
}

// The port goes away in the middle of an upload: said as such, with what
// the upload left, not as settings the port refused.
TEST_P(StateTexts, APortThatGoesAwayDuringAnUploadIsNamed)
{
    Boxes boxes;
    Device device(Slow());
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const CParBase* before = window->FileSet();
    const QStringList settings = [&] {
        QStringList rows;
        before->WalkRows([&](int item) { rows << before->GetItemString(item); });
        return rows;
    }();
    const quint64 start = device.Sim().CommandCount();
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().CommandCount() > start + 30; }));
    device.Sim().HangUp();
    ASSERT_TRUE(window.WaitForOperationEnd(30000));
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(
        shown[0].text.contains(FormatMessageText(Msg("IDS_MSG_PORT_GONE"), {QDir::toNativeSeparators(device.Port())})))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(Msg("IDS_MSG_UPLOAD_NOT_DONE"))) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(Msg("IDS_MSG_CANNOT_COM_SETTING"))) << shown[0].text.toStdString();
    // The file pane is as it was.
    EXPECT_EQ(window->FileSet(), before);
    QStringList after;
    window->FileSet()->WalkRows([&](int item) { after << window->FileSet()->GetItemString(item); });
    EXPECT_EQ(after, settings);
}

// "Upload complete." is not left beside a device that has gone away.
TEST(StateTextsFeedback, WhatACommandDidGoesWithTheDevice)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(window->FeedbackLine()->text(), Msg("IDS_MSG_UPLOAD_DONE"));
    device.Sim().HangUp();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 1; }, 15000));
    EXPECT_TRUE(window->FeedbackLine()->text().isEmpty()) << window->FeedbackLine()->text().toStdString();
}

// Another device answers on the port (a type T in the place of a type V):
// the type V history is not drawn under the type T units, and a recording
// of the type V columns ends with that reason.
TEST(StateTextsTrend, AnotherDeviceCutsTheTrendAndEndsTheRecording)
{
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("port"));
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    Device first('V');
    Device second('T');
    ASSERT_EQ(::symlink(QFile::encodeName(first.Sim().SlavePath()).constData(), QFile::encodeName(port).constData()),
              0);
    Boxes boxes;
    FileDialogs dialogs;
    dialogs.Choose(path);
    Window window(nullptr, 6);
    window->m_strPortOverride = port;
    window->OnConnect();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }));
    window->m_trendPage.RecordButton()->click();
    ASSERT_TRUE(window->m_trendPage.IsRecording());
    ASSERT_TRUE(WaitForPolls(*window, 3));
    ASSERT_GE(window->m_trendPage.InputSeries().Size(), 3u);
    const qint64 rows = window->m_trendPage.Recorder().Rows();
    ASSERT_GT(rows, 0);

    // The samples at the first poll of the other device.
    size_t samplesThen = 0;
    window->m_onPolled = [&] {
        const CParBase* shown = window->DeviceSnapshot();
        if (!samplesThen && window->State() == 2 && shown && shown->m_nType == 1)
            samplesThen = window->m_trendPage.InputSeries().Size();
    };
    ASSERT_TRUE(QFile::remove(port));
    ASSERT_EQ(::symlink(QFile::encodeName(second.Sim().SlavePath()).constData(), QFile::encodeName(port).constData()),
              0);
    first.Sim().HangUp();
    ASSERT_TRUE(WaitFor([&] { return samplesThen > 0; }, 20000));
    window->m_onPolled = nullptr;
    // Only that poll's sample: nothing of the device before.
    EXPECT_EQ(samplesThen, 1u);
    EXPECT_FALSE(window->m_trendPage.IsRecording());
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QLatin1String("ZN4KT-1 Ver1.05"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QLatin1String("ZN4KV-1 Ver1.05"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(path)) << shown[0].text.toStdString();
    // The rows of the first device are kept, in its own columns.
    const QStringList lines = TestSupport::FileLines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().contains(QLatin1String("output4_value")));
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(clitest::CsvFields(line).size(), clitest::CsvFields(lines.first()).size()) << line.toStdString();
}

// The first row of a recording holds only what its own poll read: outputs
// that only the first read of the connection gave (a minute ago, at another
// input) are empty, never that old value.
TEST(StateTextsTrend, EveryColumnOfARowComesFromItsPollOrIsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    Device device('V');
    device.Sim().HoldInput(200000);
    FileDialogs dialogs;
    dialogs.Choose(path);
    // The first channel page and the first output: later polls read output 1.
    Window window(nullptr, 0);
    ASSERT_TRUE(window.ConnectTo(device));
    device.Sim().HoldInput(800000);
    ASSERT_TRUE(WaitForPolls(*window, 2));
    window->m_trendPage.OnRecord();
    ASSERT_TRUE(window->m_trendPage.IsRecording());
    ASSERT_TRUE(WaitForPolls(*window, 3));
    window->m_trendPage.OnStop();

    const QStringList lines = TestSupport::FileLines(path);
    ASSERT_GE(lines.size(), 4);
    const QStringList header = clitest::CsvFields(lines.first());
    for (int row = 1; row < lines.size(); ++row) {
        const QStringList fields = clitest::CsvFields(lines.at(row));
        ASSERT_EQ(fields.size(), header.size()) << row;
        for (int k = 1; k <= 4; ++k) {
            const qsizetype column = header.indexOf(QStringLiteral("output%1_percent [%]").arg(k));
            ASSERT_GE(column, 0) << k;
            const QString percent = fields.at(column);
            EXPECT_NE(percent, QLatin1String("20.00")) << row << " " << k;
            // Polls posted once recording read every output.
            if (row >= 2) {
                EXPECT_EQ(percent, QLatin1String("80.00")) << row << " " << k;
            }
        }
    }
}

// While an upload or download runs the pane is empty; afterwards it shows
// the last poll's values or nothing until the next poll: never the lists
// of one state and the meters of another.
TEST(StateTextsPane, ThePaneIsOnePollsValuesOrEmpty)
{
    const NoDownloadPreview noPreview;
    CNVXDlg::SetVerifyEnabled(false);
    Device device(Slow());
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    int halves = 0;
    QTimer check;
    check.setInterval(0);
    QObject::connect(&check, &QTimer::timeout, [&] { halves += HalfShown(*window) ? 1 : 0; });
    check.start();
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    ASSERT_TRUE(WaitFor([&] { return window->Button(MainIds::Download)->isEnabled(); }));
    ASSERT_TRUE(WaitForPolls(*window, 1));
    check.stop();
    CNVXDlg::SetVerifyEnabled(true);
    EXPECT_EQ(halves, 0);
    EXPECT_FALSE(HalfShown(*window));
}

// Record... onto a FIFO (even one a reader holds open, so that an open for
// writing would go through) is refused before anything opens it, with the
// reason; the polls and the trend go on.
TEST(StateTextsTrend, ARecordingOntoAFifoIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << errno;
    Device device('V');
    Boxes boxes;
    FileDialogs dialogs;
    dialogs.Choose(fifo);
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    const int polls = window->PollCount();
    window->m_trendPage.RecordButton()->click();
    EXPECT_FALSE(window->m_trendPage.IsRecording());
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    const QString reason = FormatMessageText(Msg("IDS_MSG_NOT_A_REGULAR_FILE"), {fifo, Msg("IDS_MSG_FILE_KIND_FIFO")});
    EXPECT_EQ(shown[0].text, FormatMessageText(Msg("IDS_MSG_TREND_CANNOT_WRITE"), {fifo, reason}));
    // Nothing was read from or written into it, and the window went on.
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_GE(window->PollCount(), polls + 2);
    EXPECT_EQ(window->State(), 2);
}

namespace
{
struct MeterCase
{
    char type;
    int language;
};

class TypeMeters : public ::testing::TestWithParam<MeterCase>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam().language); }
    void TearDown() override { LoadLanguageModule(0); }
};
} // namespace

// Types M and S give output 1's range (and type S the input's) only to an
// upload: before one, those meters show the level in percent of the range
// with a note that says so, and the error rows say they are not read.
TEST_P(TypeMeters, ShowWhatTheTypeReadsBeforeAnUpload)
{
    const MeterCase& c = GetParam();
    Device device(c.type);
    device.Sim().HoldInput(400000);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const CMeterPage& input = *window->m_meterPanel.Page(0);
    CMeterPage& output = *window->m_meterPanel.Page(1);
    EXPECT_TRUE(output.IsPercentScale());
    EXPECT_EQ(output.Meter().Note(), Text("IDS_METER_RANGE_AFTER_UPLOAD"));
    EXPECT_NEAR(output.LastValue(), 40.0, 0.5);
    EXPECT_EQ(input.IsPercentScale(), c.type == 'S');
    // The bar is filled to the level: the fill's colour lies on it.
    const QImage picture = output.Meter().grab().toImage();
    const QRect bar = output.Meter().BarRect();
    EXPECT_EQ(picture.pixelColor(bar.center().x(), bar.bottom() - 2), output.Meter().LevelColor());
    EXPECT_EQ(picture.pixelColor(bar.center().x(), bar.top() + 2), output.Meter().EmptyColor());
    window->ShowSteadyLinkState();
    const QString name = QStringLiteral("main-window-type-%1-meters-%2")
                             .arg(QChar::fromLatin1(c.type).toLower())
                             .arg(c.language == 1 ? QStringLiteral("ja") : QStringLiteral("en"));
    EXPECT_TRUE(window->grab().save(ShotPath(name)));
}

INSTANTIATE_TEST_SUITE_P(TypesAndLanguages, TypeMeters,
                         ::testing::Values(MeterCase{'M', 0}, MeterCase{'M', 1}, MeterCase{'S', 0}, MeterCase{'S', 1}),
                         [](const ::testing::TestParamInfo<MeterCase>& info) {
                             return std::string(1, info.param.type) + (info.param.language == 1 ? "_ja" : "_en");
                         });

INSTANTIATE_TEST_SUITE_P(Languages, StateTexts, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
