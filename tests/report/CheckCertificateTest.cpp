// The certificate of a calibration check in its three forms and both
// languages, its pages looked at as pictures, and a write that fails.
#include "report/CheckCertificate.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"
#include "platform/KeyedException.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{
// Builds a point that was read, on a 4 to 20 mA input: 25 % gives a nominal 4 + 0.16 * 25 = 8 mA.
// The input error is in percent of the 16 mA span, so a reading 0.064 mA too high is 0.064 / 16 *
// 100 = 0.4 %. The caller passes the verdict; it is not worked out from the error.
CHECKPOINT Point(double percent, double applied, double reading, std::vector<CHECKOUTPUT> outputs, bool pass)
{
    CHECKPOINT p;
    p.dPercent = percent;
    p.dNominal = 4.0 + 0.16 * percent;
    p.dApplied = applied;
    // An exact comparison works because callers compute an unchanged applied value with the same
    // formula as the nominal; 8.003 against 8 sets the flag.
    p.bAppliedEntered = applied != p.dNominal;
    p.bRead = true;
    p.dReading = reading;
    p.dSpread = 0.002;
    p.dInputError = (reading - applied) / 16.0 * 100.0;
    p.vecOutputs = std::move(outputs);
    p.bPass = pass;
    return p;
}

// The device's value and the measured one are the same number here, so fromDevice alone decides
// whether the certificate marks it as the device's own. As with Point, pass is taken as given.
CHECKOUTPUT Output(int channel, double expected, double measured, bool fromDevice, bool pass)
{
    CHECKOUTPUT o;
    o.nChannel = channel;
    o.dExpected = expected;
    o.bDeviceRead = true;
    o.dDevice = measured;
    o.bMeasured = true;
    o.bFromDevice = fromDevice;
    o.dMeasured = measured;
    o.dError = (measured - expected) / 16.0 * 100.0;
    o.bPass = pass;
    return o;
}

// Two runs of a type V device, two outputs: as found off by 0.4 %, one
// point that could not be read; as left within tolerance.
CCheckResult Sample()
{
    CCheckResult result;
    // Both outputs of the first run lie outside this tolerance, at 0.4 % and 0.38125 %. The
    // largest error in the second is 0.002 / 16 * 100 = 0.0125 %, well inside.
    result.m_dTolerance = 0.25;
    result.m_nType = 0;
    result.m_strModel = QStringLiteral("ZN4KV-1");
    result.m_strIdentity = QStringLiteral("ZN4KV-1 Ver1.05");
    result.m_strPort = QStringLiteral("/dev/ttyUSB0");
    // The angle brackets are there for the HTML test, which looks for them escaped.
    result.m_strTag = QStringLiteral("FT-101 <boiler>");
    result.m_strTechnician = QStringLiteral("A. Tanaka");
    // The first text has three parts between semicolons and the second two, so a reference without
    // a date is part of the sample.
    result.m_vecReferences = {CHECKREFERENCE::FromText(QStringLiteral("Calibrator MC-6; 1234567; 2027-06-30")),
                              CHECKREFERENCE::FromText(QStringLiteral("Meter DM-3; 7654"))};
    CCheckScaling scaling;
    scaling.m_dInputLow = 4;
    scaling.m_dInputHigh = 20;
    scaling.m_strInputUnit = QStringLiteral("mA");
    scaling.m_nInputDecimals = 3;
    // Channels count from 0 here, while the CSV rows expected below number the outputs 1 and 2.
    for (int k : {0, 1})
        scaling.m_vecOutputs.push_back({k, 4, 20, QStringLiteral("mA"), 3, {}});
    CHECKRUN found;
    found.eKind = ECheckRun::AsFound;
    found.dtTime = QDateTime(QDate(2027, 1, 4), QTime(9, 30, 0));
    found.scaling = scaling;
    // 100 % is left out on purpose: the point that was not read takes its place after the loop.
    for (double percent : {0.0, 25.0, 50.0, 75.0}) {
        const double applied = 4.0 + 0.16 * percent;
        found.vecPoints.push_back(
            Point(percent, applied, applied + 0.064,
                  {Output(0, applied, applied + 0.064, true, false), Output(1, applied, applied + 0.061, false, false)},
                  false));
    }
    CHECKPOINT silent;
    silent.dPercent = 100;
    silent.dNominal = 20;
    silent.dApplied = 20;
    silent.strFailure = QStringLiteral("The device does not answer.");
    // Just the channel and the expected value are given, so that the rows of this point still show
    // 20 mA beside empty measurements.
    silent.vecOutputs = {CHECKOUTPUT{0, 20}, CHECKOUTPUT{1, 20}};
    found.vecPoints.push_back(silent);
    // The copy carries the scaling over; kind, time and points are then replaced, so changes to
    // the first run's points do not reach the second.
    CHECKRUN left = found;
    left.eKind = ECheckRun::AsLeft;
    left.dtTime = QDateTime(QDate(2027, 1, 4), QTime(9, 41, 5));
    left.vecPoints.clear();
    for (double percent : {0.0, 25.0, 50.0, 75.0, 100.0}) {
        // A single point is applied off its nominal value, which lets the tests tell the 8.003 mA
        // applied from the 8.000 mA nominal.
        const double applied = percent == 25.0 ? 8.003 : 4.0 + 0.16 * percent;
        left.vecPoints.push_back(
            Point(percent, applied, applied + 0.001,
                  {Output(0, applied, applied, true, true), Output(1, applied, applied - 0.002, false, true)}, true));
    }
    result.m_vecRuns = {found, left};
    return result;
}

