// What the window says about the link, in both languages: the link state
// follows the device's answers (checking, online, no answer, unknown model),
// a download that failed part-way is told as such and again on the next
// connection, a failed return to normal operation is told before the
// question comes again, the as-found read has its own progress text and a
// port that cannot be opened is named with the system's reason.
#include "MainWindowTestSupport.h"

#include "device/AsFoundBackup.h"
#include "language/LanguageModule.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "shell/WidgetMessageBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>

using namespace MainWindowTest;

namespace
{
class LinkTruth : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

QString Text(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

QString Msg(const char* key)
{
    return LangMessage(QString::fromLatin1(key));
}

void ExpectLabelFits(const QLabel* label)
{
    const QFontMetrics fm(label->font());
    // A label that wraps its text has its lines; any other one line.
    if (label->wordWrap())
        EXPECT_LE(fm.boundingRect(QRect(QPoint(0, 0), label->size()), Qt::TextWordWrap, label->text()).height(),
                  label->height())
            << label->text().toStdString();
    else
        EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
}

// A picture of a message box as the program shows it.
void ShootBox(const QString& text, MessageIcon icon, MessageButtons buttons, const QString& name)
{
    const std::unique_ptr<QMessageBox> box = CreateWidgetMessageBox(text, QString(), icon, buttons);
    box->show();
    QApplication::processEvents();
    for (QAbstractButton* button : box->buttons())
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_TRUE(box->grab().save(ShotPath(name)));
}

// A device that slows each answer a little, so that a test can act while
// a transfer runs.
CSimOptions Slow()
{
    CSimOptions options = Device::Options('V');
    options.m_nTurnaroundMs = 1;
    return options;
}

// A device that answers nothing while its faults are on.
CSimOptions Silent()
{
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    return options;
}

// Runs a download of the window's file set, answering its preview with
// Write, and lets the device fall silent once the writing has begun: from
// the preview on each answer is slowed, so that the test sees the setting
// mode before the first setting is written; the device is quick before and
// after (a silent device answers nothing anyway).
bool DownloadUntilTheDeviceFallsSilent(Window& window, Device& device)
{
    bool previewed = false;
    window.m_onModal = [&](QDialog&) {
        previewed = true;
        device.Sim().SetTurnaround(10);
        return static_cast<int>(QDialog::Accepted);
    };
    window->EditingBox()->click();
    window->Button(MainIds::Download)->click();
    const bool writing =
        window->IsOperationRunning() && WaitFor([&] { return !device.Sim().ModeHistory().empty(); }, 60000);
    device.Sim().SetFaults(true);
    device.Sim().SetTurnaround(0);
    window.m_onModal = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
    EXPECT_TRUE(previewed);
    return writing && previewed && window.WaitForOperationEnd(60000);
}
} // namespace

TEST_P(LinkTruth, TheLinkStateIsOnlineOnlyWhileTheDeviceAnswers)
{
    Boxes boxes;
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    device.Sim().SetFaults(false);
    Window window;
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE1"));

    // Connected, before any poll has answered: neither online nor silent.
    window->m_strPortOverride = device.Port();
    window->OnConnect();
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE_CHECKING"));
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }));
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE2"));
    EXPECT_EQ(window->LinkState()->palette().color(QPalette::Window), QColor(180, 180, 255));

    // The port stays open, the device falls silent. (The poll it falls
    // silent in may have had answers: that one is not yet "no answer".)
    device.Sim().SetFaults(true);
    ASSERT_TRUE(WaitFor(
        [&] { return window->State() == 1 && window->LinkStateText() == Text("IDS_COM_STATE_NO_ANSWER"); }, 15000));
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE_NO_ANSWER"));
    EXPECT_NE(window->LinkStateText(), Text("IDS_COM_STATE2"));
    EXPECT_EQ(window->StatusLine()->text(), Msg("IDS_MSG_DISCONNECT"));
    // The timer never brings the online text back meanwhile, and the
    // reason stays in sight.
    for (int i = 0; i < 4; ++i) {
        window->OnTimer();
        EXPECT_EQ(window->LinkState()->text(), Text("IDS_COM_STATE_NO_ANSWER"));
        EXPECT_TRUE(window->StatusLine()->isVisible());
    }
    window->ShowSteadyLinkState();
    EXPECT_EQ(window->LinkState()->text(), Text("IDS_COM_STATE_NO_ANSWER"));
    EXPECT_EQ(window->LinkState()->palette().color(QPalette::Window), QColor(255, 200, 150));
    ExpectLabelFits(window->LinkState());
    ExpectLabelFits(window->StatusLine());
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-no-answer"))));

    // Answering again: online again.
    device.Sim().SetFaults(false);
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2; }, 15000));
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE2"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(LinkTruth, AnUnknownIdentityIsNamedNotTakenForACableFault)
{
    Boxes boxes;
    Device device('V');
    device.Sim().SetIdentity("ZN4KX-9 Ver.1.00");
    Window window;
    window->m_strPortOverride = device.Port();
    window->OnConnect();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 1; }, 15000));
    const QString expected = FormatMessageText(Msg("IDS_MSG_UNKNOWN_MODEL"), {QStringLiteral("ZN4KX-9 Ver.1.00")});
    if (GetParam() == 0) {
        EXPECT_EQ(expected,
                  QStringLiteral("The device answers as \"ZN4KX-9 Ver.1.00\", a model this program does not know."));
    }
    EXPECT_TRUE(expected.contains(QLatin1String("ZN4KX-9 Ver.1.00")));
    EXPECT_EQ(window->StatusLine()->text(), expected);
    EXPECT_EQ(window->LinkStateText(), Text("IDS_COM_STATE_UNKNOWN"));
    // The reason stays in the pane while the state lasts: no tick hides it.
    for (int tick = 0; tick < 4; ++tick) {
        window->OnTimer();
        EXPECT_TRUE(window->StatusLine()->isVisible()) << tick;
        EXPECT_EQ(window->StatusLine()->text(), expected) << tick;
        EXPECT_EQ(window->LinkState()->text(), Text("IDS_COM_STATE_UNKNOWN")) << tick;
    }
    window->ShowSteadyLinkState();
    ExpectLabelFits(window->LinkState());
    ExpectLabelFits(window->StatusLine());
    ASSERT_TRUE(window->grab().save(ShotPath(Name("main-window-unknown-model"))));

    // Another device answers in its place: the text follows at once.
    device.Sim().SetIdentity("ZZ-1");
    ASSERT_TRUE(WaitFor([&] { return window->StatusLine()->text().contains(QLatin1String("ZZ-1")); }, 15000));
    EXPECT_EQ(window->State(), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(LinkTruth, AFailedDownloadIsToldWithItsBackupAndAgainOnEachConnectionUntilOneSucceeds)
{
    CAsFoundBackup::SetEnabled(true);
    const NoIncompleteDownload noRecord;
    Boxes boxes;
    Device device(Silent());
    device.Sim().SetFaults(false);
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    Window window(std::move(set));
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(DownloadUntilTheDeviceFallsSilent(window, device));

    std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    const QString first = shown[0].text;
    const QString reason = Msg("IDS_MSG_GICOMMAND_NOT_RESPONDING");
    EXPECT_TRUE(first.startsWith(FormatMessageText(Msg("IDS_MSG_DOWNLOAD_INCOMPLETE"), {reason})))
        << first.toStdString();
    // The backup named is the file the download saved first.
    const QString mixed = Msg("IDS_MSG_DOWNLOAD_MIXED");
    const QString backup = first.section(QLatin1Char('\n'), -2, -2);
    EXPECT_TRUE(backup.endsWith(QLatin1String(".cfg"))) << first.toStdString();
    EXPECT_TRUE(QFileInfo(backup).isFile()) << backup.toStdString();
    EXPECT_TRUE(backup.startsWith(CAsFoundBackup::DefaultRoot())) << backup.toStdString();
    EXPECT_TRUE(first.endsWith(FormatMessageText(mixed, {backup}))) << first.toStdString();
    ShootBox(first, MessageIcon::Error, MessageButtons::Ok, Name("download-incomplete"));

    // Each new connection tells it again, without the old reason, once the
    // device has been returned to normal operation.
    device.Sim().SetFaults(false);
    for (int round = 0; round < 2; ++round) {
        window->OnConnect();
        ASSERT_FALSE(window->IsConnected());
        window->m_strPortOverride = device.Port();
        window->OnConnect();
        ASSERT_TRUE(WaitFor([&] { return boxes.Count() > 0; }));
        shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u) << round;
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(shown[0].text, Msg("IDS_MSG_DOWNLOAD_INCOMPLETE_EARLIER") + QLatin1Char('\n') +
                                     Msg("IDS_MSG_RETURNED_TO_NORMAL") + QStringLiteral("\n\n") +
                                     FormatMessageText(mixed, {backup}));
        EXPECT_EQ(device.Sim().OperatingMode(), 0);
        ASSERT_TRUE(WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }));
        EXPECT_EQ(boxes.Count(), 0u);
    }
    ShootBox(shown[0].text, MessageIcon::Warning, MessageButtons::Ok, Name("download-incomplete-reminder"));

    // A download that goes through ends it.
    window->EditingBox()->setChecked(true);
    window->OnEditing();
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    for (const Box& box : boxes.Take())
        ADD_FAILURE() << box.text.toStdString();
    window->OnConnect();
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(LinkTruth, ADownloadWithoutABackupSaysThatNoneWasTaken)
{
    CAsFoundBackup::SetEnabled(false);
    const NoIncompleteDownload noRecord;
    Boxes boxes;
    Device device(Silent());
    device.Sim().SetFaults(false);
    // A file that differs from the device, so the preview has something to write.
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    Window window(std::move(set));
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(DownloadUntilTheDeviceFallsSilent(window, device));
    CAsFoundBackup::SetEnabled(true);
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              FormatMessageText(Msg("IDS_MSG_DOWNLOAD_INCOMPLETE"), {Msg("IDS_MSG_GICOMMAND_NOT_RESPONDING")}) +
                  QStringLiteral("\n\n") + Msg("IDS_MSG_DOWNLOAD_MIXED_NO_BACKUP"));
}

