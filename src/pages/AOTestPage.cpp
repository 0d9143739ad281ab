#include "pages/AOTestPage.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <mutex>

namespace
{
// Per channel: caption, edit box, unit label.
const int kRowIds[4][3] = {{1099, 1066, 1068}, {1100, 1069, 1070}, {1101, 1071, 1072}, {1102, 1073, 1074}};
// Preset buttons and their values.
const int kPresets[5][2] = {{1096, 0}, {1098, 250000}, {1103, 500000}, {1105, 750000}, {1097, 1000000}};

// Only a status word a poll has read says anything about the device.
bool HasPolledStatus(const CParBase& set)
{
    return set.HasLive(CParBase::kLiveStatus);
}

} // namespace

CAOTestPage::CAOTestPage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgAOTestPage);
    ApplyDialogTexts(139, this);
    for (int ch = 0; ch < 4; ++ch)
        Edit(ch)->setMaxLength(6);
    Edit(0)->installEventFilter(this);

    auto button = [this](int id) { return DlgItem<QPushButton>(this, id); };
    connect(button(1065), &QPushButton::clicked, this, [this] { OnFixedOutput(); });
    connect(button(1064), &QPushButton::clicked, this, [this] { OnNormal(); });
    connect(button(1067), &QPushButton::clicked, this, [this] { OnSet(); });
    for (const auto& preset : kPresets) {
        const int value = preset[1];
        connect(button(preset[0]), &QPushButton::clicked, this, [this, value] { OnPreset(value); });
    }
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
    const bool locked = (status & CParBase::kStatusLocked) != 0;
    // The page's own flag, whatever its host's state.
    const bool enabled = !testAttribute(Qt::WA_ForceDisabled);

    // An empty set handed over while the device does not answer tells
    // nothing about its outputs; only a polled one does.
    if (polled && set.m_bDeviceSide)
        m_bOutputFixed = fixed;

    DlgItem(this, 1065)->setEnabled(!fixed && !locked && enabled);
    // Without a polled status the page cannot see the fixed state, so the way
    // back to normal operation stays open.
    DlgItem(this, 1064)->setEnabled(polled ? fixed : enabled);
    const bool rows = fixed && !locked && enabled;
    DlgItem(this, 1067)->setVisible(rows);
    for (const auto& preset : kPresets)
        DlgItem(this, preset[0])->setVisible(rows);
    for (const auto& row : kRowIds)
        for (int id : row)
            DlgItem(this, id)->setVisible(rows);

    if (fixed && m_bPending)
        WritePending(set);
    else
        m_bPending = false;
}

void CAOTestPage::WritePending(const CParBase& set)
{
    m_bPending = false;
    for (int ch = 0; ch < m_nChannels; ++ch) {
        try {
            set.CheckTestOutput(m_anValue[ch], ch);
            if (!m_pComm)
                continue;
            CWaitCursor wait;
            std::scoped_lock lock(m_pComm->m_mutex);
            m_pComm->SelectGroup(ch + 1);
            m_pComm->WriteItem(5, QString::number(m_anValue[ch]));
        } catch (const std::exception& e) {
            ShowMessageBox(FailureText(e), MessageIcon::Warning);
            RecoverChannel(ch);
            // The next poll in fixed-output mode writes every channel again.
            m_bPending = true;
            return;
        }
    }
}

void CAOTestPage::RecoverChannel(int channel)
{
    // The channel takes what the device holds. When the device does not
    // answer either, the channel keeps its text and value and the next poll
    // tries again.
    try {
        const QString held = ReadFixedOutput(channel);
        m_anValue[channel] = ParseFixedTimes(held, 2, 100, false);
        Edit(channel)->setText(held);
    } catch (const std::exception& e) {
        ShowMessageBox(FailureText(e), MessageIcon::Warning);
    }
}

QString CAOTestPage::ReadFixedOutput(int channel)
{
    if (!m_pComm)
        return FormatScaled(0, 2);
    CWaitCursor wait;
    std::scoped_lock lock(m_pComm->m_mutex);
    m_pComm->SelectGroup(channel + 1);
    int32_t value = 0;
    ScanIntegers(m_pComm->ReadItem(5), 1, &value);
    return FormatScaled(value, 2);
}

void CAOTestPage::OnFixedOutput()
{
    if (!m_pComm)
        return;
    Guarded(
        [this] {
            CWaitCursor wait;
            std::scoped_lock lock(m_pComm->m_mutex);
            // Held fixed from the moment the command may have reached the
            // device, even when its answer is lost.
            m_bOutputFixed = true;
            m_pComm->SelectGroup(0);
            m_pComm->WriteItem(0, QStringLiteral("2"));
            for (int ch = 0; ch < m_nChannels; ++ch)
                Edit(ch)->setText(ReadFixedOutput(ch));
        },
        MessageIcon::Error);
}

void CAOTestPage::ReturnToNormal()
{
    if (!m_pComm)
        return;
    CWaitCursor wait;
    std::scoped_lock lock(m_pComm->m_mutex);
    m_pComm->SelectGroup(0);
    m_pComm->WriteItem(0, QStringLiteral("0"));
    m_bOutputFixed = false;
}

void CAOTestPage::OnNormal()
{
    Guarded([this] { ReturnToNormal(); }, MessageIcon::Error);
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
    Guarded(
        [this] {
            for (int ch = 0; ch < m_nChannels; ++ch) {
                QLineEdit* edit = Edit(ch);
                const QString text = edit->text();
                const bool valid = std::all_of(text.begin(), text.end(), [](QChar c) { return allowed.contains(c); });
                if (!valid) {
                    ShowMessageBox(
                        FormatMessageText(LangMessage(QStringLiteral("IDS_ERROR_INVALID_INPUT_VALUE_CH")), {ch + 1}),
                        MessageIcon::Warning);
                    const QString held = ReadFixedOutput(ch);
                    edit->setText(held);
                    m_anValue[ch] = ParseFixedTimes(held, 2, 100, false);
                    continue;
                }
                // An unreadable number ends the whole Set: nothing is taken
                // from the channels after it and nothing becomes pending.
                m_anValue[ch] = ParseFixedTimes(text, 2, 100, true);
                edit->setText(FormatScaled(m_anValue[ch], 2));
            }
            m_bPending = true;
        },
        MessageIcon::Warning);
}
