// The one download procedure of the device layer, on a real pseudo-terminal
// against the simulated transmitter: what each case reads, writes and
// hands back, without a window or the tool around it.
#include "device/DownloadProcedure.h"
#include "device/DeviceType.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "platform/MessageFormat.h"
#include "support/SimLink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace
{
// Run and CompareParameterSets both get this selection, so the check afterwards covers exactly the
// channels the download was asked to write.
constexpr int kAllChannels = 0x0F00;

using TestSupport::FirstModeWrite;

// A type V file that differs from a fresh device in two settings.
std::unique_ptr<CParBase> EditedFile()
{
    auto set = CreateParameterSet(0);
    // These two edits are the whole difference from a fresh device. The tests below expect
    // nDiffering to be 2 and read item 58 back as "7", so a further edit here means changing those
    // expectations too.
    set->SetItemString(58, QStringLiteral("7"), true);
    set->SetItemString(30009, QStringLiteral("45"), true);
    return set;
}

// What the hooks saw of one run.
struct Seen
{
    std::vector<EDownloadStep> steps; // each step as it began
    // Holds only real percentages: a progress call with a negative percent marks the step in steps
    // but adds nothing here.
    std::map<EDownloadStep, std::vector<int>> percents;
    int previews = 0;
    // Starts at -1 so that a preview that was never asked differs from one that was shown zero
    // changes.
    int changesShown = -1;
    QString backupShown;
    bool foundShown = false;
};

// One row of the table below. Rows are filled by position, so a new member in the middle shifts
// every row; failAfter stands last with a default so that most rows can leave it out.
struct Case
{
    const char* name;
    char type = 'V';
    // Prepares the device; gives the file to download.
    std::function<std::unique_ptr<CParBase>(CSimLink&)> prepare;
    DOWNLOADOPTIONS options;
    // Returned by the preview hook; false has to end the run as Declined.
    bool previewSays = true;
    EDownloadEnd end;
    EDownloadFailure failure = EDownloadFailure::None;
    EDownloadRefusal refusal = EDownloadRefusal::None;
    bool previewed;     // the preview was asked
    bool written;       // the device holds the file afterwards through this download
    int failAfter = -1; // the device falls silent after this many commands
};

// The preview is on in every combination, so whether the hook is asked depends only on how far the
// procedure gets.
DOWNLOADOPTIONS Options(bool backup, bool verify)
{
    DOWNLOADOPTIONS options;
    options.bBackup = backup;
    options.bPreview = true;
    options.bVerify = verify;
    return options;
}

// Every setting's text, in walk order.
std::vector<QString> SettingsOf(const CParBase& set)
{
    // Two results can be compared element by element because both sets are walked the same way; a
    // difference in any visited setting makes the vectors unequal.
    std::vector<QString> strings;
    set.WalkRows([&](int item) { strings.push_back(set.GetItemString(item)); });
    return strings;
}

// Has the signature of Case::prepare but leaves the link alone, so the device keeps its starting
// settings and no command is spent before the download.
std::unique_ptr<CParBase> Fresh(CSimLink&)
{
    return EditedFile();
}
} // namespace

