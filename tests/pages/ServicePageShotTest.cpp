// Pictures of the loop test and the fine adjustment page on a connected
// type V transmitter, in both languages, written into the build folder for
// a look by eye; the checks hold what such a look checks: every control
// where its template puts it and no text cut.
#include "PageTestSupport.h"
#include "TemplateCheck.h"
#include "pages/AOTestPage.h"
#include "pages/AdjustInputPage.h"
#include "pages/Templates.h"

#include "platform/TickCount.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace
{
using PageTest::Language;
using PageTest::PolledDevice;
using PageTest::ShotPath;

// Every visible text of the page fits its control.
void ExpectTextsFit(const QWidget& page)
{
    // Only direct children come up here, so a control nested inside another widget goes
    // unmeasured.
    for (QObject* child : page.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // The tests never show the page, so isVisible() would be false for every child and the
        // loop would check nothing; isVisibleTo() tells whether the child would appear if the page
        // did.
        if (!w || ControlId(w) < 0 || !w->isVisibleTo(&page))
            continue;
        const QFontMetrics fm(w->font());
        const int id = ControlId(w);
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << id << " " << label->text().toStdString();
            EXPECT_LE(fm.height(), label->height()) << id;
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
            // The size hint counts the round indicator and its spacing, which the width of the
            // text alone would miss.
            EXPECT_LE(radio->sizeHint().width(), radio->width()) << id << " " << radio->text().toStdString();
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(button->text()) + 8, button->width())
                << id << " " << button->text().toStdString();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(group->title()) + 16, group->width()) << id;
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // A field is measured against a fixed sample, not its present content, so an empty one
            // is checked too.
            EXPECT_LE(fm.horizontalAdvance(QStringLiteral("-100.00")), edit->width()) << id;
        }
    }
}

// The parameter is the language, 0 for English and 1 for Japanese; it also goes into the picture's
// name, so neither run overwrites the other's.
class ServicePageShots : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(ServicePageShots, LoopTestWithTheOutputsFixed)
{
    Language language(GetParam());
    PolledDevice dev('V');
    CAOTestPage page;
    page.m_runJob = dev.RunJobsNow();
    page.ShowDevice(*dev.Poll());
    DlgItem<QPushButton>(&page, 1065)->click();
    page.ShowDevice(*dev.Poll());
    DlgItem<QPushButton>(&page, 1103)->click();
    page.Edit(3)->setText(QStringLiteral("104.99"));
    DlgItem<QPushButton>(&page, 1067)->click();
    page.ShowDevice(*dev.Poll());
    ASSERT_FALSE(page.m_bPending);
    // The simulator holds ten-thousandths: 104.99 * 10000 = 1049900. A fatal check, so no picture
    // is taken of a page whose value did not arrive.
    ASSERT_EQ(dev.Sim().Value(4, 5), QByteArray("1049900"));

    const QImage shot = page.grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("loop-test-page", GetParam())));
    // Edges are scaled before the width is taken: with a base width of 6, a control at x 7 and 7
    // wide runs from 11 to 21, 10 pixels and not 11.
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgAOTestPage);
    ExpectTextsFit(page);
    EXPECT_TRUE(DlgItem(&page, 1067)->isVisibleTo(&page));
    page.ReturnToNormal();
}

TEST_P(ServicePageShots, FineAdjustmentOfADevice)
{
    Language language(GetParam());
    PolledDevice dev('V');
    // These must be in the simulator before the poll below. The first number is in ten-thousandths
    // of a percent, so 12340 reads 1.234% on the page.
    dev.Sim().SetValue(1, 81, "12340 1002500");
    dev.Sim().SetValue(1, 91, "-1500");
    dev.Sim().SetValue(1, 92, "998000");
    CAdjustInputPage page;
    page.m_bAllowChanges = true;
    AdvanceTickCount(2000);
    dev.Poll();
    page.ShowAdjust(dev.Device().m_adjust);
    ASSERT_TRUE(page.m_info.m_bValid);
    ASSERT_EQ(DlgItem<QLabel>(&page, 1037)->text(), QStringLiteral("1.234%"));

    const QImage shot = page.grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("fine-adjustment-page", GetParam())));
    // A missing control ends only this helper, as a fatal assertion leaves just its own function;
    // the text check still runs.
    TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgAdjustInputPage);
    ExpectTextsFit(page);
    // The widest readout a type V device can show fits as well.
    const auto* readout = DlgItem<QLabel>(&page, 1038);
    // ExpectTextsFit measured only the text the label holds now.
    EXPECT_LE(QFontMetrics(readout->font()).horizontalAdvance(QStringLiteral("-105.000%")), readout->width());
}

// The generator ends each test's name in the language instead of an index.
INSTANTIATE_TEST_SUITE_P(Languages, ServicePageShots, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 1 ? "Japanese" : "English"); });
