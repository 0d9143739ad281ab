/*
 * Exercises the parameter comparison dialog through what it shows: table rows, result line, cell
 * colours, column widths and tips. Each test builds two parameter sets, passes their addresses and
 * a mask of channel bits to the dialog, then reads the table back. Rows from the dialog, from
 * CompareParameterSets and from a separately written walk are all reduced to one plain row type,
 * so whole tables compare with a single equality. Colours are read from a grab of the viewport, so
 * those tests show the dialog first.
 */
#include "views/CompareDialog.h"

#include "ViewTestSupport.h"
#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "widgets/DialogTemplate.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <random>

namespace
{
// The common form for the three sources of rows. The flag is kept beside the texts because it
// comes from the stored item strings, not from the formatted values on display.
struct Row
{
    QString section, caption, first, second;
    bool differs;
    bool operator==(const Row&) const = default;
};

// The comparison walk written out step by step, independent of the
// program's own: the rows follow the first set's catalogue, headings are
// left out, an unselected section is skipped, and the walk ends at the
// first section (selected or not) without rows.
std::vector<Row> ReferenceWalk(const CParBase& first, const CParBase& second, int flags)
{
    // Sections 0 and 5 belong to no channel bit and are compared for any mask. For example 0x0600
    // selects 0, 2, 3, 5, 8 and 9, and a mask of 0 leaves just 0 and 5.
    auto selected = [flags](int s) {
        switch (s) {
        case 0:
        case 5:
            return true;
        case 1:
        case 6:
        case 7:
            return (flags & 0x100) != 0;
        case 2:
        case 8:
            return (flags & 0x200) != 0;
        case 3:
        case 9:
            return (flags & 0x400) != 0;
        case 4:
        case 10:
            return (flags & 0x800) != 0;
        default:
            return false;
        }
    };
    std::vector<Row> rows;
    // The loop below reads an item before it tests a count, so an empty first section has to
    // return here.
    if (first.GetItemCount(0) < 1)
        return rows;
    int s = 0, i = 0;
    do {
        // Skipping leaves i at 0, so the loop condition then asks whether the next section has any
        // rows. With 0x0100 the walk takes 0 and 1, passes over 2 to 4, takes 5 to 7, passes over
        // 8 to 10, and stops at 11 when that section reports no rows.
        if (!selected(s)) {
            ++s;
        } else {
            const int item = first.GetItemId(s, i);
            // A table's points beyond the count of both sets are no settings.
            if (first.GetEditKind(item) != PARKIND_HEADING && (first.IsRowInUse(item) || second.IsRowInUse(item))) {
                // Both sets are asked for the same item id, taken from the first set's catalogue.
                // Each formats its own value, while the section title is numbered from one:
                // section 3 reads IDS_SEC4.
                rows.push_back(Row{LangText(QStringLiteral("IDS_SEC%1").arg(s + 1)), first.GetItemCaption(item),
                                   first.FormatItemValue(item, first.GetItemValue(item), true),
                                   second.FormatItemValue(item, second.GetItemValue(item), true),
                                   first.GetItemString(item) != second.GetItemString(item)});
            }
            // Advances for headings and unused rows too, because i is a position in the section
            // and not a count of rows produced.
            ++i;
            if (i >= first.GetItemCount(s)) {
                ++s;
                i = 0;
            }
        }
    } while (first.GetItemCount(s) > i);
    return rows;
}

std::vector<Row> RowsOf(const CCompareDialog& dialog)
{
    std::vector<Row> rows;
    const CCompareList& list = dialog.m_list;
    // The number stored in column 0 holds two things: nonzero low 16 bits mark a difference, and
    // 0x10000 marks the alternate section colouring. The mask keeps an equal row of an alternate
    // section from counting as different.
    for (int r = 0; r < list.rowCount(); ++r)
        rows.push_back(Row{list.item(r, 0)->text(), list.item(r, 1)->text(), list.item(r, 2)->text(),
                           list.item(r, 3)->text(), (list.item(r, 0)->data(Qt::UserRole).toInt() & 0xFFFF) != 0});
    return rows;
}

std::vector<Row> RowsOf(const COMPARERESULT& result)
{
    std::vector<Row> rows;
    for (const COMPAREROW& r : result.vecRows)
        rows.push_back(Row{r.strSectionName, r.strCaption, r.strFirstText, r.strSecondText, r.bDiffers});
    return rows;
}

// Scrolls the cell into view first, because the grab holds just the visible part and visualRect is
// relative to the viewport. The sample lies 3 pixels inside the right edge at mid height, so a
// text reaching that far could be hit instead of the background. A call can move the view, which
// matters to checks on the top row.
QColor Background(CCompareDialog& dialog, int row, int column)
{
    CCompareList& list = dialog.m_list;
    list.scrollTo(list.model()->index(row, column));
    const QImage image = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(row, column));
    return QColor(image.pixel(cell.right() - 3, cell.center().y()));
}

int DifferingRows(const CCompareDialog& dialog)
{
    int n = 0;
    for (const Row& r : RowsOf(dialog))
        n += r.differs ? 1 : 0;
    return n;
}

