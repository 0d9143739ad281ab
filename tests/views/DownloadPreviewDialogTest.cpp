/*
 * Checks the preview shown before a download, using settings read over a simulated link and a file
 * set derived from them. A real change has to appear as a table row, while settings the connected
 * type does not transfer are named in a note line instead. The first test also opens the
 * comparison dialog on the same pair, to hold both views to the same rule. The rest cover the note
 * in Japanese and a type with nothing to leave out.
 */
#include "views/DownloadPreviewDialog.h"

#include "ViewTestSupport.h"
#include "device/DeviceType.h"
#include "parameters/ParBase.h"
#include "support/ChangedFile.h"
#include "support/SimLink.h"
#include "views/CompareDialog.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace
{
// How many of the dialog's labels carry text.
int LabelsSaying(const QWidget& dialog, const QString& text)
{
    // Adds up occurrences, so one label holding the text twice gives 2. An expected 1 therefore
    // rules out repetition within a label as well as across labels.
    int count = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        count += label->text().count(text);
    return count;
}
} // namespace

TEST(DownloadPreviewDialog, SettingsATwoOutputTypeDoesNotTransferAreNoChangeAndAreNamedOnce)
{
    for (const char letter : {'T', 'R', 'M', 'S'}) {
        CSimLink link(letter);
        const std::unique_ptr<CParBase> found = link.ReadSettings();
        const std::unique_ptr<CParBase> file = TestSupport::ChangedFile(*found, true);
        CDownloadPreviewDialog dialog(*found, *file, 0x0F00);
        // Has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(dialog.Changes().vecRows.size(), 1u) << letter;
        EXPECT_EQ(dialog.Changes().vecRows.front().nItem, 58) << letter;
        EXPECT_EQ(dialog.m_list.rowCount(), 1) << letter;
        EXPECT_EQ(dialog.CountLine()->text(), LangText(QStringLiteral("IDS_DLPREVIEW_ONE"))) << letter;
        const QString note = UntransferredText(*file);
        // An empty note would let the equality below pass without anything being named, and would
        // make the occurrence count meaningless.
        ASSERT_FALSE(note.isEmpty()) << letter;
        EXPECT_EQ(dialog.NoteLine()->text(), note) << letter;
        EXPECT_EQ(LabelsSaying(dialog, note), 1) << letter;
        // The visibility and geometry checks need a shown dialog: a child widget is not visible
        // until its parent is, and the layout places it by then.
        dialog.show();
        EXPECT_TRUE(dialog.NoteLine()->isVisible());
        EXPECT_FALSE(dialog.NoteLine()->geometry().intersects(dialog.m_list.geometry())) << letter;
        EXPECT_FALSE(dialog.NoteLine()->geometry().intersects(dialog.CountLine()->geometry())) << letter;
        ViewTest::SaveScreenshot(&dialog, QStringLiteral("download-preview-not-transferred-%1").arg(letter));

        // The comparison of the same device and file lists none of them, and
        // names nothing unless asked (a verification does).
        CCompareDialog compare(found.get(), file.get(), 0x0F00);
        QStringList left;
        for (int item : found->UntransferredRows())
            left << found->GetItemCaption(item);
        int differing = 0;
        for (int row = 0; row < compare.m_list.rowCount(); ++row) {
            EXPECT_FALSE(left.contains(compare.m_list.item(row, 1)->text())) << letter << " " << row;
            // Bit 0 is set for a differing row; masking drops the section colouring bit, so the
            // sum is the number of differences.
            differing += compare.m_list.item(row, 0)->data(Qt::UserRole).toInt() & 1;
        }
        // Makes sure the untransferred captions are missing from a well-filled table, not from an
        // empty one.
        EXPECT_GT(compare.m_list.rowCount(), 10) << letter;
        EXPECT_EQ(differing, 1) << letter;
        EXPECT_TRUE(compare.NoteLine()->text().isEmpty()) << letter;
    }
}

TEST(DownloadPreviewDialog, NamesWhatIsLeftOutInJapaneseToo)
{
    CSimLink link('S');
    const std::unique_ptr<CParBase> found = link.ReadSettings();
    const std::unique_ptr<CParBase> file = TestSupport::ChangedFile(*found, true);
    // Must be taken before the language object is created, since the same call returns a different
    // text afterwards.
    const QString english = UntransferredText(*file);
    const ViewTest::CJapanese japanese;
    CDownloadPreviewDialog dialog(*found, *file, 0x0F00);
    const QString note = dialog.NoteLine()->text();
    EXPECT_EQ(note, UntransferredText(*file));
    EXPECT_NE(note, english);
    EXPECT_TRUE(note.contains(file->GetSectionTitle(3))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("8"))) << note.toStdString();
    dialog.show();
    ViewTest::SaveScreenshot(&dialog, QStringLiteral("download-preview-not-transferred-ja"));
}

TEST(DownloadPreviewDialog, TypeVNamesNothingLeftOut)
{
    CSimLink link('V');
    const std::unique_ptr<CParBase> found = link.ReadSettings();
    std::unique_ptr<CParBase> file = found->Clone();
    // Marks the clone as the file side; it was copied from a set read from the device.
    file->m_bDeviceSide = false;
    // Picks whichever of 45 and 50 the device does not hold: a device at 45 gets 50, any other
    // gets 45. That guarantees exactly one change.
    file->SetItemString(
        30009, found->GetItemString(30009) == QStringLiteral("45") ? QStringLiteral("50") : QStringLiteral("45"), true);
    CDownloadPreviewDialog dialog(*found, *file, 0x0F00);
    ASSERT_EQ(dialog.Changes().vecRows.size(), 1u);
    EXPECT_EQ(dialog.Changes().vecRows.front().nItem, 30009);
    EXPECT_TRUE(dialog.NoteLine()->text().isEmpty());
}
