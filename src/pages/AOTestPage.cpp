#include "pages/AOTestPage.h"

#include "device/LoopTestCommands.h"
#include "language/ResourceDatabase.h"
#include "pages/Templates.h"
#include "parameters/ParBase.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "widgets/DialogTexts.h"
#include "widgets/FailureMessage.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <memory>

using namespace LoopTestIds;

namespace
{
// Per channel: caption, edit box, unit label.
const auto& kRowIds = kRows;
// Preset buttons and their values.
const int kPresets[5][2] = {
    {Preset0, 0}, {Preset25, 250000}, {Preset50, 500000}, {Preset75, 750000}, {Preset100, 1000000}};

// Only a status word a poll has read says anything about the device.
bool HasPolledStatus(const CParBase& set)
{
    return set.HasLive(CParBase::kLiveStatus);
}

} // namespace

CAOTestPage::CAOTestPage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgAOTestPage);
    ApplyDialogTexts(g_dlgAOTestPage.nId, this);
    for (int ch = 0; ch < 4; ++ch)
        Edit(ch)->setMaxLength(6);
    Edit(0)->installEventFilter(this);
    KeepNoteReadable();

    auto button = [this](int id) { return DlgItem<QPushButton>(this, id); };
    connect(button(FixedOutput), &QPushButton::clicked, this, [this] { OnFixedOutput(); });
    connect(button(Normal), &QPushButton::clicked, this, [this] { OnNormal(); });
    connect(button(Set), &QPushButton::clicked, this, [this] { OnSet(); });
    for (const auto& preset : kPresets) {
        const int value = preset[1];
        connect(button(preset[0]), &QPushButton::clicked, this, [this, value] { OnPreset(value); });
    }
    // Until a device is shown, the buttons are as the template made them.
    m_bFixedAllowed = button(FixedOutput)->isEnabled();
    m_bNormalAllowed = button(Normal)->isEnabled();
}

CAOTestPage::~CAOTestPage()
{
    if (m_nJobs > 0)
        QApplication::restoreOverrideCursor();
}

QLineEdit* CAOTestPage::Edit(int channel) const
{
    return DlgItem<QLineEdit>(this, kRowIds[channel][1]);
}