TEST_P(LinkTruth, TheAsFoundReadHasItsOwnProgressText)
{
    CAsFoundBackup::SetEnabled(true);
    Boxes boxes;
    Device device(Slow());
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    Window window(std::move(set));
    window.m_onModal = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    window->Button(MainIds::Download)->click();
    QStringList seen;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (window->IsOperationRunning()) {
                window->OnTimer();
                if (seen.isEmpty() || seen.last() != window->StatusLine()->text())
                    seen << window->StatusLine()->text();
            }
            return !window->IsOperationRunning() && window->State() != 3;
        },
        60000));
    // Reading first, then writing, then reading back; never another order.
    const QStringList expected = {Msg("IDS_MSG_READ_AS_FOUND"), Msg("IDS_MSG_DOWNLOAD"),
                                  LangText(QStringLiteral("IDS_VERIFYING"))};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_P(LinkTruth, AFailedReturnToNormalSaysTheOutputsMayStillBeFixedAndAsksAgain)
{
    Boxes boxes;
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    device.Sim().SetFaults(false);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_aoTestPage.OnFixedOutput();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 2; }));
    // A poll that read the status before the outputs were fixed is past.
    ASSERT_TRUE(WaitForPolls(*window, 3));
    ASSERT_TRUE(window->m_aoTestPage.IsOutputFixed());
    boxes.Take();
    device.Sim().SetFaults(true);

    // Yes (return first), which fails; then Cancel: still connected.
    boxes.Answer(IDYES);
    boxes.Answer(IDCANCEL);
    window->Button(MainIds::Connect)->click();
    std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    const QString question = FormatMessageText(Msg("IDS_MSG_RETURN_TO_NORMAL"), {});
    EXPECT_EQ(shown[0].text, question);
    const QString failed =
        FormatMessageText(Msg("IDS_MSG_RETURN_TO_NORMAL_FAILED"), {Msg("IDS_MSG_GICOMMAND_NOT_RESPONDING")});
    EXPECT_EQ(shown[1].text, failed + QStringLiteral("\n\n") + question);
    EXPECT_EQ(shown[1].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(window->IsConnected());
    ShootBox(shown[1].text, shown[1].icon, shown[1].buttons, Name("return-to-normal-failed"));

    // Closing: Yes fails again, No closes with the outputs left fixed.
    boxes.Answer(IDYES);
    boxes.Answer(IDNO);
    window->close();
    shown = boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, failed + QStringLiteral("\n\n") + question);
    EXPECT_FALSE(window->isVisible());
}

