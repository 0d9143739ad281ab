/*
 * Keeps timed samples in a ring and, beside it, a second ring with one summary for each second in
 * which samples came. Append feeds both. Reduce turns a time span into pixel columns, from the
 * samples or, through ReduceBlocks, from the summaries when a column covers a second or more;
 * Range makes a similar choice by the length of the span. The searches halve their range at each
 * step and depend on times that never go back, which Append ensures.
 */
#include "pages/TrendSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

CTrendSeries::CTrendSeries(size_t capacity)
{
    // Written through once, so the whole store is resident from the start
    // and a full hour takes no more memory than a minute.
    m_vecSamples.resize(std::max<size_t>(capacity, 1));
    std::memset(static_cast<void*>(m_vecSamples.data()), 0xFF, m_vecSamples.size() * sizeof(SAMPLE));
    // Blocks for an hour and a minute more, at least as long as the samples
    // last at ten a second.
    m_vecBlocks.resize(std::max<size_t>(3660, m_vecSamples.size() / 10 + 2));
    std::memset(static_cast<void*>(m_vecBlocks.data()), 0xFF, m_vecBlocks.size() * sizeof(BLOCK));
    Clear();
}

// Resets only the counters; both stores keep their size and old contents. The pending break makes
// the next value start a new line.
void CTrendSeries::Clear()
{
    m_nFirst = 0;
    m_nSize = 0;
    m_nFirstBlock = 0;
    m_nBlocks = 0;
    m_bPendingBreak = true;
}

qint64 CTrendSeries::TimeAt(size_t i) const
{
    return At(i).ms;
}

double CTrendSeries::ValueAt(size_t i) const
{
    return At(i).value;
}

void CTrendSeries::Append(qint64 ms, double value)
{
    // A clock that seems to go back keeps the samples in order.
    if (m_nSize > 0)
        ms = std::max(ms, TimeAt(m_nSize - 1));
    // Infinite values become NaN too, so isnan alone finds every gap and the extremes stay finite.
    if (!std::isfinite(value))
        value = std::numeric_limits<double>::quiet_NaN();
    AddToBlocks(ms, value);
    const size_t capacity = m_vecSamples.size();
    // When full, the oldest slot is overwritten and the start moves on: with capacity 3 and
    // m_nFirst 2, the sample goes into slot 2 and slot 0 becomes the oldest.
    if (m_nSize == capacity) {
        m_vecSamples[m_nFirst] = {ms, value};
        m_nFirst = (m_nFirst + 1) % capacity;
        return;
    }
    m_vecSamples[(m_nFirst + m_nSize) % capacity] = {ms, value};
    ++m_nSize;
}

void CTrendSeries::AddToBlocks(qint64 ms, double value)
{
    // Rounds down for negative times as well: -1 gives (-1 - 999) / 1000 = -1, where plain
    // division would put it into second 0.
    const qint64 second = ms >= 0 ? ms / kBlockMs : (ms - kBlockMs + 1) / kBlockMs;
    // A second without samples gets no block, so neighbouring blocks may lie far apart in time;
    // ReduceBlocks sees such a pause from lastMs and firstMs.
    if (m_nBlocks == 0 || LastBlock().second != second) {
        BLOCK block;
        block.second = second;
        if (m_nBlocks == m_vecBlocks.size()) {
            m_vecBlocks[m_nFirstBlock] = block;
            m_nFirstBlock = (m_nFirstBlock + 1) % m_vecBlocks.size();
        } else {
            m_vecBlocks[(m_nFirstBlock + m_nBlocks) % m_vecBlocks.size()] = block;
            ++m_nBlocks;
        }
    }
    BLOCK& b = LastBlock();
    // A gap before the first value leaves the block without data; the pending flag then carries
    // the break to whichever block takes the next value.
    if (std::isnan(value)) {
        m_bPendingBreak = true;
        if (b.bData)
            b.bBreakAfter = true;
        return;
    }
    if (!b.bData) {
        b.bData = true;
        b.bBreakBefore = m_bPendingBreak;
        b.firstMs = ms;
        b.dMin = b.dMax = b.dFirst = value;
    } else {
        // A gap inside the block: the block's line ends there; the next
        // block starts anew.
        b.dMin = std::min(b.dMin, value);
        b.dMax = std::max(b.dMax, value);
    }
    b.lastMs = ms;
    b.dLast = value;
    m_bPendingBreak = false;
}