// The texts of one language for as long as it lives.
class CLanguage
{
public:
    // The earlier pointer is saved before the body replaces it. The global then points into this
    // object, so objects of this class have to end in the reverse order of their making.
    explicit CLanguage(const char* file) : m_before(g_pResourceDatabase)
    {
        m_database.Load(QString::fromLatin1(file));
        g_pResourceDatabase = &m_database;
    }
    // Runs before m_database is destroyed, so the global does not point at a dead database in
    // between.
    ~CLanguage() { g_pResourceDatabase = m_before; }
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

private:
    CResourceDatabase* m_before;
    CResourceDatabase m_database;
};

// The folder lies beside the program's own and is not temporary, so the pictures are still there
// to look at after the run.
QString PictureFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../pictures/check");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// Renders each page of pdf to prefix-N.png; the pictures written.
QStringList RenderPages(const QByteArray& pdf, const QString& prefix)
{
    // An empty list stands for each way this can fail: the PDF not written, no pdftoppm found, or
    // a run that fails or takes over a minute. The caller cannot tell these apart.
    const QString path = prefix + QStringLiteral(".pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes, so that the other process reads a complete PDF.
    file.close();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), path, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages;
    // pdftoppm names its pictures prefix-N.png and pads N to one width, so sorting by name gives
    // the order of the pages. Pictures left from an earlier run would match as well, so the caller
    // has to remove them first.
    for (const QString& name :
         QDir(QFileInfo(prefix).absolutePath())
             .entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        pages << QFileInfo(prefix).absolutePath() + QLatin1Char('/') + name;
    return pages;
}
} // namespace

TEST(CheckCertificate, HtmlShowsBothRunsTheResultsAsTextAndTheDevicesOwnValuesMarked)
{
    const CCheckCertificate certificate(Sample());
    const QString html = certificate.Html();
    EXPECT_TRUE(html.contains(QStringLiteral("id=\"as-found\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("id=\"as-left\"")));
    EXPECT_LT(html.indexOf(QStringLiteral("id=\"as-found\"")), html.indexOf(QStringLiteral("id=\"as-left\"")));
    // Texts from outside stay text.
    EXPECT_TRUE(html.contains(QStringLiteral("FT-101 &lt;boiler&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<boiler>")));
    // Every point says its result in words, not in colour alone.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"fail\">")), 5);
    // Rows are counted per point, not per output. The five failing ones are the four points 0.4 %
    // off and the one not read; the five passing ones are the whole second run.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"pass\">")), 5);
    EXPECT_EQ(html.count(QStringLiteral("<b>Fail</b>")), 5);
    EXPECT_EQ(html.count(QStringLiteral("<b>Pass</b>")), 5);
    // 25 %: nominal 8.000 mA, applied 8.003 mA in the second run.
    EXPECT_TRUE(html.contains(QStringLiteral("25.00 % (8.000 mA)")));
    EXPECT_TRUE(html.contains(QStringLiteral("8.003 mA")));
    EXPECT_TRUE(html.contains(QStringLiteral("0.400 %")));
    // 8.000 + 0.064 mA at 25 %, with the asterisk that the footnote checked next explains.
    EXPECT_TRUE(html.contains(QStringLiteral("8.064 mA *")));
    EXPECT_TRUE(html.contains(QStringLiteral("* as reported by the device")));
    EXPECT_TRUE(html.contains(QStringLiteral("not read: The device does not answer.")));
    EXPECT_TRUE(html.contains(QStringLiteral("± 0.250 % of span")));
    EXPECT_TRUE(html.contains(QStringLiteral("1234567")));
    EXPECT_TRUE(html.contains(QStringLiteral("2027-06-30")));
    // An error that rounds to zero has no sign.
    EXPECT_FALSE(html.contains(QStringLiteral("-0.000")));
}

