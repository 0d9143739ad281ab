// A download in the window's steps on one operation thread: the device read
// as found (command 5), then the write (command 4), then the read-back
// (command 3); and what those steps cost on the wire.
#include "device/DeviceInterfaceThread.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "support/NotificationCounter.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace
{
using namespace std::chrono_literals;

struct Worker
{
    CNotificationCounter notifications;
    CDeviceInterfaceThread thread;
    // Jobs posted so far, which is also the total of notifications to wait for; a job posted past
    // Run would put the two out of step.
    int posted = 0;
    explicit Worker(CCommInterface* comm) : thread(comm)
    {
        thread.AddObserver(&notifications);
        thread.start();
    }
    // Posts a job and waits for its result.
    DEVICERESULT Run(DEVICEJOB job)
    {
        thread.Post(std::move(job));
        EXPECT_TRUE(notifications.WaitFor(++posted));
        std::optional<DEVICERESULT> result = thread.TakeResult();
        EXPECT_TRUE(result);
        return result ? std::move(*result) : DEVICERESULT{};
    }
};

// A job over every section of a type V device.
DEVICEJOB Job(EDeviceCommand command, std::shared_ptr<const CParBase> set = nullptr,
              std::unique_ptr<CAsFoundBackup> backup = nullptr, bool saveBackup = true)
{
    DEVICEJOB job;
    job.eCommand = command;
    job.nSelection = 0x0F00;
    job.pSet = std::move(set);
    job.pBackup = std::move(backup);
    job.bSaveBackup = saveBackup;
    return job;
}

std::unique_ptr<CParBase> EditedFile()
{
    // A default type V set with two items changed, so that a comparison with the device has
    // something to find.
    auto set = std::make_unique<CParTypeV>();
    set->SetItemString(58, QStringLiteral("21"), true);
    set->SetItemString(30009, QStringLiteral("45"), true);
    return set;
}

// Commands and wire seconds of one way of downloading.
struct WireCost
{
    size_t commands = 0;
    double seconds = 0;
};

// Runs the steps on a simulator and worker of their own, so that no measurement profits from what
// an earlier one read or wrote.
WireCost Measure(const std::function<void(Worker&, CSimLink&)>& steps)
{
    CSimLink link('V');
    Worker worker(&link.Comm());
    // Leaves out whatever was sent before the steps began.
    link.TakeCommands();
    const double before = link.Sim().WireSeconds();
    steps(worker, link);
    // Counts the commands still in the record, so steps that call TakeCommands themselves must
    // have their share added back by the caller; the seconds cover the whole run either way.
    return {link.TakeCommands().size(), link.Sim().WireSeconds() - before};
}
} // namespace

TEST(DownloadSteps, ReadAsFoundWritesNothingAndKeepsWhatItRead)
{
    QTemporaryDir backups;
    for (const bool save : {true, false}) {
        CSimLink link('V');
        link.Sim().SetValue(1, 71, "5");
        Worker worker(&link.Comm());
        const std::shared_ptr<const CParBase> file = EditedFile();
        const DEVICERESULT read =
            worker.Run(Job(EDeviceCommand::ReadAsFound, file, std::make_unique<CAsFoundBackup>(backups.filePath(QString::number(save))), save));
        ASSERT_FALSE(read.bFailed) << read.FailureText().toStdString();
        EXPECT_TRUE(link.Sim().ModeHistory().empty());
        ASSERT_NE(read.pBackup, nullptr);
        const CAsFoundBackup& found = *read.pBackup;
        ASSERT_NE(found.m_pFoundSet, nullptr);
        EXPECT_EQ(found.m_pFoundSet->GetItemString(58), QStringLiteral("5"));
        EXPECT_FALSE(found.m_strIdentity.isEmpty());
        // A backup file only when asked for.
        EXPECT_EQ(found.m_strLastPath.isEmpty(), !save);
        EXPECT_EQ(QDir(backups.filePath(QString::number(save))).exists(), save);
        // What a preview lists: the rows an upload and compare would.
        const COMPARERESULT preview = CompareParameterSets(*found.m_pFoundSet, *file, 0x0F00);
        const DEVICERESULT upload = worker.Run(Job(EDeviceCommand::ReadParameters));
        ASSERT_FALSE(upload.bFailed);
        ASSERT_NE(upload.pSet, nullptr);
        const COMPARERESULT compare = CompareParameterSets(*upload.pSet, *file, 0x0F00);
        EXPECT_EQ(preview.nDiffering, compare.nDiffering);
        for (size_t i = 0; i < preview.vecRows.size() && i < compare.vecRows.size(); ++i)
            EXPECT_EQ(preview.vecRows[i].bDiffers, compare.vecRows[i].bDiffers) << preview.vecRows[i].nItem;
    }
}