// Gives m_nBlocks when every block is earlier than second.
size_t CTrendSeries::BlockLowerBound(qint64 second) const
{
    size_t low = 0, high = m_nBlocks;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (BlockAt(mid).second < second)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

size_t CTrendSeries::LowerBound(qint64 ms) const
{
    size_t low = 0, high = m_nSize;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (TimeAt(mid) < ms)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::vector<CTrendSeries::COLUMN> CTrendSeries::Reduce(qint64 from, qint64 to, int width, qint64 maxPauseMs) const
{
    std::vector<COLUMN> columns(static_cast<size_t>(std::max(width, 0)));
    // A width of zero or less gives an empty list; an empty or reversed span gives width columns
    // without data.
    if (columns.empty() || to <= from)
        return columns;
    // A second or more per column: the blocks give the same columns from
    // far fewer entries.
    if ((to - from) / width >= kBlockMs)
        return ReduceBlocks(from, to, width, maxPauseMs);
    const double perMs = double(width) / double(to - from);
    bool broken = true;
    qint64 lastTime = 0;
    bool haveLast = false;
    // The sample just before the span tells whether its first line is joined.
    size_t i = LowerBound(from);
    if (i > 0) {
        const SAMPLE& before = At(i - 1);
        broken = std::isnan(before.value);
        lastTime = before.ms;
        haveLast = true;
    }
    for (; i < m_nSize; ++i) {
        const SAMPLE& s = At(i);
        if (s.ms > to)
            break;
        if (haveLast && s.ms - lastTime > maxPauseMs)
            broken = true;
        lastTime = s.ms;
        haveLast = true;
        if (std::isnan(s.value)) {
            broken = true;
            continue;
        }
        // Example: a span of 10000 ms on 100 columns puts a sample 2550 ms after from into column
        // 25. One exactly at to would give 100 and is held at 99.
        const int x = std::clamp(int(double(s.ms - from) * perMs), 0, width - 1);
        COLUMN& c = columns[size_t(x)];
        if (!c.bData) {
            c.bData = true;
            // Only the first value of a column records a break; a gap between two values of the
            // same column leaves no mark.
            c.bBreakBefore = broken;
            c.dMin = c.dMax = c.dFirst = s.value;
        } else {
            c.dMin = std::min(c.dMin, s.value);
            c.dMax = std::max(c.dMax, s.value);
        }
        c.dLast = s.value;
        broken = false;
    }
    return columns;
}

double CTrendSeries::Nearest(qint64 ms, qint64 tolerance) const
{
    const size_t i = LowerBound(ms);
    double best = std::numeric_limits<double>::quiet_NaN();
    qint64 bestDistance = tolerance + 1;
    // As times ascend, the nearest sample is either the first at or after ms or the one before it.
    // At equal distance the later one wins, as it is tried first. If the nearest is a gap sample
    // the result is NaN, even with a value close by.
    for (size_t j : {i, i - 1}) {
        if (j >= m_nSize) // i - 1 wraps for i = 0
            continue;
        const qint64 distance = std::llabs(TimeAt(j) - ms);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = ValueAt(j);
        }
    }
    return bestDistance <= tolerance ? best : std::numeric_limits<double>::quiet_NaN();
}

std::vector<CTrendSeries::COLUMN> CTrendSeries::ReduceBlocks(qint64 from, qint64 to, int width, qint64 maxPauseMs) const
{
    std::vector<COLUMN> columns(static_cast<size_t>(width));
    const double perMs = double(width) / double(to - from);
    // The search starts at the whole second: for from = 2400 at second 2, so a value at 2100 is
    // taken too and is clamped into column 0 below.
    size_t i = BlockLowerBound(from / kBlockMs);
    bool broken = true;
    qint64 lastTime = 0;
    bool haveLast = false;
    // If the block before holds only gaps, broken stays true and the first line is not joined to
    // older values.
    if (i > 0 && BlockAt(i - 1).bData) {
        broken = BlockAt(i - 1).bBreakAfter;
        lastTime = BlockAt(i - 1).lastMs;
        haveLast = true;
    }
    for (; i < m_nBlocks; ++i) {
        const BLOCK& b = BlockAt(i);
        if (b.second * kBlockMs > to)
            break;
        if (!b.bData) {
            broken = true;
            continue;
        }
        if (b.bBreakBefore || (haveLast && b.firstMs - lastTime > maxPauseMs))
            broken = true;
        // The whole block goes into the column of its first value, even when its later values
        // reach into the next column.
        const int x = std::clamp(int(double(b.firstMs - from) * perMs), 0, width - 1);
        COLUMN& c = columns[size_t(x)];
        if (!c.bData) {
            c.bData = true;
            c.bBreakBefore = broken;
            c.dMin = b.dMin;
            c.dMax = b.dMax;
            c.dFirst = b.dFirst;
        } else {
            c.dMin = std::min(c.dMin, b.dMin);
            c.dMax = std::max(c.dMax, b.dMax);
        }
        c.dLast = b.dLast;
        lastTime = b.lastMs;
        haveLast = true;
        broken = b.bBreakAfter;
    }
    return columns;
}

bool CTrendSeries::Range(qint64 from, qint64 to, double* low, double* high) const
{
    bool any = false;
    // Stores the first pair as it is and widens with the later ones, so *low and *high need no
    // start values and stay untouched when nothing is found.
    auto take = [&](double lo, double hi) {
        *low = any ? std::min(*low, lo) : lo;
        *high = any ? std::max(*high, hi) : hi;
        any = true;
    };
    // From 100 seconds on, whole blocks are compared, so values up to a second outside the span
    // can widen the range a little.
    if (to - from >= 100 * kBlockMs) {
        for (size_t i = BlockLowerBound(from / kBlockMs); i < m_nBlocks && BlockAt(i).second * kBlockMs <= to; ++i)
            if (BlockAt(i).bData)
                take(BlockAt(i).dMin, BlockAt(i).dMax);
        return any;
    }
    for (size_t i = LowerBound(from); i < m_nSize && TimeAt(i) <= to; ++i)
        if (!std::isnan(ValueAt(i)))
            take(ValueAt(i), ValueAt(i));
    return any;
}
