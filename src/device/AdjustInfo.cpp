/*
 * Starts each fine-adjustment record at neutral values: zeros at 0 with limits of ±5 %, spans at
 * 100 % with limits of 95 % to 105 %.
 */
#include "device/AdjustInfo.h"

#include <algorithm>

CAdjustInfo::CAdjustInfo()
{
    // All four slots are filled whatever the counts say, since the arrays have no initializers of
    // their own.
    std::fill(std::begin(m_anInputZero), std::end(m_anInputZero), 0);
    std::fill(std::begin(m_anInputSpan), std::end(m_anInputSpan), 1000000);
    std::fill(std::begin(m_anInputZeroMin), std::end(m_anInputZeroMin), -50000);
    std::fill(std::begin(m_anInputZeroMax), std::end(m_anInputZeroMax), 50000);
    std::fill(std::begin(m_anOutputZero), std::end(m_anOutputZero), 0);
    std::fill(std::begin(m_anOutputSpan), std::end(m_anOutputSpan), 1000000);
    std::fill(std::begin(m_anInputSpanMin), std::end(m_anInputSpanMin), 950000);
    std::fill(std::begin(m_anInputSpanMax), std::end(m_anInputSpanMax), 1050000);
}

CAdjustInfo::~CAdjustInfo() = default;
