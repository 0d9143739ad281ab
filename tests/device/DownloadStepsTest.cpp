// A download in the window's steps on one operation thread: the device read
// as found (command 5), then the write (command 4), then the read-back
// (command 3); and what those steps cost on the wire.
#include "device/DeviceInterfaceThread.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>

namespace
{
using namespace std::chrono_literals;

class Notifications : public CObserver
{
public:
    void Update(CObservable*) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nCount;
        m_cv.notify_all();
    }
    bool WaitFor(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, 60s, [&] { return m_nCount >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nCount = 0;
};

struct Worker
{
    Notifications notifications;
    CDeviceInterfaceThread thread;
    int posted = 0;
    explicit Worker(CCommInterface* comm) : thread(comm)
    {
        thread.AddObserver(&notifications);
        thread.start();
    }
    // Posts a command and waits for its notification; false on a failure.
    bool Run(int command)
    {
        thread.PostCommand(command);
        EXPECT_TRUE(notifications.WaitFor(++posted));
        return thread.m_pException == nullptr;
    }
};

std::unique_ptr<CParBase> EditedFile()
{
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

WireCost Measure(const std::function<void(Worker&, CSimLink&)>& steps)
{
    CSimLink link('V');
    Worker worker(&link.Comm());
    link.TakeCommands();
    const double before = link.Sim().WireSeconds();
    steps(worker, link);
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
        worker.thread.m_pDownloadSet = EditedFile();
        worker.thread.m_nSelection = 0x0F00;
        worker.thread.m_pBackup = std::make_unique<CAsFoundBackup>(backups.filePath(QString::number(save)));
        worker.thread.m_bSaveBackup = save;
        ASSERT_TRUE(worker.Run(5)) << worker.thread.m_pException->GetErrorText().toStdString();
        EXPECT_TRUE(link.Sim().ModeHistory().empty());
        const CAsFoundBackup& found = *worker.thread.m_pBackup;
        ASSERT_NE(found.m_pFoundSet, nullptr);
        EXPECT_EQ(found.m_pFoundSet->GetItemString(58), QStringLiteral("5"));
        EXPECT_FALSE(found.m_strIdentity.isEmpty());
        // A backup file only when asked for.
        EXPECT_EQ(found.m_strLastPath.isEmpty(), !save);
        EXPECT_EQ(QDir(backups.filePath(QString::number(save))).exists(), save);
        // What a preview lists: the rows an upload and compare would.
        const COMPARERESULT preview = CompareParameterSets(*found.m_pFoundSet, *worker.thread.m_pDownloadSet, 0x0F00);
        worker.thread.m_nSelection = 0x0F00;
        ASSERT_TRUE(worker.Run(3));
        const COMPARERESULT compare =
            CompareParameterSets(*worker.thread.m_device.m_pParSet, *worker.thread.m_pDownloadSet, 0x0F00);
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
    worker.thread.m_pDownloadSet = EditedFile();
    worker.thread.m_pBackup = std::make_unique<CAsFoundBackup>(QDir::tempPath() + QStringLiteral("/orv-unused"));
    worker.thread.m_bSaveBackup = false;
    EXPECT_FALSE(worker.Run(5));
    EXPECT_EQ(worker.thread.m_pException->GetErrorText(), TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING"));
    EXPECT_EQ(worker.thread.m_pBackup->m_pFoundSet, nullptr);
    EXPECT_TRUE(link.Sim().ModeHistory().empty());
}

// The preview adds no command: read as found then write sends exactly what
// an upload followed by a download sends, and what the single backed-up
// download sends. The read-back costs one upload.
TEST(DownloadSteps, ThePreviewCostsNoCommandBeyondTheAsFoundRead)
{
    QTemporaryDir backups;
    const WireCost previewed = Measure([&](Worker& worker, CSimLink&) {
        worker.thread.m_pDownloadSet = EditedFile();
        worker.thread.m_nSelection = 0x0F00;
        worker.thread.m_pBackup = std::make_unique<CAsFoundBackup>(backups.filePath(QStringLiteral("a")));
        ASSERT_TRUE(worker.Run(5));
        worker.thread.m_pBackup.reset();
        ASSERT_TRUE(worker.Run(4));
    });
    const WireCost backedUp = Measure([&](Worker& worker, CSimLink&) {
        worker.thread.m_pDownloadSet = EditedFile();
        worker.thread.m_nSelection = 0x0F00;
        worker.thread.m_pBackup = std::make_unique<CAsFoundBackup>(backups.filePath(QStringLiteral("b")));
        ASSERT_TRUE(worker.Run(4));
    });
    WireCost upload;
    const WireCost uploadThenDownload = Measure([&](Worker& worker, CSimLink& link) {
        worker.thread.m_nSelection = 0x0F00;
        const double start = link.Sim().WireSeconds();
        ASSERT_TRUE(worker.Run(3));
        upload = {link.TakeCommands().size(), link.Sim().WireSeconds() - start};
        worker.thread.m_pDownloadSet = EditedFile();
        ASSERT_TRUE(worker.Run(4));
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