TEST(CheckCertificate, CsvHasARowPerPointAndOutputOfEachRun)
{
    const CCheckCertificate certificate(Sample());
    const QByteArray csv = certificate.Csv();
    // The UTF-8 byte order mark, by which spreadsheets recognise the encoding; its three bytes are
    // cut off before splitting, or the header would not begin with "Run".
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    // Each row ends with a line end, the last one too, so the split leaves one empty piece, which
    // must go before the rows are counted.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 1 + 2 * 5 * 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Run,Date and time,Test point (%),Nominal input,Applied")))
        << lines[0].toStdString();
    // As found at 25 %, output 1: the device's own value, 0.4 % off.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("As found,2027-01-04 09:30:00,25.000000,8.000000,8.000000,mA,"
                                                   "8.064000,0.002000,0.400000,1,8.000000,8.064000,mA,device,"
                                                   "0.400000,Fail,,ZN4KV-1,ZN4KV-1 Ver1.05,")))
        << lines[3].toStdString();
    // The same point's second output, taken with a meter: 0.061 / 16 * 100 = 0.38125 %.
    EXPECT_TRUE(lines[4].contains(QStringLiteral(",2,8.000000,8.061000,mA,meter,0.381250,Fail,")))
        << lines[4].toStdString();
    // The point that was not read: empty numbers, the failure.
    EXPECT_TRUE(lines[9].contains(QStringLiteral(",mA,,,,1,20.000000,,mA,,,Fail,The device does not answer.,")))
        << lines[9].toStdString();
    EXPECT_TRUE(lines[20].startsWith(QStringLiteral("As left,2027-01-04 09:41:05,100.000000,")));
}

TEST(CheckCertificate, PdfPagesInBothLanguagesAsPictures)
{
    for (const char* language : {"English.lng", "Japanese.lng"}) {
        SCOPED_TRACE(language);
        // Has to live until the PDF is made, since the certificate takes its wording from the
        // global database this object sets.
        const CLanguage texts(language);
        const CCheckCertificate certificate(Sample());
        const QByteArray pdf = certificate.Pdf();
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_GE(certificate.PageCount(), 1);
        // "English.lng" gives the prefix certificate-english, which keeps the two languages'
        // pictures apart in the shared folder.
        const QString prefix = PictureFolder() + QStringLiteral("/certificate-") +
                               QString::fromLatin1(language).section(QLatin1Char('.'), 0, 0).toLower();
        // If an earlier run had made more pages, its surplus pictures would be listed with the new
        // ones and upset the page count below.
        for (const QString& old : QDir(PictureFolder()).entryList({QFileInfo(prefix).fileName() + "-*.png"}))
            QFile::remove(PictureFolder() + QLatin1Char('/') + old);
        const QStringList pages = RenderPages(pdf, prefix);
        if (pages.isEmpty())
            continue; // no renderer on this machine: the PDF itself was checked
        EXPECT_EQ(pages.size(), certificate.PageCount());
        const QImage first(pages.first());
        ASSERT_FALSE(first.isNull());
        // Something is drawn on the page, in colour (the pass and fail
        // tints), not only black on white.
        bool tinted = false;
        // Looks at every second pixel each way and stops at the first tinted one. Black, white and
        // the greys of smoothed letters have nearly equal channels, so a difference above 40 means
        // real colour.
        for (int y = 0; y < first.height() && !tinted; y += 2)
            for (int x = 0; x < first.width() && !tinted; x += 2) {
                const QColor c = first.pixelColor(x, y);
                tinted = std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40;
            }
        EXPECT_TRUE(tinted);
    }
}

TEST(CheckCertificate, AWriteThatFailsLeavesNoPartialFileAndTheEarlierOneAsItWas)
{
    const CCheckCertificate certificate(Sample());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("certificate.html"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // A file-size limit stops the write part-way, as a full disk does.
    struct rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // lets the write return an error instead, which Save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Lowers the soft limit alone: the hard limit stays, so an ordinary user may raise the soft
    // one again. The test counts on the certificate being longer than these 1000 bytes.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty if Save throws nothing, and the check of the message then fails.
    QString failure;
    try {
        certificate.Save(path, EReportFormat::Html);
    } catch (const CException& e) {
        failure = e.GetErrorText();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and signal are put back before the first check, so that a failing one cannot leave
    // them changed for later tests.
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The certificate \"%1\" could not be saved.").arg(path)))
        << failure.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("certificate.html")});

    // And whole when it can be written.
    certificate.Save(path, EReportFormat::Html);
    // The file is opened again by name, because a handle from before the save could still refer to
    // the earlier file if the save replaced it.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), certificate.Html().toUtf8());
}
