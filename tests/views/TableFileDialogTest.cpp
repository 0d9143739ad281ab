/*
 * Drives the dialog that opens, plots and saves a table of points, and the check that X rises from
 * point to point, with no user present. Many tests fill a CParTypeV, replace the editor's
 * m_runDialog with a function that clicks buttons by id (1029 open, 1030 save, 1 OK, 2 Cancel),
 * call OnSectionButton and then inspect the set. Others fill m_tableFile of a dialog directly
 * before show(). The fixture answers file dialogs from a string and clears the recorded message
 * boxes. Sets and m_tableFile hold ten-thousandths of a percent, while files and plot use percent.
 */
#include "views/TableFileDialog.h"

#include "ViewTestSupport.h"
#include "device/DeviceType.h"
#include "parameters/ParTypeV.h"
#include "parameters/ValueConversion.h"
#include "platform/FileDialog.h"
#include "platform/MessageFormat.h"
#include "support/TestSupport.h"
#include "views/InputSettingPage.h"
#include "views/TableCheck.h"
#include "widgets/DialogTemplate.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::Message;

namespace
{
// Answers every file dialog with the path of the moment (empty: the user
// cancels) and records what was asked.
class FileDialogAnswer
{
public:
    // Installs itself as the handler for file dialogs and keeps the one it replaces, to put it
    // back at the end.
    FileDialogAnswer()
    {
        m_previous = SetFileDialogHandler([this](const FILEDIALOGREQUEST& request, QString* path) {
            requests.push_back(request);
            *path = answer;
            // False tells the caller that the user cancelled, so one empty string serves as both
            // the path and the decision.
            return !answer.isEmpty();
        });
    }
    // The handler holds a pointer to this object, so it has to be taken out before the object is
    // gone.
    ~FileDialogAnswer() { SetFileDialogHandler(m_previous); }
    // A copy would not be the object the handler points at, and its destructor would restore the
    // old handler a second time.
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    // Read at the moment of each request, so a test can change it between two clicks.
    QString answer;
    // Kept in the order of asking. The count also shows that nothing more was asked than expected.
    std::vector<FILEDIALOGREQUEST> requests;

private:
    FileDialogHandler m_previous;
};

class TableFileDialogTest : public ::testing::Test
{
protected:
    // The record is shared by all tests, so what an earlier one left would otherwise be counted
    // here.
    void SetUp() override { TestSupport::ClearRecordedMessageBoxes(); }

    // Takes a QByteArray so that zero bytes are written as well. An existing file of the same name
    // is replaced.
    QString Put(const char* name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when f goes out of scope, so its content is complete before the path
        // is used.
        f.write(bytes);
        return path;
    }

    // Opened without the text flag, so line ends arrive as they are in the file. A file that
    // cannot be opened gives an empty array.
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Goes through the real button, so the dialog's own connections run. Qt ignores click() on a
    // disabled button.
    static void Click(CTableFileDialog& dialog, int id) { DlgItem<QPushButton>(&dialog, id)->click(); }

    // A set whose table 0 is enabled and holds size points (p * 1000, p * 2000).
    static void FillTable(CParTypeV& set, int size)
    {
        set.m_anTableEnable[0] = 1;
        set.m_anTableSize[0] = size;
        // All kPoints entries are filled whatever the size says. With size 5 the entries behind it
        // are not zero, which lets a test see whether OK clears them, and a size of 200 does not
        // write past the arrays.
        for (int p = 0; p < CParTypeV::kPoints; ++p) {
            set.m_anTableX[0][p] = p * 1000;
            set.m_anTableY[0][p] = p * 2000;
        }
    }

    // Compares sizes and every point, also those beyond the size. The enable flags are not
    // compared.
    static void ExpectSameTables(const CParTypeV& a, const CParTypeV& b)
    {
        for (int t = 0; t < CParTypeV::kTables; ++t) {
            EXPECT_EQ(a.m_anTableSize[t], b.m_anTableSize[t]) << t;
            for (int p = 0; p < CParTypeV::kPoints; ++p) {
                EXPECT_EQ(a.m_anTableX[t][p], b.m_anTableX[t][p]) << t << "/" << p;
                EXPECT_EQ(a.m_anTableY[t][p], b.m_anTableY[t][p]) << t << "/" << p;
            }
        }
    }