bool CAOTestPage::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the first value acts as "Set." and goes no further (no
    // default button of the host takes it as well).
    if (watched == Edit(0) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnSet();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CAOTestPage::ShowDevice(const CParBase& set)
{
    const int status = set.GetStatusWord(0);
    const bool polled = HasPolledStatus(set);
    const bool fixed = (status & CParBase::kStatusOutputFixed) != 0;

    // An empty set handed over while the device does not answer tells
    // nothing about its outputs; only a polled one does, and only one that
    // ran after the page's mode switches on their way.
    if (polled && set.m_bDeviceSide && m_nJobs == 0)
        m_bOutputFixed = fixed;
    m_nStatus = status;
    m_bPolledStatus = polled;
    ApplyStates();

    if (fixed && m_bPending)
        WritePending(set);
    else
        m_bPending = false;
}

void CAOTestPage::SetAccess(const PAGEACCESS& access)
{
    m_access = access;
    ApplyStates();
}

QString CAOTestPage::NoteText() const
{
    return PageNoteText(this, Note);
}

void CAOTestPage::ApplyStates()
{
    const bool fixed = (m_nStatus & CParBase::kStatusOutputFixed) != 0;
    const bool locked = (m_nStatus & CParBase::kStatusLocked) != 0;
    // The page's own flag, whatever its host's state.
    const bool enabled = !testAttribute(Qt::WA_ForceDisabled);

    m_bFixedAllowed = !fixed && !locked && enabled;
    // Without a polled status the page cannot see the fixed state, so the way
    // back to normal operation stays open.
    m_bNormalAllowed = m_bPolledStatus ? fixed : enabled;
    const bool rows = fixed && !locked && enabled;
    DlgItem(this, Set)->setVisible(rows);
    for (const auto& preset : kPresets)
        DlgItem(this, preset[0])->setVisible(rows);
    for (const auto& row : kRowIds)
        for (int id : row)
            DlgItem(this, id)->setVisible(rows);
    ApplyButtonStates();

    // Why the loop test is not available, where the rows would stand: the
    // host's reasons for disabling the page first, then the device's.
    const char* key = nullptr;
    if (!enabled)
        key = m_access.bBusy      ? "IDS_NOTE_BUSY"
              : !m_access.bOnline ? "IDS_LOOP_NOTE_OFFLINE"
              : m_access.bEditing ? "IDS_LOOP_NOTE_EDITING"
                                  : nullptr;
    else if (locked)
        key = fixed ? "IDS_LOOP_NOTE_LOCKED_FIXED" : "IDS_LOOP_NOTE_LOCKED";
    ShowPageNote(this, Note, key);
}

void CAOTestPage::KeepNoteReadable()
{
    // The host disables the whole page, which greys its texts: the note
    // that says why keeps the colour of an enabled text.
    auto* note = DlgItem<QLabel>(this, Note);
    QPalette look = note->palette();
    look.setColor(QPalette::Disabled, QPalette::WindowText, palette().color(QPalette::Active, QPalette::WindowText));
    note->setPalette(look);
}

void CAOTestPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        KeepNoteReadable();
}

void CAOTestPage::ApplyButtonStates()
{
    // While a command sequence of the page is on its way, no other starts.
    const bool idle = m_nJobs == 0;
    DlgItem(this, FixedOutput)->setEnabled(m_bFixedAllowed && idle);
    DlgItem(this, Normal)->setEnabled(m_bNormalAllowed && idle);
    DlgItem(this, Set)->setEnabled(idle);
    for (const auto& preset : kPresets)
        DlgItem(this, preset[0])->setEnabled(idle);
}

void CAOTestPage::RunJob(LinkWork work, std::function<void(std::exception_ptr)> done)
{
    if (m_nJobs++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyButtonStates();
    m_runJob(this, {std::move(work), [this, done = std::move(done)](std::exception_ptr failure) {
                        if (--m_nJobs == 0)
                            QApplication::restoreOverrideCursor();
                        ApplyButtonStates();
                        done(failure);
                    }});
}

void CAOTestPage::WritePending(const CParBase& set)
{
    m_bPending = false;
    // The values the set refuses are known before anything is sent: the
    // channels before the first refused one are written, that one takes
    // what the device holds.
    int channels = m_nChannels;
    QString refusal;
    for (int ch = 0; ch < m_nChannels; ++ch) {
        try {
            set.CheckTestOutput(m_anValue[ch], ch);
        } catch (const std::exception& e) {
            refusal = FailureText(e);
            channels = ch;
            break;
        }
    }
    if (!m_runJob) {
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, MessageIcon::Warning);
            Edit(channels)->setText(FormatScaled(0, 2));
            m_anValue[channels] = 0;
            m_bPending = true;
        }
        return;
    }
    auto result = std::make_shared<LoopTestCommands::HELDWRITE>();
    const std::array<int, 4> values = {m_anValue[0], m_anValue[1], m_anValue[2], m_anValue[3]};
    const int total = m_nChannels;
    RunJob([=](auto& comm) { *result = LoopTestCommands::WriteHeldOutputs(comm, values, channels, total); },
           [this, result, refusal](std::exception_ptr failure) {
               ShowFailure(failure, MessageIcon::Warning);
               if (result->nFailed < 0)
                   return;
               // Worded here: a refused value, or the link's failure.
               if (result->pFailure)
                   ShowFailure(result->pFailure, MessageIcon::Warning);
               else
                   ShowMessageBox(refusal, MessageIcon::Warning);
               if (!result->pReadFailure) {
                   m_anValue[result->nFailed] = ParseFixedTimes(result->strHeld, 2, 100, false);
                   Edit(result->nFailed)->setText(result->strHeld);
               } else {
                   // The channel keeps its text and value.
                   ShowFailure(result->pReadFailure, MessageIcon::Warning);
               }
               // The next poll in fixed-output mode writes every channel again.
               m_bPending = true;
           });
}

