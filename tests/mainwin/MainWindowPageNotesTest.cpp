// The loop test and the fine adjustment say why they are not available, as
// the window's state, the Editing box and the device decide, in both
// languages; pictures of each page with its note.
#include "MainWindowTestSupport.h"

#include "language/LanguageModule.h"
#include "pages/Templates.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

using namespace MainWindowTest;

namespace
{
class PageNotes : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }

    // The page on its tab, as the user sees it, into a picture; its note
    // fits its place and no other control of the page shows over it.
    void Shoot(CNVXDlg& window, QWidget& page, int tab, int noteId, const char* name)
    {
        window.m_deviceTab.setCurrentIndex(tab);
        QApplication::processEvents();
        const auto* note = DlgItem<QLabel>(&page, noteId);
        ASSERT_TRUE(note->isVisibleTo(&page));
        const QRect needed =
            QFontMetrics(note->font()).boundingRect(QRect(0, 0, note->width(), 1000), Qt::TextWordWrap, note->text());
        EXPECT_LE(needed.height(), note->height()) << note->text().toStdString();
        EXPECT_TRUE(page.rect().contains(note->geometry()));
        for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != note && w->isVisibleTo(&page)) {
                EXPECT_FALSE(w->geometry().intersects(note->geometry())) << ControlId(w);
            }
        }
        const QString file =
            QString::fromLatin1(name) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
        EXPECT_TRUE(page.grab().save(ShotPath(file)));
    }
};

QString Note(const char* key)
{
    return LangText(QString::fromLatin1(key));
}
} // namespace

TEST_P(PageNotes, EachPageSaysWhyItIsNotAvailable)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    CAOTestPage& loop = window->m_aoTestPage;
    CAdjustInputPage& adjust = window->m_adjustPage;
    EXPECT_EQ(loop.NoteText(), Note("IDS_LOOP_NOTE_OFFLINE"));
    EXPECT_EQ(adjust.NoteText(), Note("IDS_ADJUST_NOTE_OFFLINE"));
    Shoot(*window, loop, 5, LoopTestIds::Note, "loop-test-note-offline");

    // Online, Editing off: the loop test is there, the adjustment waits for
    // Editing.
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_deviceTab.setCurrentIndex(4);
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(loop.NoteText(), QString());
    EXPECT_EQ(adjust.NoteText(), Note("IDS_ADJUST_NOTE_EDITING"));
    Shoot(*window, adjust, 4, AdjustPageIds::Note, "fine-adjustment-note-editing");

    // Editing checked: the other way round, at once.
    window->EditingBox()->click();
    ASSERT_TRUE(window->EditingBox()->isChecked());
    EXPECT_EQ(loop.NoteText(), Note("IDS_LOOP_NOTE_EDITING"));
    EXPECT_EQ(adjust.NoteText(), QString());
    EXPECT_TRUE(adjust.Slider(AdjustPageIds::InputZero)->isEnabled());
    Shoot(*window, loop, 5, LoopTestIds::Note, "loop-test-note-editing");
    window->EditingBox()->click();

    // The device locks its settings: neither page can act.
    device.Sim().SetLocked(true);
    ASSERT_TRUE(WaitFor([&] { return !loop.NoteText().isEmpty(); }));
    ASSERT_TRUE(WaitForPolls(*window, 1));
    EXPECT_EQ(loop.NoteText(), Note("IDS_LOOP_NOTE_LOCKED"));
    EXPECT_EQ(adjust.NoteText(), Note("IDS_ADJUST_NOTE_LOCKED"));
    Shoot(*window, loop, 5, LoopTestIds::Note, "loop-test-note-locked");
    Shoot(*window, adjust, 4, AdjustPageIds::Note, "fine-adjustment-note-locked");
    device.Sim().SetLocked(false);
    ASSERT_TRUE(WaitFor([&] { return loop.NoteText().isEmpty(); }));

    // The outputs held fixed by the loop test: the adjustment waits for
    // their return.
    window->m_deviceTab.setCurrentIndex(5);
    DlgItem<QPushButton>(&loop, LoopTestIds::FixedOutput)->click();
    ASSERT_TRUE(WaitFor([&] { return adjust.NoteText() == Note("IDS_ADJUST_NOTE_FIXED"); }));
    EXPECT_EQ(loop.NoteText(), QString());
    Shoot(*window, adjust, 4, AdjustPageIds::Note, "fine-adjustment-note-fixed");
    window->m_deviceTab.setCurrentIndex(5);
    DlgItem<QPushButton>(&loop, LoopTestIds::Normal)->click();
    ASSERT_TRUE(WaitFor([&] { return adjust.NoteText() == Note("IDS_ADJUST_NOTE_EDITING"); }));
    EXPECT_EQ(device.Sim().OperatingMode(), 0);

    // A port that goes away: neither, for that reason.
    device.Sim().HangUp();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 1; }, 20000));
    EXPECT_EQ(loop.NoteText(), Note("IDS_LOOP_NOTE_OFFLINE"));
    EXPECT_EQ(adjust.NoteText(), Note("IDS_ADJUST_NOTE_OFFLINE"));
}

INSTANTIATE_TEST_SUITE_P(Languages, PageNotes, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
