/*
 * Measures contrast from the luminance of two colours and, where it is below 4.5, blends the
 * colour towards white or black until it reads.
 */
#include "widgets/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kReadable = 4.5;

double Luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter goes on top, so the order of the arguments does not matter; white on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background)
{
    if (ContrastRatio(colour, background) >= kReadable)
        return colour;
    // Towards whichever end contrasts more with the background; that end
    // itself always reads (at least 4.58 against any colour).
    const QColor end = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                                    : QColor(Qt::black);
    // Steps of 5 % from the colour outwards, so the first shade that reads is the one nearest the
    // original; step 20 is the end itself.
    for (int step = 1; step <= 20; ++step) {
        const QColor shade = Mix(colour, end, step / 20.0);
        if (ContrastRatio(shade, background) >= kReadable)
            return shade;
    }
    return end;
}