    // The points the plot shows, in ten-thousandths like the table.
    static std::vector<QPointF> Shown(const CTableFileDialog& dialog) { return dialog.m_graph.Points(); }

    // Each test has its own fixture and so its own folder, which is removed together with the
    // files in it.
    QTemporaryDir m_dir;
    FileDialogAnswer m_files;
};

// The line before the brace is no point and must not be counted as a skipped line either.
const QByteArray kThreePoints = "// three points\n{\n0, 0\n50, 80\n100, 100\n}\n";
} // namespace

TEST_F(TableFileDialogTest, ShowsTheLanguageTextsAndAPercentPlotOfTheTable)
{
    CTableFileDialog dialog;
    // -5 % and 105 % lie outside 0 to 100 but are still valid, so the plot has to have room for
    // them.
    dialog.m_tableFile.m_vecX = {-50000, 500000, 1050000};
    dialog.m_tableFile.m_vecY = {0, 250000, 1000000};
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), g_pResourceDatabase->GetGuiText(141, 0));
    for (int id : {1, 2, 1029, 1030}) {
        // Without this check two missing texts would compare as equal in the next line.
        EXPECT_FALSE(g_pResourceDatabase->GetGuiText(141, id).isEmpty()) << id;
        EXPECT_EQ(ControlText(DlgItem(&dialog, id)), g_pResourceDatabase->GetGuiText(141, id)) << id;
    }
    // The same address means that the graph member itself is the control, not a second widget laid
    // over it.
    EXPECT_EQ(DlgItem(&dialog, 1038), &dialog.m_graph);
    EXPECT_TRUE(DlgItem<QPushButton>(&dialog, 1)->isDefault());
    EXPECT_TRUE(dialog.m_graph.m_bLabelMargins);
    EXPECT_TRUE(dialog.m_graph.m_bNegativeX);
    EXPECT_EQ(dialog.m_graph.m_nDrawMode, 2);
    // The axes go from -7 to 107, which leaves 2 percent beyond the outermost points at -5 and
    // 105.
    EXPECT_EQ(dialog.m_graph.XMin(), -7.0);
    EXPECT_EQ(dialog.m_graph.YMax(), 107.0);
    EXPECT_EQ(dialog.m_graph.XStep(), 20.0);
    EXPECT_EQ(dialog.m_graph.YStep(), 20.0);
    // Table values are divided by 10000 for the plot: 250000 becomes 25.
    EXPECT_EQ(Shown(dialog), (std::vector<QPointF>{{-5, 0}, {50, 25}, {105, 100}}));
}

TEST_F(TableFileDialogTest, OpenedTableIsShownAndReachesTheSetOnlyWithOk)
{
    m_files.answer = Put("three.txt", kThreePoints);
    // Cancel is tried first and then OK, each on a fresh set, so only the button differs between
    // the passes.
    for (const int button : {2, 1}) {
        CParTypeV set;
        FillTable(set, 5);
        const std::unique_ptr<CParBase> copy = set.Clone();
        // The cast to a reference throws if the clone is of another type, so the comparison cannot
        // run on a wrong object.
        const CParTypeV& before = dynamic_cast<const CParTypeV&>(*copy);
        CTableFileEditor editor;
        editor.m_runDialog = [&](CTableFileDialog& dialog) {
            dialog.show();
            // Before the file is opened the plot shows the five points from the set.
            EXPECT_EQ(Shown(dialog).size(), 5u);
            Click(dialog, 1029);
            EXPECT_EQ(Shown(dialog), (std::vector<QPointF>{{0, 0}, {50, 80}, {100, 100}}));
            Click(dialog, button);
            EXPECT_FALSE(dialog.isVisible());
            // The result comes from the button that was clicked, and the editor decides by it
            // whether the set is changed.
            return dialog.result();
        };
        set.OnSectionButton(&editor, 6, 0);
        EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
        if (button == 2) {
            ExpectSameTables(set, before);
            continue;
        }
        EXPECT_EQ(set.m_anTableSize[0], 3);
        // The 50 and 80 in the file come back as 500000 and 800000.
        EXPECT_EQ(set.m_anTableX[0][1], 500000);
        EXPECT_EQ(set.m_anTableY[0][1], 800000);
        EXPECT_EQ(set.m_anTableX[0][2], 1000000);
        // FillTable had left values other than zero here, so zeros prove that the rest of the
        // table was cleared.
        for (int p = 3; p < CParTypeV::kPoints; ++p)
            EXPECT_TRUE(set.m_anTableX[0][p] == 0 && set.m_anTableY[0][p] == 0) << p;
    }
}

