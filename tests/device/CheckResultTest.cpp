// Check results as files: what is written reads back the same, kept
// results never replace each other, and a file that is no result is told.
#include "device/CheckResult.h"

#include "platform/KeyedException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Builds a result with one run of two points, the first read and passed, the second failed without
// an answer, so both branches of a point go through the file. The model, identity and run time
// also make up the expected names in KeptResultsNeverReplaceEachOther, so changing them here
// breaks that test.
CCheckResult Sample()
{
    CCheckResult result;
    result.m_dTolerance = 0.1;
    result.m_nType = 3;
    result.m_strModel = QStringLiteral("ZN4KM-1");
    result.m_strIdentity = QStringLiteral("ZN4KM-1 Ver1.05");
    result.m_strPort = QStringLiteral("/dev/ttyUSB1");
    result.m_strTag = QStringLiteral("PT-7");
    result.m_strTechnician = QStringLiteral("技術者");
    result.m_vecReferences = {{QStringLiteral("Calibrator"), QStringLiteral("42"), QStringLiteral("2027-03")}};
    CHECKRUN run;
    run.dtTime = QDateTime(QDate(2027, 1, 4), QTime(10, 0, 0));
    run.scaling.m_dInputLow = 0;
    run.scaling.m_dInputHigh = 100;
    run.scaling.m_strInputUnit = QStringLiteral("%");
    run.scaling.m_vecOutputs.push_back({1, 4, 20, QStringLiteral("mA"), 3, {true, {0, 100}, {10, 90}}});
    CHECKPOINT read;
    read.dPercent = 50;
    read.dNominal = 50;
    read.dApplied = 50.2;
    read.bAppliedEntered = true;
    read.bRead = true;
    read.dReading = 50.1;
    read.dSpread = 0.02;
    read.dInputError = -0.1;
    // The figures agree with each other: 12.04 measured against 12.032 expected is 0.008 off,
    // which is 0.05 percent of the 16 mA between 4 and 20, and so within the tolerance of 0.1.
    CHECKOUTPUT o;
    o.nChannel = 1;
    o.dExpected = 12.032;
    o.bMeasured = true;
    o.dMeasured = 12.04;
    o.dError = 0.05;
    o.bPass = true;
    read.vecOutputs = {o};
    read.bPass = true;
    CHECKPOINT failed;
    failed.dPercent = 100;
    failed.strFailure = QStringLiteral("no answer");
    // Only the first two members are given. The others keep their defaults, which is why the
    // read-back test expects bMeasured to be false here.
    failed.vecOutputs = {CHECKOUTPUT{1, 20}};
    run.vecPoints = {read, failed};
    result.m_vecRuns = {run};
    return result;
}
} // namespace

TEST(CheckResult, WhatIsWrittenReadsBackTheSame)
{
    const CCheckResult written = Sample();
    QString reason;
    const CCheckResult read = CCheckResult::FromJson(written.ToJson(), &reason);
    // Reading reports trouble through reason, so it must stay empty. Stopping here keeps a failed
    // read from being indexed further down.
    ASSERT_TRUE(reason.isEmpty()) << reason.toStdString();
    // The same file again, byte for byte: nothing was lost on the way.
    EXPECT_EQ(read.ToJson(), written.ToJson());
    // Equal bytes alone would not show a field that writing and reading both leave out, so some
    // members are compared directly as well.
    EXPECT_EQ(read.m_strTechnician, written.m_strTechnician);
    ASSERT_EQ(read.m_vecRuns.size(), 1u);
    const CHECKRUN& run = read.m_vecRuns[0];
    EXPECT_EQ(run.dtTime, written.m_vecRuns[0].dtTime);
    ASSERT_EQ(run.vecPoints.size(), 2u);
    EXPECT_TRUE(run.vecPoints[0].bRead);
    EXPECT_FALSE(run.vecPoints[0].vecOutputs[0].bFromDevice);
    EXPECT_FALSE(run.vecPoints[1].bRead);
    EXPECT_FALSE(run.vecPoints[1].vecOutputs[0].bMeasured);
    EXPECT_EQ(run.vecPoints[1].strFailure, QStringLiteral("no answer"));
    // The table takes 0 to 10 and 100 to 90, so 50 lies halfway and gives 10 + 80 * 0.5 = 50.
    EXPECT_EQ(run.scaling.m_vecOutputs[0].table.Map(50), 50.0);
    // One point passed and the other got no answer, which is enough for the whole result not to
    // pass.
    EXPECT_FALSE(read.Passed());
}

TEST(CheckResult, KeptResultsNeverReplaceEachOther)
{
    QTemporaryDir root;
    const CCheckResult result = Sample();
    const QString first = result.Keep(root.path());
    // The same result kept twice asks for the same name, which forces the clash this test is
    // about.
    const QString second = result.Keep(root.path());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), root.filePath(QStringLiteral("ZN4KM-1")));
    // The name joins the model, the identity with its space turned into an underscore, and the
    // time of the run. The second file gets "-2" before the extension.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("ZN4KM-1_ZN4KM-1_Ver1.05_20270104-100000.json"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("ZN4KM-1_ZN4KM-1_Ver1.05_20270104-100000-2.json"));
    for (const QString& path : {first, second})
        EXPECT_EQ(CCheckResult::Load(path).ToJson(), result.ToJson());
}

TEST(CheckResult, FilesThatAreNoResultAreTold)
{
    QTemporaryDir dir;
    // Each row is a file that opens but must be refused: broken JSON, a foreign format, a newer
    // version, and a known version with an empty list of runs.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* key;
    } cases[] = {
        {"broken.json", "{ not json", "IDS_MSG_CHECK_RESULT_NOT_A_RESULT"},
        {"other.json", R"({"format":"something","version":1})", "IDS_MSG_CHECK_RESULT_NOT_A_RESULT"},
        {"newer.json", R"({"format":"orvanto-check","version":2,"runs":[]})", "IDS_MSG_CHECK_RESULT_NOT_A_RESULT"},
        {"empty.json", R"({"format":"orvanto-check","version":1,"device":{"type":0},"runs":[]})",
         "IDS_MSG_CHECK_RESULT_NOT_A_RESULT"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out what is still buffered, so Load sees the whole file.
        file.close();
        try {
            CCheckResult::Load(path);
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << c.name << " was read";
        } catch (const CKeyedException& e) {
            EXPECT_EQ(e.Key(), QString::fromLatin1(c.key)) << c.name;
            // The text must name the file, so the user can tell which one was refused.
            EXPECT_TRUE(e.GetErrorText().contains(path)) << e.GetErrorText().toStdString();
        }
    }
    // A file that cannot be opened has its own key, distinct from one that opens but holds no
    // result.
    try {
        CCheckResult::Load(dir.filePath(QStringLiteral("missing.json")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const CKeyedException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("IDS_MSG_CHECK_RESULT_UNREADABLE"));
    }
}
