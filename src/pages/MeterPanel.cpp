#include "pages/MeterPanel.h"

#include "language/ResourceDatabase.h"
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
    if (page && !caption.isEmpty())
        page->Meter().SetCaption(caption);
}
} // namespace

CMeterPanel::CMeterPanel(QWidget* parent) : QWidget(parent)
{
}

void CMeterPanel::CreatePages()
{
    if (m_apPage[0])
        return;
    // Child widgets never paint over their siblings here, so the panel needs
    // nothing to keep its pages clear of the rest of the window.
    for (int i = 0; i < 2; ++i) {
        m_apPage[i] = new CMeterPage(this);
        m_apPage[i]->move(i * m_apPage[i]->width(), 0);
        m_apPage[i]->show();
    }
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
    m_nChannel = channel;
}

void CMeterPanel::ShowDevice(const CParBase& set, int channel, const CParBase* uploaded)
{
    if (!m_apPage[0])
        return;
    SelectChannel(channel);
    // Where the live reads carry no range, that of the last upload of the
    // same device type; without either the meter draws no scale.
    const CParBase* settings = uploaded && uploaded->m_nType == set.m_nType ? uploaded : nullptr;

    CMeterPage& input = *m_apPage[0];
    int lowItem = 0, highItem = 0;
    set.GetInputRangeItems(&lowItem, &highItem);
    const CParBase* inputRange = set.HasLiveInputRange() ? &set : settings;
    if (inputRange)
        input.SetRangeText(inputRange->GetItemText(lowItem), inputRange->GetItemText(highItem));
    else
        input.ClearRange();
    input.Meter().SetDecimals(set.GetInputDecimals(0));
    const QString inputText = set.GetItemText(60000);
    input.SetValueText(inputText, !inputText.isEmpty());

    // A channel the set has no output for shows nothing.
    const bool known = IsChannel(channel) && channel < set.LiveOutputCount();
    CMeterPage& output = *m_apPage[1];
    output.Meter().SetDecimals(set.GetOutputDecimals());
    const CParBase* outputRange = !known                                          ? nullptr
                                  : set.HasLive(CParBase::LiveOutputRange(channel)) ? &set
                                                                                    : settings;
    if (outputRange)
        output.SetRange(outputRange->GetItemValue(CParBase::OutputRangeLowItem(channel)) / 10000.0,
                        outputRange->GetItemValue(CParBase::OutputRangeHighItem(channel)) / 10000.0);
    else
        output.ClearRange();
    output.SetValueText(known ? set.GetItemText(CParBase::OutputValueItem(channel)) : QString(),
                        known && set.IsOutputShown(channel));
}