TEST_F(TableFileDialogTest, AFileThatFailsIsReportedAndTheShownTableStays)
{
    QByteArray tooMany = "{\n";
    // 112 lines are one more than a table holds. The remainder keeps X between 0 and 99, so the
    // count is the only reason for the file to be refused.
    for (int i = 0; i < 112; ++i)
        tooMany += QByteArray::number(i % 100) + ", 1\n";
    tooMany += "}\n";
    struct Case
    {
        QString path;
        const char* key;
    };
    // The binary case gives its length of 14, because the text would otherwise end at its first
    // zero byte. 105.01 is just past 105.00, which is still accepted elsewhere. A folder and a
    // file that does not exist both count as failing to open.
    const Case cases[] = {
        {Put("too-many.txt", tooMany), "IDS_TFE_MSG04"},
        {Put("binary.txt", QByteArray("{\n\x01\x02\xff\0\0, 5\n\0}\n", 14)), "IDS_TFE_MSG03"},
        {Put("outside.txt", "{\n0, 0\n105.01, 0\n}\n"), "IDS_TFE_MSG03"},
        {m_dir.path(), "IDS_TFE_MSG01"},
        {m_dir.filePath(QStringLiteral("gone.txt")), "IDS_TFE_MSG01"},
    };
    CTableFileDialog dialog;
    dialog.m_tableFile.m_vecX = {0, 1000000};
    dialog.m_tableFile.m_vecY = {1000000, 0};
    dialog.show();
    for (const Case& c : cases) {
        // Cleared in each round, so the check below sees exactly one message for this file.
        TestSupport::ClearRecordedMessageBoxes();
        m_files.answer = c.path;
        Click(dialog, 1029);
        EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{Message(c.key)}) << c.key;
        EXPECT_EQ(Shown(dialog), (std::vector<QPointF>{{0, 100}, {100, 0}})) << c.key;
        // The table behind the plot is checked too, since OK and Save would work from it and not
        // from the picture.
        EXPECT_EQ(dialog.m_tableFile.m_vecX, (std::vector<double>{0, 1000000})) << c.key;
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(TableFileDialogTest, SaveRightAfterOpeningWritesTheSetsPointsWithTwoDecimals)
{
    CParTypeV set;
    FillTable(set, 3);
    set.m_anTableX[0][0] = -50000;
    set.m_anTableY[0][0] = 0;
    // 12.3456 % is written as 12.34 further down, so the digits after the second decimal are cut
    // off, not rounded to 12.35.
    set.m_anTableX[0][1] = 123456;
    set.m_anTableY[0][1] = 500000;
    set.m_anTableX[0][2] = 1050000;
    set.m_anTableY[0][2] = 1000000;
    const QString path = m_dir.filePath(QStringLiteral("saved.txt"));
    m_files.answer = path;
    CTableFileEditor editor;
    editor.m_runDialog = [&](CTableFileDialog& dialog) {
        dialog.show();
        // Saves without opening anything first, so the points can only have come from the set.
        Click(dialog, 1030);
        Click(dialog, 2);
        return dialog.result();
    };
    set.OnSectionButton(&editor, 6, 0);
    // The line ends are CR LF on every platform, and whole numbers also get two decimals.
    EXPECT_EQ(ReadAll(path), QByteArray("{\r\n-5.00, 0.00\r\n12.34, 50.00\r\n105.00, 100.00\r\n}\r\n"));
    ASSERT_EQ(m_files.requests.size(), 1u);
    const FILEDIALOGREQUEST& request = m_files.requests.front();
    EXPECT_EQ(request.eMode, FileDialogMode::Save);
    // The button's text without its access key mark serves as the title of the file dialog.
    EXPECT_EQ(request.strTitle, TextWithoutMnemonic(g_pResourceDatabase->GetGuiText(141, 1030)));
    EXPECT_EQ(request.strFilter, Message("IDS_TABLE"));
    EXPECT_EQ(request.strDefaultExtension, QStringLiteral("txt"));
    EXPECT_NE(request.pOwner, nullptr);
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
}

TEST_F(TableFileDialogTest, OpenAsksForATableFileAndCancellingChangesNothing)
{
    CTableFileDialog dialog;
    dialog.m_tableFile.m_vecX = {0, 1000000};
    dialog.m_tableFile.m_vecY = {0, 1000000};
    dialog.show();
    const QString saved = m_dir.filePath(QStringLiteral("kept.txt"));
    Put("kept.txt", "old");
    // An empty answer makes the handler report a cancel for both buttons.
    m_files.answer.clear();
    Click(dialog, 1029);
    Click(dialog, 1030);
    // Stops here if a request is missing, because the entries are indexed below.
    ASSERT_EQ(m_files.requests.size(), 2u);
    EXPECT_EQ(m_files.requests[0].eMode, FileDialogMode::Open);
    EXPECT_EQ(m_files.requests[0].strTitle, TextWithoutMnemonic(g_pResourceDatabase->GetGuiText(141, 1029)));
    EXPECT_EQ(m_files.requests[0].strFilter, Message("IDS_TABLE"));
    EXPECT_EQ(m_files.requests[0].strDefaultExtension, QStringLiteral("txt"));
    // With the table dialog as its owner, the file dialog opens over it.
    EXPECT_EQ(m_files.requests[0].pOwner, &dialog);
    EXPECT_EQ(Shown(dialog).size(), 2u);
    EXPECT_EQ(ReadAll(saved), QByteArray("old"));
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TableFileDialogTest, AFailedSaveIsReportedAndTheDialogStays)
{
    CTableFileDialog dialog;
    dialog.m_tableFile.m_vecX = {0, 1000000};
    dialog.m_tableFile.m_vecY = {0, 1000000};
    dialog.show();
    // Opening a file for writing does not create the folders on its path, so this save must fail.
    m_files.answer = m_dir.filePath(QStringLiteral("no-such-folder/table.txt"));
    Click(dialog, 1030);
    EXPECT_EQ(TestSupport::RecordedMessageBoxes(), QStringList{Message("IDS_TFE_MSG01")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Shown(dialog).size(), 2u);
}

TEST_F(TableFileDialogTest, AnEmptyTableShowsNoPointsAndOkKeepsItEmpty)
{
    CParTypeV set;
    // The size is 0 but the arrays still hold values, so the dialog has to go by the size alone.
    FillTable(set, 0);
    CTableFileEditor editor;
    editor.m_runDialog = [&](CTableFileDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(Shown(dialog).empty());
        // Grabbing forces a paint, which has to cope with a plot that has no points.
        EXPECT_FALSE(dialog.m_graph.grab().isNull());
        Click(dialog, 1);
        return dialog.result();
    };
    set.OnSectionButton(&editor, 6, 0);
    EXPECT_EQ(set.m_anTableSize[0], 0);
    for (int p = 0; p < CParTypeV::kPoints; ++p)
        EXPECT_TRUE(set.m_anTableX[0][p] == 0 && set.m_anTableY[0][p] == 0) << p;
}

TEST_F(TableFileDialogTest, ASizeBeyondTheTableFromTheDeviceShows111Points)
{
    CParTypeV set;
    FillTable(set, 200);
    set.m_anTableEnable[3] = 1;
    set.m_anTableSize[3] = 200;
    // The last index is 110, and 110 * 9000 = 990000, so the last point shown must be (99, 99).
    for (int p = 0; p < CParTypeV::kPoints; ++p)
        set.m_anTableX[3][p] = set.m_anTableY[3][p] = p * 9000;
    CTableFileEditor editor;
    size_t shown = 0;
    editor.m_runDialog = [&](CTableFileDialog& dialog) {
        dialog.show();
        // Copied out here because the dialog exists only for the time of the call.
        shown = Shown(dialog).size();
        EXPECT_EQ(Shown(dialog).back(), QPointF(99, 99));
        Click(dialog, 1);
        return dialog.result();
    };
    // Section 9 belongs to table 3, just as section 6 belongs to table 0.
    set.OnSectionButton(&editor, 9, 0);
    EXPECT_EQ(shown, 111u);
    // OK hands back what was shown: the size becomes the points there are.
    EXPECT_EQ(set.m_anTableSize[3], 111);
    // The last point the table can hold is kept, so limiting the size loses none of the stored
    // points.
    EXPECT_EQ(set.m_anTableX[3][110], 990000);
}

TEST_F(TableFileDialogTest, TheFilePagesSectionButtonOpensTheTableDialogOverThePage)
{
    m_files.answer = Put("three.txt", kThreePoints);
    // Declared before the page, which is given only a pointer to it.
    CParTypeV set;
    FillTable(set, 5);
    CInputSettingPage page;
    page.m_list.m_bReadOnly = false;
    page.show();
    page.ShowSection(&set, 6);
    // The page must use its own editor, or the function set on that editor below would never be
    // called.
    ASSERT_EQ(page.m_pTableEditor, &page.m_tableFileEditor);
    const QWidget* parent = nullptr;
    page.m_tableFileEditor.m_runDialog = [&](CTableFileDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.show();
        Click(dialog, 1029);
        Click(dialog, 1);
        return dialog.result();
    };
    // click() does nothing on a disabled button, and the checks after it would then fail without a
    // clear cause.
    ASSERT_TRUE(page.SectionButton()->isEnabled());
    page.SectionButton()->click();
    EXPECT_EQ(parent, page.window());
    EXPECT_EQ(set.m_anTableSize[0], 3);
    EXPECT_EQ(set.m_anTableY[0][1], 800000);
    // The list shows the new size at once.
    bool found = false;
    for (int row = 0; row < page.m_list.rowCount(); ++row) {
        // The item number is kept as user data in the first column, so the row is found without
        // relying on its position.
        if (page.m_list.item(row, 0)->data(Qt::UserRole).toInt() != 20001)
            continue;
        found = true;
        EXPECT_EQ(page.m_list.item(row, 2)->text(), set.FormatItemValue(20001, 3, true));
    }
    // If the row were missing, the loop would compare nothing and still pass.
    EXPECT_TRUE(found);
}

// X must rise from point to point: the first point where it does not is
// ringed on the plot and told under it, for the table handed in and for one
// opened from a file; a table that can be right shows neither.
TEST_F(TableFileDialogTest, APointWhoseXDoesNotRiseIsRingedAndToldUnderThePlot)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        int marked;
    };
    // The mark is an index from 0, with -1 for none. Two equal values count as not rising, so
    // {100000, 100000} is marked at index 1.
    const Case cases[] = {
        {"rising", {0, 500000, 1000000}, -1},
        {"falls at the third", {0, 500000, 400000, 1000000}, 2},
        {"equal second", {100000, 100000}, 1},
    };
    for (const Case& c : cases) {
        CTableFileDialog dialog;
        dialog.m_tableFile.m_vecX = c.x;
        // Y is the same for every point, which shows that a level Y is no reason for a mark.
        dialog.m_tableFile.m_vecY = std::vector<double>(c.x.size(), 500000);
        dialog.show();
        ViewTest::ProcessEvents();
        EXPECT_EQ(dialog.m_graph.m_nMarkedPoint, c.marked) << c.name;
        EXPECT_TRUE(dialog.m_graph.m_bMarkers);
        const QWidget* line = DlgItem(&dialog, 1031);
        // The first point has nothing before it to compare with, so a mark is either -1 or at
        // least 1.
        EXPECT_EQ(line->isVisible(), c.marked > 0) << c.name;
        const QImage picture = dialog.m_graph.grab().toImage();
        // Counts pixels in the exact warning colour. A table that rises must have none, and a ring
        // gives more than 10.
        int ringPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ringPixels += picture.pixelColor(x, y) == CGraph::WarningColor() ? 1 : 0;
        // Every point is a square in the line's colour.
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_EQ(picture.pixelColor(dialog.m_graph.PointPosition(i)), dialog.m_graph.LineColor()) << c.name << i;
        if (c.marked < 0) {
            EXPECT_EQ(dialog.WarningText(), QString()) << c.name;
            EXPECT_EQ(ringPixels, 0) << c.name;
            continue;
        }
        EXPECT_GT(ringPixels, 10) << c.name;
        const QPoint centre = dialog.m_graph.PointPosition(static_cast<size_t>(c.marked));
        const int r = dialog.m_graph.RingRadius();
        // The pixel one radius to the right of the point lies on the ring, so this ties the ring
        // to the marked point and not just to the plot.
        EXPECT_EQ(picture.pixelColor(centre + QPoint(r, 0)), CGraph::WarningColor()) << c.name;
        const auto percent = [](double v) { return FormatScaled(static_cast<int>(v), 2); };
        // The text counts points from 1. For "falls at the third" the values are 3, 40.00, 2 and
        // 50.00: the marked point first, then the one before it.
        EXPECT_EQ(dialog.WarningText(), FormatMessageText(Message("IDS_TFE_NOT_RISING"),
                                                          {c.marked + 1, percent(c.x[static_cast<size_t>(c.marked)]),
                                                           c.marked, percent(c.x[static_cast<size_t>(c.marked) - 1])}))
            << c.name;
    }

    // Opened from a file: flagged, then a good file clears the flag.
    CTableFileDialog dialog;
    dialog.show();
    // X goes 0, 60, 40, 100, so the point at index 2 is the first that does not rise.
    m_files.answer = Put("falling.txt", "{\n0, 0\n60, 50\n40, 60\n100, 100\n}\n");
    Click(dialog, 1029);
    EXPECT_EQ(dialog.m_graph.m_nMarkedPoint, 2);
    EXPECT_TRUE(dialog.WarningText().contains(QStringLiteral("40.00"))) << dialog.WarningText().toStdString();
    m_files.answer = Put("three.txt", kThreePoints);
    Click(dialog, 1029);
    EXPECT_EQ(dialog.m_graph.m_nMarkedPoint, -1);
    EXPECT_FALSE(DlgItem(&dialog, 1031)->isVisible());
    // A table that does not rise is told only in the dialog itself. No message box appears, and
    // the file is still taken.
    EXPECT_TRUE(TestSupport::RecordedMessageBoxes().isEmpty());
}