const QColor kRed(255, 150, 150), kLightGreen(100, 255, 150), kGreen(80, 235, 130);
} // namespace

TEST(CompareDialog, EqualSetsShowNoDifferenceAndTheNoDifferenceLine)
{
    // Two freshly built sets hold the same values, and 0x0F00 sets all four channel bits, so
    // sections 0 to 10 are all selected.
    CParTypeV device, file;
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), g_pResourceDatabase->GetGuiText(134, 0));
    EXPECT_EQ(dialog.ResultLine()->text(), TestSupport::Message("IDS_CMP_MSG01"));
    EXPECT_EQ(RowsOf(dialog), ReferenceWalk(device, file, 0x0F00));
    EXPECT_EQ(DifferingRows(dialog), 0);
    EXPECT_EQ(dialog.FirstDifferenceRow(), -1);
    // Value cells of equal rows keep the list's ordinary base colour; just the first two columns
    // are tinted by section.
    const QColor window = dialog.m_list.palette().color(QPalette::Base);
    EXPECT_EQ(Background(dialog, 1, 2), window);
    EXPECT_EQ(Background(dialog, 1, 3), window);
    EXPECT_EQ(dialog.m_list.rowAt(0), 0);
}

TEST(CompareDialog, OneDifferenceShowsRedCountedAndAtTheTopOfTheView)
{
    CParTypeV device, file;
    file.SetItemValue(1152, 160000, true); // output 3, scale 100 %
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    ASSERT_EQ(DifferingRows(dialog), 1);
    const int row = dialog.FirstDifferenceRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog.m_list.item(row, 0)->text(), LangText(QStringLiteral("IDS_SEC4")));
    EXPECT_EQ(dialog.m_list.item(row, 3)->text(), file.FormatItemValue(1152, 160000, true));
    EXPECT_EQ(dialog.ResultLine()->text(), FormatMessageText(TestSupport::Message("IDS_CMP_MSG02"), {1}));
    // Must come before the colour checks, since Background may scroll the list.
    EXPECT_EQ(dialog.m_list.rowAt(0), row); // the difference heads the view
    EXPECT_EQ(Background(dialog, row, 2), kRed);
    EXPECT_EQ(Background(dialog, row, 3), kRed);
    EXPECT_NE(Background(dialog, row + 1, 2), kRed);
}

TEST(CompareDialog, ItsDifferencesAreThoseOfTheCommandLineComparisonAndOfTheWalkWrittenOut)
{
    // A fixed seed gives the same generator sequence in each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 8; ++round) {
        CParTypeV device, file;
        // Values as a device or a file may hold them, unchecked.
        for (int n = 0; n < 12; ++n) {
            int item = device.GetItemId(static_cast<int>(random() % 11), static_cast<int>(random() % 14));
            // The drawn position, 0 to 13, may lie past the end of a short section, so negative
            // ids are dropped. Ids from 65000 up are dropped as well; 65000 itself is used as a
            // heading further down.
            if (item < 0 || item >= 65000)
                continue;
            // Values run from -100000 to 1899999, so negative and very large ones both occur.
            file.SetItemValue(item, static_cast<int>(random() % 2000000) - 100000, false);
        }
        file.SetItemString(57, QStringLiteral("kg/h"), false);
        for (int flags : {0x0F00, 0x0100, 0x0600, 0x0800, 0}) {
            CCompareDialog dialog(&device, &file, flags);
            const std::vector<Row> shown = RowsOf(dialog);
            // Agreement with CompareParameterSets alone would miss an error that the dialog and
            // that function share; the written-out walk on the next line catches it.
            EXPECT_EQ(shown, RowsOf(CompareParameterSets(device, file, flags))) << round << " " << flags;
            EXPECT_EQ(shown, ReferenceWalk(device, file, flags)) << round << " " << flags;
        }
    }
}

TEST(CompareDialog, WithTheFirstChannelOnlySectionsZeroOneFiveSixAndSevenAreCompared)
{
    CParTypeV device, file;
    CCompareDialog dialog(&device, &file, 0x0100);
    QSet<QString> sections;
    for (const Row& r : RowsOf(dialog))
        sections.insert(r.section);
    QSet<QString> expected;
    for (int s : {0, 1, 5, 6, 7})
        expected.insert(LangText(QStringLiteral("IDS_SEC%1").arg(s + 1)));
    EXPECT_EQ(sections, expected);
    // Headings never appear; display-only rows do.
    for (const Row& r : RowsOf(dialog))
        EXPECT_NE(r.caption, device.GetItemCaption(65000));
    // Guards the loop below: if item 57 were no longer display-only, finding it would prove
    // nothing about such rows.
    ASSERT_EQ(device.GetEditKind(57), PARKIND_DISPLAY);
    bool userUnitListed = false;
    for (const Row& r : RowsOf(dialog))
        userUnitListed = userUnitListed || r.caption == device.GetItemCaption(57);
    EXPECT_TRUE(userUnitListed);
}