TEST(DownloadSteps, AFailedReadLeavesNothingToPreview)
{
    // The device falls silent in the middle of the reading.
    CSimOptions options;
    options.m_chType = 'V';
    options.m_nNoAnswerAfter = 100;
    CSimLink link(options);
    Worker worker(&link.Comm());
    const DEVICERESULT read = worker.Run(Job(
        EDeviceCommand::ReadAsFound, EditedFile(), std::make_unique<CAsFoundBackup>(QDir::tempPath() + QStringLiteral("/orv-unused")), false));
    EXPECT_TRUE(read.bFailed);
    EXPECT_EQ(read.FailureText(), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    ASSERT_NE(read.pBackup, nullptr);
    EXPECT_EQ(read.pBackup->m_pFoundSet, nullptr);
    EXPECT_TRUE(link.Sim().ModeHistory().empty());
}

// The preview adds no command: read as found then write sends exactly what
// an upload followed by a download sends, and what the single backed-up
// download sends. The read-back costs one upload.
TEST(DownloadSteps, ThePreviewCostsNoCommandBeyondTheAsFoundRead)
{
    QTemporaryDir backups;
    const WireCost previewed = Measure([&](Worker& worker, CSimLink&) {
        const std::shared_ptr<const CParBase> file = EditedFile();
        ASSERT_FALSE(
            worker.Run(Job(EDeviceCommand::ReadAsFound, file, std::make_unique<CAsFoundBackup>(backups.filePath(QStringLiteral("a"))))).bFailed);
        ASSERT_FALSE(worker.Run(Job(EDeviceCommand::WriteParameters, file)).bFailed);
    });
    const WireCost backedUp = Measure([&](Worker& worker, CSimLink&) {
        ASSERT_FALSE(
            worker.Run(Job(EDeviceCommand::WriteParameters, EditedFile(), std::make_unique<CAsFoundBackup>(backups.filePath(QStringLiteral("b")))))
                .bFailed);
    });
    WireCost upload;
    const WireCost uploadThenDownload = Measure([&](Worker& worker, CSimLink& link) {
        const double start = link.Sim().WireSeconds();
        ASSERT_FALSE(worker.Run(Job(EDeviceCommand::ReadParameters)).bFailed);
        upload = {link.TakeCommands().size(), link.Sim().WireSeconds() - start};
        ASSERT_FALSE(worker.Run(Job(EDeviceCommand::WriteParameters, EditedFile())).bFailed);
    });
    const size_t uploadAndDownload = uploadThenDownload.commands + upload.commands;
    EXPECT_EQ(previewed.commands, uploadAndDownload);
    EXPECT_EQ(previewed.commands, backedUp.commands);
    EXPECT_GT(upload.commands, 0u);
    std::cout << "type V download with preview and backup: " << previewed.commands << " commands, " << previewed.seconds
              << " s on the wire; upload + download: " << uploadAndDownload
              << " commands; the verify's read-back (one upload): " << upload.commands << " commands, "
              << upload.seconds << " s on the wire at 38400 bit/s\n";
}
