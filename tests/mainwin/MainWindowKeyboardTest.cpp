// The main window from the keyboard: the order Tab follows, lists that Tab
// leaves, and the buttons' mnemonics in both languages.
#include "MainWindowTestSupport.h"

#include "language/LanguageModule.h"
#include "pages/Templates.h"
#include "widgets/DialogTemplate.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTest>
#include <map>

using namespace MainWindowTest;

namespace
{
QString Name(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (ControlId(w) >= 0)
        name += QLatin1Char(' ') + QString::number(ControlId(w));
    return name;
}

// The controls Tab reaches from the first, one round, as their names.
QStringList TabRound(QWidget* first, int limit = 80)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList round;
    QWidget* current = QApplication::focusWidget();
    for (int i = 0; i < limit && current; ++i) {
        round << Name(current);
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
        if (current == first)
            break;
    }
    return round;
}

QStringList Names(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* w : widgets)
        names << Name(w);
    return names;
}

// The controls of a page's template that Tab can reach now, in template
// order.
QList<QWidget*> PageStops(QWidget& page, const DIALOGTEMPLATE& tmpl)
{
    QList<QWidget*> stops;
    for (const TEMPLATECONTROL& c : tmpl.vecControls) {
        QWidget* w = DlgItem(&page, c.nId);
        if (w && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            stops << w;
    }
    return stops;
}

// A dialog text of the window's own language file.
QString LangGuiText(int dialog, int control)
{
    return g_pResourceDatabase ? g_pResourceDatabase->GetGuiText(dialog, control) : QString();
}

void ActivateWindow(QWidget& window)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
} // namespace

// Offline: the device pane top to bottom, the buttons between the panes,
// then the file pane; the lists are left by Tab like any control.
TEST(MainWindowKeyboard, TabGoesThroughThePanesLeftToRightTopToBottom)
{
    Window window;
    ActivateWindow(*window);
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    QList<QWidget*> expected = {
        window->Button(MainIds::Connect),     window->Button(MainIds::Settings), window->EditingBox(),
        window->m_deviceTab.tabBar(),         &window->m_aDevicePages[0].m_list, window->Button(MainIds::Language),
        window->Button(MainIds::OpenFile),    window->Button(MainIds::SaveFile), window->ModelName(),
        window->Button(MainIds::SelectModel), window->m_fileTab.tabBar(),        &window->m_fileSettingPage.m_list};
    EXPECT_EQ(TabRound(window->Button(MainIds::Connect)), Names(expected));
}

// Online on the loop test tab: the channel box and the page's controls
// follow the device tabs; the transfer buttons come after the device pane.
TEST(MainWindowKeyboard, TheShownDevicePageComesBetweenItsTabsAndTheTransferButtons)
{
    Device device('V');
    Window window(nullptr, 5, 6);
    ActivateWindow(*window);
    ASSERT_TRUE(window.ConnectTo(device));
    QList<QWidget*> expected = {window->Button(MainIds::Connect), window->Button(MainIds::Settings),
                                window->EditingBox(), window->ChannelBox(), window->m_deviceTab.tabBar()};
    expected << PageStops(window->m_aoTestPage, g_dlgAOTestPage);
    // Fixed I/O. at least (the values wait for it).
    ASSERT_GT(expected.size(), 5);
    expected << window->Button(MainIds::Upload) << window->Button(MainIds::Compare) << window->Button(MainIds::OpenFile)
             << window->Button(MainIds::SaveFile) << window->ModelName() << window->Button(MainIds::SelectModel)
             << window->m_fileTab.tabBar() << &window->m_fileSettingPage.m_list;
    // The section button of a table tab (enabled only for an enabled table).
    if (window->m_fileSettingPage.SectionButton()->isEnabled())
        expected << window->m_fileSettingPage.SectionButton();
    EXPECT_EQ(TabRound(window->Button(MainIds::Connect)), Names(expected));
}

