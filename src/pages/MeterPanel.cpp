/*
 * Shows a device's live input and one of its outputs on two meter pages side by side. CreatePages
 * must run first; until then ShowDevice does nothing. Each ShowDevice call selects the channel's
 * captions, then gives both pages their range, decimals and value text.
 */
#include "pages/MeterPanel.h"

#include "language/ResourceDatabase.h"
#include "pages/LiveRanges.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "parameters/ParBase.h"

namespace
{
constexpr int kChannels = 4;

const char* const kOutputCaption[kChannels] = {"IDS_CAP_OUTPUT1", "IDS_CAP_OUTPUT2", "IDS_CAP_OUTPUT3",
                                               "IDS_CAP_OUTPUT4"};

bool IsChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

void SetCaption(CMeterPage* page, const QString& caption)
{
    // An empty language text leaves the caption that is already there.
    if (page && !caption.isEmpty())
        page->Meter().SetCaption(caption);
}
} // namespace

CMeterPanel::CMeterPanel(QWidget* parent) : QWidget(parent)
{
}

void CMeterPanel::CreatePages()
{
    // Both pages are created together, so the first one stands for both and a second call changes
    // nothing.
    if (m_apPage[0])
        return;
    // Child widgets never paint over their siblings here, so the panel needs
    // nothing to keep its pages clear of the rest of the window.
    for (int i = 0; i < 2; ++i) {
        m_apPage[i] = new CMeterPage(this);
        // The offset uses the page's own width, so the second page starts where the first ends.
        m_apPage[i]->move(i * m_apPage[i]->width(), 0);
        m_apPage[i]->show();
    }
    // No real channel equals -1, so SelectChannel(0) cannot return early and the first captions
    // get set.
    m_nChannel = -1;
    SelectChannel(0);
}

CMeterPage* CMeterPanel::Page(int index) const
{
    return index == 0 || index == 1 ? m_apPage[index] : nullptr;
}

void CMeterPanel::SelectChannel(int channel)
{
    if (channel == m_nChannel)
        return;
    if (IsChannel(channel)) {
        SetCaption(m_apPage[0], LangParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_CAP_INPUT1")));
        SetCaption(m_apPage[1],
                   LangParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(kOutputCaption[channel])));
    }
    // Kept even for a channel outside 0 to 3, whose captions stay as they were; going back to a
    // real channel then sets them again.
    m_nChannel = channel;
}

void CMeterPanel::ShowDevice(const CParBase& set, int channel, const CParBase* uploaded)
{
    if (!m_apPage[0])
        return;
    SelectChannel(channel);

    CMeterPage& input = *m_apPage[0];
    double low = 0, high = 0;
    if (LiveInputRange(set, uploaded, &low, &high))
        input.SetRange(low, high);
    else
        input.ClearRange();
    // The decimals and the value are set whether or not a range was found, since the meter can
    // show the text without a scale.
    input.Meter().SetDecimals(set.GetInputDecimals(0));
    const QString inputText = set.GetItemText(CParBase::kLiveInputItem);
    input.SetValueText(inputText, !inputText.isEmpty());

    // A channel the set has no output for shows nothing.
    const bool known = IsChannel(channel) && channel < set.LiveOutputCount();
    CMeterPage& output = *m_apPage[1];
    output.Meter().SetDecimals(set.GetOutputDecimals());
    // known is tested first, and low and high are used only when the call succeeded, so the
    // input's range left in them never reaches the output meter.
    if (known && LiveOutputRange(set, channel, uploaded, &low, &high))
        output.SetRange(low, high);
    else
        output.ClearRange();
    output.SetValueText(known ? set.GetItemText(CParBase::OutputValueItem(channel)) : QString(),
                        known && set.IsOutputShown(channel));
}
