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

void CMeterPanel::ShowDevice(const CParBase& set, int channel)
{
    if (!m_apPage[0])
        return;
    SelectChannel(channel);

    CMeterPage& input = *m_apPage[0];
    input.SetRangeText(set.GetItemText(51), set.GetItemText(52));
    input.Meter().SetDecimals(set.GetInputDecimals(0));
    input.SetValueText(set.GetItemText(60000), true);

    // A channel outside 0 to 3 has no output: item 0 for its range and its
    // value, and never an enable bit.
    const bool known = IsChannel(channel);
    const int lowItem = known ? 1051 + 50 * channel : 0;
    const int highItem = known ? 1052 + 50 * channel : 0;
    const int valueItem = known ? 60001 + channel : 0;
    const bool enabled = known && ((static_cast<unsigned>(set.GetStatusWord(0)) >> (24 + channel)) & 1u);
    CMeterPage& output = *m_apPage[1];
    output.Meter().SetDecimals(set.GetOutputDecimals());
    output.SetRange(set.GetItemValue(lowItem) / 10000.0, set.GetItemValue(highItem) / 10000.0);
    output.SetValueText(set.GetItemText(valueItem), enabled);
}