namespace
{
// Every button, check box and radio button the window shows now: its text
// has a mnemonic, no other shown one has the same, and Alt with it reaches
// the control (when enabled) without any doubt.
void ExpectMnemonicsReachTheButtons(CNVXDlg& window, const char* where)
{
    std::map<QString, QString> owners;
    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (!button->isVisible() || ControlId(button) < 0 || button->text().isEmpty())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        EXPECT_FALSE(key.isEmpty()) << where << ": no mnemonic in \"" << button->text().toStdString() << "\"";
        if (key.isEmpty())
            continue;
        const QString name = key.toString();
        const auto [it, fresh] = owners.emplace(name, button->text());
        EXPECT_TRUE(fresh) << where << ": " << name.toStdString() << " in \"" << button->text().toStdString()
                           << "\" and \"" << it->second.toStdString() << "\"";
        if (!button->isEnabled())
            continue;
        // The shortcut arrives at the button, unambiguous; it is kept from
        // clicking (a click would run the command).
        struct Catcher : QObject
        {
            int shortcuts = 0;
            bool ambiguous = false;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() != QEvent::Shortcut)
                    return false;
                ++shortcuts;
                ambiguous = ambiguous || static_cast<QShortcutEvent*>(e)->isAmbiguous();
                return true;
            }
        } catcher;
        button->installEventFilter(&catcher);
        QTest::keyClick(&window, static_cast<Qt::Key>(key[0].key()), Qt::AltModifier);
        button->removeEventFilter(&catcher);
        EXPECT_EQ(catcher.shortcuts, 1) << where << ": " << button->text().toStdString();
        EXPECT_FALSE(catcher.ambiguous) << where << ": " << button->text().toStdString();
    }
}
} // namespace

// The window is built as the program builds it: with no language file read
// before its own, so the pages take their texts from it too.
TEST(MainWindowKeyboard, EveryButtonHasItsOwnMnemonicOnEveryTabInBothLanguages)
{
    CResourceDatabase* const tests = g_pResourceDatabase;
    for (const int language : {0, 1}) {
        LoadLanguageModule(language);
        for (int deviceTab = 0; deviceTab < 7; ++deviceTab) {
            // File tab 6: a table section with its section button.
            g_pResourceDatabase = nullptr;
            Window window(nullptr, deviceTab, 6);
            ActivateWindow(*window);
            EXPECT_EQ(DlgItem<QPushButton>(&window->m_adjustPage, AdjustPageIds::RestoreInput)->text(),
                      LangGuiText(130, 1085));
            EXPECT_EQ(DlgItem<QPushButton>(&window->m_aoTestPage, LoopTestIds::Set)->text(), LangGuiText(139, 1067));
            EXPECT_EQ(window->m_trendPage.RecordButton()->text(), LangGuiText(145, 1203));
            ASSERT_TRUE(window->m_fileSettingPage.SectionButton()->isVisible());
            const std::string where = (language ? "ja tab " : "en tab ") + std::to_string(deviceTab);
            ExpectMnemonicsReachTheButtons(*window, where.c_str());
        }
    }
    g_pResourceDatabase = tests;
    LoadLanguageModule(0);
}

// Restore on the fine adjustment page writes back what the device held
// when the page first showed it in this connection; a new connection
// takes the next values read as found.
TEST(MainWindowAdjustment, RestoreWritesBackTheTrimFoundInThisConnection)
{
    Device device('V');
    Window window(nullptr, 4);
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(WaitFor([&] { return window->m_adjustPage.HasAsFound(); }));
    const QByteArray found = device.Sim().Value(1, 81);
    auto* zero = window->m_adjustPage.Slider(AdjustPageIds::InputZero);
    // Editing is allowed from the next poll's record on.
    ASSERT_TRUE(WaitFor([&] { return zero->isEnabled(); }));
    zero->setValue(zero->value() + 250);
    ASSERT_TRUE(WaitFor([&] { return device.Sim().Value(1, 81) != found; }));
    auto* restore = DlgItem<QPushButton>(&window->m_adjustPage, AdjustPageIds::RestoreInput);
    ASSERT_TRUE(restore->isEnabled());
    restore->click();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().Value(1, 81) == found; }));

    // Another connection: the values it reads are the ones found now.
    window->OnConnect();
    EXPECT_FALSE(window->m_adjustPage.HasAsFound());
    ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
    device.Sim().SetValue(1, 81, "2500 1000000");
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitFor([&] { return window->m_adjustPage.HasAsFound(); }));
    EXPECT_EQ(window->m_adjustPage.AsFound().m_anInputZero[0], 2500);
}