TEST_F(TableFileDialogTest, OpeningTellsHowManyLinesWereSkippedAndTheFirst)
{
    CTableFileDialog dialog;
    dialog.show();
    m_files.answer = Put("skips.txt", "{\n0, 0\n25;30\n50, 80\nabc, 1\n100, 100\n}\n");
    Click(dialog, 1029);
    EXPECT_EQ(TestSupport::RecordedMessageBoxes(),
              QStringList{FormatMessageText(Message("IDS_TFE_SKIPPED"), {2, 3, QStringLiteral("25;30")})});
    // The points that were read are taken.
    EXPECT_EQ(Shown(dialog), (std::vector<QPointF>{{0, 0}, {50, 80}, {100, 100}}));
}

TEST(TableCheck, NamesEachEnabledTableOfTypeVWhoseXDoesNotRise)
{
    // Enables the table with X at 0, 60 and 40 %, so the third point is the first that does not
    // rise.
    const auto falling = [](CParTypeV& set, int table) {
        set.m_anTableEnable[table] = 1;
        set.m_anTableSize[table] = 3;
        set.m_anTableX[table][0] = 0;
        set.m_anTableX[table][1] = 600000;
        set.m_anTableX[table][2] = 400000;
    };
    const QString inputTable = LangText(QStringLiteral("IDS_SEC7"));
    const QString output2Table = LangText(QStringLiteral("IDS_SEC9"));
    // Built from the table's name, the number and X of the falling point, then those of the point
    // before it, with both numbers counted from 1.
    const QString line0 = FormatMessageText(Message("IDS_MSG_TABLE_NOT_RISING"),
                                            {inputTable, 3, QStringLiteral("40.00"), 2, QStringLiteral("60.00")});
    {
        CParTypeV set;
        EXPECT_TRUE(NonRisingTables(set).isEmpty());
        falling(set, 0);
        EXPECT_EQ(NonRisingTables(set), QStringList{line0});
        falling(set, 2);
        // Stops before at(1), which needs a second entry. The lines follow the order of the
        // tables.
        ASSERT_EQ(NonRisingTables(set).size(), 2);
        EXPECT_TRUE(NonRisingTables(set).at(1).startsWith(output2Table));
        // A table the device does not use is not its concern.
        set.m_anTableEnable[2] = 0;
        EXPECT_EQ(NonRisingTables(set), QStringList{line0});
        // Only the points the table holds count, whatever the size says.
        set.m_anTableSize[0] = 2;
        // With size 2 only 0 and 60 % are left, which rise, although the 40 % is still stored
        // behind them.
        EXPECT_TRUE(NonRisingTables(set).isEmpty());
        // A size far beyond the arrays must not lead to reading past them. The fall at the third
        // point is still found.
        set.m_anTableSize[0] = 5000;
        EXPECT_FALSE(NonRisingTables(set).isEmpty());
    }
    // The other types download no tables.
    for (int type = 1; type < CDeviceType::kTypeCount; ++type) {
        std::unique_ptr<CParBase> set = CreateParameterSet(type);
        ASSERT_TRUE(set);
        // If one of these sets can be treated as a CParTypeV, a falling table is put in, so an
        // empty result shows that the type decides and not the lack of a fault.
        if (auto* v = dynamic_cast<CParTypeV*>(set.get()))
            falling(*v, 0);
        EXPECT_TRUE(NonRisingTables(*set).isEmpty()) << type;
    }
}