TEST_P(LinkTruth, APortThatCannotBeOpenedIsNamedWithTheSystemsReason)
{
    Boxes boxes;
    QTemporaryDir dir;
    Device device('V');
    struct Case
    {
        QString port;
        int error;
        const char* hint;
    };
    // The simulator's port held open by another window: busy.
    Window holder;
    ASSERT_TRUE(holder.ConnectTo(device));
    const Case cases[] = {
        {dir.filePath(QStringLiteral("no-such-port")), ENOENT, nullptr},
        {device.Port(), EBUSY, "IDS_MSG_COM_BUSY"},
    };
    for (const Case& c : cases) {
        Window window;
        window->m_strPortOverride = c.port;
        window->OnConnect();
        ASSERT_TRUE(WaitFor([&] { return !window->IsConnected(); })) << c.port.toStdString();
        const std::vector<Box> shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u) << c.port.toStdString();
        // A path is its own device file.
        QStringList lines = {FormatMessageText(Msg("IDS_MSG_CANNOT_OPEN_COM"), {c.port}),
                             FormatMessageText(Msg("IDS_MSG_CANNOT_OPEN_COM_REASON"),
                                               {c.port, CMessageFormatter(c.error).m_strMessage})};
        if (c.hint)
            lines << Msg(c.hint);
        EXPECT_EQ(shown[0].text, lines.join(QLatin1Char('\n')));
        EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LinkTruth, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});