TEST(CompareDialog, SectionsTakeTurnsInTheTwoGreens)
{
    CParTypeV device, file;
    CCompareDialog dialog(&device, &file, 0x0100);
    dialog.show();
    const CCompareList& list = dialog.m_list;
    int firstOfSecondSection = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.item(r, 0)->text() != list.item(0, 0)->text()) {
            firstOfSecondSection = r;
            break;
        }
    // Without a second section the index would still be -1 and the item lookups below would
    // dereference null.
    ASSERT_GT(firstOfSecondSection, 0);
    EXPECT_EQ(list.item(0, 0)->data(Qt::UserRole).toInt(), 0);
    // The sets are equal, so the low bits are zero and the whole number can be compared, not just
    // the section bit. The two greens swap columns from one section to the next.
    EXPECT_EQ(list.item(firstOfSecondSection, 0)->data(Qt::UserRole).toInt(), 0x10000);
    EXPECT_EQ(Background(dialog, 0, 0), kLightGreen);
    EXPECT_EQ(Background(dialog, 0, 1), kGreen);
    EXPECT_EQ(Background(dialog, firstOfSecondSection, 0), kGreen);
    EXPECT_EQ(Background(dialog, firstOfSecondSection, 1), kLightGreen);
}

TEST(CompareDialog, ColumnsShareTheWidthAndTitlesComeFromTheLanguageFile)
{
    CParTypeV device, file;
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    const CCompareList& list = dialog.m_list;
    const int w = list.viewport()->width();
    const int q = w / 4;
    // The first column takes what the division leaves over, so the four fill the width exactly: at
    // 402 pixels q is 100 and column 0 gets 102.
    EXPECT_EQ(list.columnWidth(0), w - 3 * q);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(list.columnWidth(c), q) << c;
    const char* keys[] = {"IDS_LIST_COL5", "IDS_LIST_COL6", "IDS_LIST_COL4", "IDS_LIST_COL3"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list.horizontalHeaderItem(c)->text(), LangText(QString::fromLatin1(keys[c]))) << c;
}

TEST(CompareDialog, CloseEndsTheDialogAndNeitherSetChanges)
{
    CParTypeV device, file;
    file.SetItemValue(52, 50000, true);
    // Taken before the dialog exists, so the later check covers building it as well as closing it.
    const QString before = file.GetItemString(52);
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    DlgItem<QPushButton>(&dialog, 2)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(file.GetItemString(52), before);
    // The device set was never altered here, so a fresh set serves as its reference.
    EXPECT_EQ(device.GetItemString(52), CParTypeV().GetItemString(52));
}

namespace
{
// Replaces the displayed text of chosen items and leaves the stored strings alone, so the texts
// can be wild without the rows counting as different.
class CWildValues : public CParTypeV
{
public:
    // Returns its own type, so a copy made through the base class keeps the substitute texts.
    std::unique_ptr<CParBase> Clone() const override { return std::make_unique<CWildValues>(*this); }
    QString FormatItemValue(int item, int value, bool withUnit) const override
    {
        return m_values.contains(item) ? m_values.value(item) : CParTypeV::FormatItemValue(item, value, withUnit);
    }
    QHash<int, QString> m_values;
};
} // namespace

TEST(CompareDialog, ValuesOfAnyLengthAndByteShowWholeInTheirCellsAndTips)
{
    std::mt19937 random(5);
    CWildValues device;
    CParTypeV file;
    for (int i = 0; i < device.GetItemCount(0); ++i) {
        QString text;
        // Position 2 gets the huge text, yet it is looked for in row 1: one earlier position
        // yields no row, as headings do not.
        const int length = i == 2 ? 100000 : static_cast<int>(random() % 200);
        for (int k = 0; k < length; ++k)
            text += QChar(static_cast<char16_t>(random() % 256));
        // Characters 0 to 255 include null, line breaks and other control codes.
        device.m_values[device.GetItemId(0, i)] = text;
    }
    CCompareDialog dialog(&device, &file, 0x0F00);
    dialog.show();
    EXPECT_FALSE(dialog.grab().isNull());
    const CCompareList& list = dialog.m_list;
    const QPoint at = list.visualRect(list.model()->index(1, 2)).center();
    // The text is looked up by a point in the viewport and must equal the full cell text, not a
    // shortened form.
    EXPECT_EQ(list.CellTextAt(at), list.item(1, 2)->text());
    EXPECT_EQ(list.item(1, 2)->text().size(), 100000);
}

TEST(CompareDialog, ASetWithoutRowsShowsTheNoDifferenceLine)
{
    // Reports zero rows for every section, so the comparison has nothing to list and must read as
    // no difference.
    class CEmpty : public CParTypeV
    {
    public:
        std::unique_ptr<CParBase> Clone() const override { return std::make_unique<CEmpty>(*this); }
        int GetItemCount(int) const override { return 0; }
    } device;
    CParTypeV file;
    CCompareDialog dialog(&device, &file, 0x0F00);
    EXPECT_EQ(dialog.m_list.rowCount(), 0);
    EXPECT_EQ(dialog.ResultLine()->text(), TestSupport::Message("IDS_CMP_MSG01"));
}