// Runs every row against its own simulated device and backup directory. The rows that write
// nothing leave the loop body early; the checks after that point hold only for completed
// downloads.
TEST(DownloadProcedure, EachCaseReadsWritesAndTellsWhatItShould)
{
    const Case cases[] = {
        {"preview -> cancel", 'V', Fresh, Options(true, false), false, EDownloadEnd::Declined, EDownloadFailure::None,
         EDownloadRefusal::None, true, false},
        {"already holds", 'V',
         [](CSimLink& link) {
             // The file is what the device itself holds, so the comparison finds 0 differences and
             // the procedure must stop before asking for a preview.
             std::unique_ptr<CParBase> held = link.ReadSettings();
             held->m_bDeviceSide = false;
             return held;
         },
         Options(true, true), true, EDownloadEnd::AlreadyHeld, EDownloadFailure::None, EDownloadRefusal::None, false,
         false},
        {"write", 'V', Fresh, Options(true, false), true, EDownloadEnd::Written, EDownloadFailure::None,
         EDownloadRefusal::None, true, true},
        {"write and verify", 'V', Fresh, Options(true, true), true, EDownloadEnd::Written, EDownloadFailure::None,
         EDownloadRefusal::None, true, true},
        {"no backup still previews", 'V', Fresh, Options(false, true), true, EDownloadEnd::Written,
         EDownloadFailure::None, EDownloadRefusal::None, true, true},
        {"refused: settings locked", 'V',
         [](CSimLink& link) {
             link.Sim().SetLocked(true);
             return EditedFile();
         },
         Options(true, true), true, EDownloadEnd::Refused, EDownloadFailure::None, EDownloadRefusal::Locked, false,
         false},
        {"refused: outputs fixed", 'M',
         [](CSimLink& link) {
             // The loop test holds the outputs.
             std::scoped_lock lock(link.Comm().m_mutex);
             // The group is selected before the item is written, and both happen under the link's
             // mutex. The lock ends with this lambda, before Run uses the link.
             link.Comm().SelectGroup(0);
             link.Comm().WriteItem(0, QStringLiteral("2"));
             // Set 3 suits the 'M' device, so the run gets past the model check and reaches the
             // refusal. The next row gives the same kind of set to a 'V' device and expects
             // WrongModel.
             auto set = CreateParameterSet(3);
             set->SetItemString(58, QStringLiteral("7"), true);
             return set;
         },
         Options(true, true), true, EDownloadEnd::Refused, EDownloadFailure::None, EDownloadRefusal::OutputsFixed,
         false, false},
        {"another model", 'V', [](CSimLink&) { return CreateParameterSet(3); }, Options(true, true), true,
         EDownloadEnd::Failed, EDownloadFailure::WrongModel, EDownloadRefusal::None, false, false},
        {"silent while read, with a backup", 'V', Fresh, Options(true, true), true, EDownloadEnd::Failed,
         EDownloadFailure::BackupRead, EDownloadRefusal::None, false, false, 200},
        {"silent while read, without a backup", 'V', Fresh, Options(false, true), true, EDownloadEnd::Failed,
         EDownloadFailure::Link, EDownloadRefusal::None, false, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimOptions simOptions;
        simOptions.m_chType = c.type;
        // Past the identification and the status: inside the reading.
        simOptions.m_nNoAnswerAfter = c.failAfter;
        CSimLink link(simOptions);
        // Must come before the counts and the clearing below: a prepare function may read or write
        // the device itself, and none of that may be charged to the download.
        const std::unique_ptr<CParBase> file = c.prepare(link);
        const size_t modesBefore = link.Sim().ModeHistory().size();
        const int modeBefore = link.Sim().OperatingMode();
        link.Sim().ClearCommands();
        // Created anew for each row, so whether it is empty at the end tells about this download
        // alone.
        QTemporaryDir backups;
        Seen seen;
        CDownloadProcedure::HOOKS hooks;
        // Copies out what it needs as plain values, as they are compared with the outcome only
        // after Run has returned.
        hooks.preview = [&](const DOWNLOADOUTCOME& found) {
            ++seen.previews;
            seen.changesShown = found.changes.nDiffering;
            seen.backupShown = found.strBackupPath;
            seen.foundShown = found.pFound != nullptr;
            return c.previewSays;
        };
        hooks.progress = [&](EDownloadStep step, int percent) {
            // Many progress calls in one step collapse to one entry. A step entered again after
            // another one is recorded again, so the comparison with the expected order would catch
            // it.
            if (seen.steps.empty() || seen.steps.back() != step)
                seen.steps.push_back(step);
            if (percent >= 0)
                seen.percents[step].push_back(percent);
        };
        const DOWNLOADOUTCOME outcome =
            CDownloadProcedure(link.Comm(), c.options, hooks, backups.path()).Run(*file, kAllChannels);

        EXPECT_EQ(outcome.eEnd, c.end);
        EXPECT_EQ(outcome.eFailure, c.failure);
        EXPECT_EQ(outcome.eRefusal, c.refusal);
        EXPECT_EQ(seen.previews, c.previewed ? 1 : 0);
        // A failure is told by its keys, worded where it is asked for.
        const QString silent = TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING");
        // The same silence after 200 commands is worded in two ways: with a backup wanted, the
        // link's message is put into the backup message; without one it stands alone.
        if (c.failure == EDownloadFailure::BackupRead)
            EXPECT_EQ(outcome.FailureText(),
                      FormatMessageText(TestSupport::Message("IDS_MSG_BACKUP_READ_FAILED"), {silent}));
        else if (c.failure == EDownloadFailure::Link)
            EXPECT_EQ(outcome.FailureText(), silent);
        else if (c.failure == EDownloadFailure::WrongModel)
            EXPECT_EQ(outcome.FailureText(), TestSupport::Message("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"));
        else
            EXPECT_TRUE(outcome.FailureText().isEmpty()) << outcome.FailureText().toStdString();
        if (c.end == EDownloadEnd::AlreadyHeld || c.end == EDownloadEnd::Declined) {
            ASSERT_NE(outcome.pFound, nullptr);
            // A declined download found the two edits of EditedFile. Both ends have a backup path
            // because the backup is saved before the preview; a new row with one of these ends
            // needs the backup option on.
            EXPECT_EQ(outcome.changes.nDiffering, c.end == EDownloadEnd::AlreadyHeld ? 0 : 2);
            EXPECT_FALSE(outcome.strBackupPath.isEmpty());
        }
        const std::vector<QByteArray> commands = link.Sim().Commands();
        // FirstModeWrite gives the index of the first mode write, or the number of commands when
        // there is none, hence the comparison with size().
        if (!c.written) {
            // Only read: no write of a setting, no operating mode.
            EXPECT_EQ(FirstModeWrite(commands), commands.size());
            EXPECT_EQ(link.Sim().ModeHistory().size(), modesBefore);
            EXPECT_EQ(link.Sim().OperatingMode(), modeBefore);
            EXPECT_TRUE(outcome.NothingWritten());
            EXPECT_EQ(outcome.nWrittenSelection, 0);
            continue;
        }
        EXPECT_TRUE(outcome.bWritten);
        EXPECT_EQ(outcome.nWrittenSelection, kAllChannels);
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        // Reads the device afresh instead of relying on the outcome's own read-back, so it also
        // proves the row that runs without verify.
        EXPECT_EQ(CompareParameterSets(*link.ReadSettings(), *file, kAllChannels).nDiffering, 0);
        // The preview had the device as found and what will change.
        EXPECT_TRUE(seen.foundShown);
        EXPECT_EQ(seen.changesShown, 2);
        EXPECT_EQ(seen.backupShown, outcome.strBackupPath);
        EXPECT_EQ(outcome.strBackupPath.isEmpty(), !c.options.bBackup);
        EXPECT_EQ(QDir(backups.path()).isEmpty(), !c.options.bBackup);
        // The steps in their order, each transfer pushing its progress to 100.
        std::vector<EDownloadStep> expected{EDownloadStep::Identifying, EDownloadStep::CheckingStatus,
                                            EDownloadStep::ReadingAsFound};
        // Saving comes between reading and previewing; that is how the preview can already show
        // the backup's path.
        if (c.options.bBackup)
            expected.push_back(EDownloadStep::SavingBackup);
        expected.insert(expected.end(), {EDownloadStep::Previewing, EDownloadStep::Writing});
        if (c.options.bVerify)
            expected.push_back(EDownloadStep::ReadingBack);
        EXPECT_EQ(seen.steps, expected);
        for (EDownloadStep step : {EDownloadStep::ReadingAsFound, EDownloadStep::Writing}) {
            // The map's operator[] gives an empty vector for a step that reported nothing, so the
            // size check fails cleanly before back() is called.
            const std::vector<int>& p = seen.percents[step];
            ASSERT_GT(p.size(), 10u) << static_cast<int>(step);
            EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << static_cast<int>(step);
            EXPECT_EQ(p.back(), 100) << static_cast<int>(step);
        }
        if (c.options.bVerify) {
            ASSERT_NE(outcome.pReadBack, nullptr);
            EXPECT_EQ(outcome.nDiffering, 0);
            EXPECT_EQ(outcome.pReadBack->GetItemString(58), QStringLiteral("7"));
        } else {
            EXPECT_EQ(outcome.pReadBack, nullptr);
            // Without verify the count stays at -1, which keeps "not compared" apart from
            // "compared, 0 differences".
            EXPECT_EQ(outcome.nDiffering, -1);
        }
    }
}

// A cancel ends the download where it comes: before the writing nothing is
// written; during the writing the device stops at the next item and is
// returned to normal operation.
TEST(DownloadProcedure, ACancelEndsItAtTheNextStep)
{
    struct CancelCase
    {
        const char* name;
        EDownloadStep step; // the cancel comes in this step
        // With -1 the progress hook never cancels, and the preview hook does it instead.
        int percent;        // once it has got this far
        bool writingStarted;
    };
    const CancelCase cases[] = {
        {"while read as found", EDownloadStep::ReadingAsFound, 30, false},
        {"at the preview", EDownloadStep::Previewing, -1, false},
        {"while written", EDownloadStep::Writing, 30, true},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSimLink link('V');
        const auto before = link.ReadSettings();
        link.Sim().ClearCommands();
        const auto file = EditedFile();
        QTemporaryDir backups;
        bool cancel = false;
        CDownloadProcedure::HOOKS hooks;
        hooks.cancelled = [&] { return cancel; };
        // Answers true even when it sets the flag, so the end must come from the cancelled hook
        // and not from a declined preview.
        hooks.preview = [&](const DOWNLOADOUTCOME&) {
            cancel = cancel || c.step == EDownloadStep::Previewing;
            return true;
        };
        hooks.progress = [&](EDownloadStep step, int percent) {
            // Once set, the flag stays set. The last condition matters for the preview row: a
            // progress call with percent -1 would satisfy -1 >= -1 and cancel before the preview
            // is asked.
            cancel = cancel || (step == c.step && percent >= c.percent && c.percent >= 0);
        };
        const DOWNLOADOUTCOME outcome =
            CDownloadProcedure(link.Comm(), Options(false, true), hooks, backups.path()).Run(*file, kAllChannels);
        EXPECT_EQ(outcome.eEnd, EDownloadEnd::Cancelled);
        EXPECT_EQ(outcome.bWritingStarted, c.writingStarted);
        EXPECT_FALSE(outcome.bWritten);
        // Verify is on in these options, so a null read-back shows that the cancel skipped that
        // step as well.
        EXPECT_EQ(outcome.pReadBack, nullptr);
        EXPECT_EQ(link.Sim().OperatingMode(), 0);
        const std::vector<QByteArray> commands = link.Sim().Commands();
        if (!c.writingStarted) {
            EXPECT_TRUE(link.Sim().ModeHistory().empty());
            EXPECT_EQ(FirstModeWrite(commands), commands.size());
            // Compares the text of each walked setting with the state read before the run, in
            // addition to the absence of write commands.
            EXPECT_EQ(SettingsOf(*link.ReadSettings()), SettingsOf(*before));
            continue;
        }
        // Stopped part-way: back in normal operation, and it said so.
        EXPECT_TRUE(outcome.bBackInNormalOperation);
        ASSERT_FALSE(link.Sim().ModeHistory().empty());
        EXPECT_EQ(link.Sim().ModeHistory().back().m_nMode, 0);
        // Counts everything from the first mode write to the end. The lower bound shows that
        // writing was well under way, the upper one that it did not run to completion.
        const size_t writes = commands.size() - FirstModeWrite(commands);
        EXPECT_GT(writes, 20u);
        EXPECT_LT(writes, 1000u); // a whole type V download writes more than 1200
    }
}

// A device that answers an identity of no known model is only asked for it.
TEST(DownloadProcedure, AnUnknownModelIsOnlyIdentified)
{
    CSimOptions options;
    options.m_chType = 'V';
    CSimLink link(options);
    // The identity is replaced after the link is set up and before the commands are cleared, so
    // the download is the first to be counted asking for it.
    link.Sim().SetIdentity("XQ-9 Ver0.01");
    link.Sim().ClearCommands();
    const auto file = EditedFile();
    QTemporaryDir backups;
    const DOWNLOADOUTCOME outcome =
        CDownloadProcedure(link.Comm(), Options(true, true), {}, backups.path()).Run(*file, kAllChannels);
    EXPECT_EQ(outcome.eEnd, EDownloadEnd::Failed);
    EXPECT_EQ(outcome.eFailure, EDownloadFailure::UnknownModel);
    // The unknown identity is kept in the outcome although the run failed, so a caller can show
    // what the device answered.
    EXPECT_EQ(outcome.strIdentity, QStringLiteral("XQ-9 Ver0.01"));
    EXPECT_EQ(outcome.eStep, EDownloadStep::Identifying);
    EXPECT_LE(link.Sim().Commands().size(), 3u);
    EXPECT_TRUE(QDir(backups.path()).isEmpty());
}
