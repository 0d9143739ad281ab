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

namespace
{
// The scale of a meter whose range the live reads may not give: the range,
// or, until an upload of this connection has read it, the reading's percent
// of it, with a note that says so; no scale when neither is known.
void ShowScale(CMeterPage& page, bool range, double low, double high, const LIVEREADING& reading)
{
    if (range)
        page.SetRange(low, high);
    else if (reading.bRead && reading.bPercent)
        page.SetPercentScale(LangText(QStringLiteral("IDS_METER_RANGE_AFTER_UPLOAD")));
    else
        page.ClearRange();
}
} // namespace

void CMeterPanel::ShowDevice(const CParBase& set, int channel, const CParBase* uploaded)
{
    if (!m_apPage[0])
        return;
    SelectChannel(channel);

    CMeterPage& input = *m_apPage[0];
    double low = 0, high = 0;
    const LIVEREADING inputReading = set.InputReading();
    const bool inputRange = LiveInputRange(set, uploaded, &low, &high);
    ShowScale(input, inputRange, low, high, inputReading);
    input.Meter().SetDecimals(input.IsPercentScale() ? 0 : set.GetInputDecimals(0));
    input.SetReading(inputReading, inputReading.bRead);

    // A channel the set has no output for shows nothing.
    const bool known = IsChannel(channel) && channel < set.LiveOutputCount();
    CMeterPage& output = *m_apPage[1];
    const LIVEREADING outputReading = known ? set.OutputReading(channel) : LIVEREADING();
    const bool outputRange = known && LiveOutputRange(set, channel, uploaded, &low, &high);
    if (known)
        ShowScale(output, outputRange, low, high, outputReading);
    else
        output.ClearRange();
    output.Meter().SetDecimals(output.IsPercentScale() ? 0 : set.GetOutputDecimals());
    output.SetReading(outputReading, known && set.IsOutputShown(channel));
}