void CAOTestPage::OnFixedOutput()
{
    if (!m_runJob)
        return;
    // Held fixed from the moment the command may have reached the device,
    // even when its answer is lost.
    m_bOutputFixed = true;
    auto held = std::make_shared<QStringList>();
    const int channels = m_nChannels;
    RunJob([held, channels](auto& comm) { LoopTestCommands::FixOutputs(comm, channels, held.get()); },
           [this, held](std::exception_ptr failure) {
               for (int ch = 0; ch < held->size(); ++ch)
                   Edit(ch)->setText(held->at(ch));
               ShowFailure(failure, MessageIcon::Error);
           });
}

void CAOTestPage::ReturnToNormal()
{
    if (!m_runJob)
        return;
    // After the page's jobs on their way (a "Fixed I/O." among them), so
    // the device ends in normal operation; the window goes on meanwhile.
    std::exception_ptr result;
    bool finished = false;
    QEventLoop loop;
    RunJob([](auto& comm) { LoopTestCommands::ReturnToNormal(comm); },
           [&](std::exception_ptr failure) {
               result = failure;
               finished = true;
               loop.quit();
           });
    if (!finished)
        loop.exec();
    if (result)
        std::rethrow_exception(result);
    m_bOutputFixed = false;
}

void CAOTestPage::OnNormal()
{
    if (!m_runJob)
        return;
    RunJob([](auto& comm) { LoopTestCommands::ReturnToNormal(comm); },
           [this](std::exception_ptr failure) {
               if (!failure)
                   m_bOutputFixed = false;
               ShowFailure(failure, MessageIcon::Error);
           });
}

void CAOTestPage::OnPreset(int value)
{
    for (int ch = 0; ch < m_nChannels; ++ch) {
        m_anValue[ch] = value;
        Edit(ch)->setText(FormatScaled(value, 2));
    }
}

void CAOTestPage::OnSet()
{
    static const QString allowed = QStringLiteral("0123456789.-");
    // Channels whose text is no number take what the device holds.
    std::vector<int> unreadable;
    const bool taken = Guarded(
        [&] {
            for (int ch = 0; ch < m_nChannels; ++ch) {
                QLineEdit* edit = Edit(ch);
                const QString text = edit->text();
                const bool valid = std::all_of(text.begin(), text.end(), [](QChar c) { return allowed.contains(c); });
                if (!valid) {
                    ShowMessageBox(
                        FormatMessageText(LangMessage(QStringLiteral("IDS_ERROR_INVALID_INPUT_VALUE_CH")), {ch + 1}),
                        MessageIcon::Warning);
                    unreadable.push_back(ch);
                    continue;
                }
                // An unreadable number ends the whole Set: nothing is taken
                // from the channels after it and nothing becomes pending.
                m_anValue[ch] = ParseFixedTimes(text, 2, 100, true);
                edit->setText(FormatScaled(m_anValue[ch], 2));
            }
        },
        MessageIcon::Warning);
    if (taken)
        m_bPending = true;
    if (unreadable.empty())
        return;
    if (!m_runJob) {
        for (int ch : unreadable) {
            Edit(ch)->setText(FormatScaled(0, 2));
            m_anValue[ch] = 0;
        }
        return;
    }
    auto held = std::make_shared<QStringList>();
    RunJob(
        [held, unreadable](auto& comm) {
            for (int ch : unreadable)
                held->append(LoopTestCommands::ReadHeldOutput(comm, ch));
        },
        [this, held, unreadable](std::exception_ptr failure) {
            for (int i = 0; i < held->size(); ++i) {
                const int ch = unreadable[size_t(i)];
                Edit(ch)->setText(held->at(i));
                m_anValue[ch] = ParseFixedTimes(held->at(i), 2, 100, false);
            }
            ShowFailure(failure, MessageIcon::Warning);
        });
}