TEST(TableCheck, TheDownloadQuestionNamesTheTablesAndNoStopsIt)
{
    CParTypeV set;
    // No question is needed when no table is flagged, and the answer is then yes. The handler that
    // records questions is installed only later.
    EXPECT_TRUE(ConfirmTablesBeforeDownload(set));
    set.m_anTableEnable[1] = 1;
    set.m_anTableSize[1] = 2;
    set.m_anTableX[1][0] = 100000;
    // Two equal X values are enough to raise the question.
    set.m_anTableX[1][1] = 100000;
    for (const int answer : {int(IDYES), int(IDNO)}) {
        QStringList asked;
        // The handler refers to local variables of this round, so it must not stay installed after
        // the round ends.
        const MessageBoxHandler previous =
            SetMessageBoxHandler([&](const QString& text, const QString&, MessageIcon, MessageButtons buttons) {
                EXPECT_EQ(buttons, MessageButtons::YesNo);
                asked << text;
                return answer;
            });
        EXPECT_EQ(ConfirmTablesBeforeDownload(set), answer == IDYES);
        // Put back before the ASSERT below, which could leave the test early and would otherwise
        // keep the handler in place.
        SetMessageBoxHandler(previous);
        ASSERT_EQ(asked.size(), 1);
        // The tables are joined with one line each, so the question carries the same texts as
        // NonRisingTables gives.
        EXPECT_EQ(asked[0], FormatMessageText(Message("IDS_MSG_DOWNLOAD_TABLES_NOT_RISING"),
                                              {NonRisingTables(set).join(QLatin1Char('\n'))}));
        EXPECT_TRUE(asked[0].contains(LangText(QStringLiteral("IDS_SEC8"))));
    }
}
