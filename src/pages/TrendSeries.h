#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

// The samples of one live value over time, at most a fixed number of them:
// when it is full, the oldest goes first, so its memory never grows past
// what it takes at its construction. Times are milliseconds of a steady
// clock and never go back; a sample without a value (NaN) marks a time the
// device gave none (offline), which the plot leaves as a gap.
class CTrendSeries
{
public:
    // An hour of the fastest status polls (about 16 a second at 38400 bit/s).
    static constexpr size_t kDefaultCapacity = 3600 * 20;

    explicit CTrendSeries(size_t capacity = kDefaultCapacity);

    void Append(qint64 ms, double value);
    void Clear();
    size_t Size() const { return m_nSize; }
    size_t Capacity() const { return m_vecSamples.size(); }
    // Sample i, the oldest first.
    qint64 TimeAt(size_t i) const;
    double ValueAt(size_t i) const;
    // Index of the first sample at or after ms (Size() when none).
    size_t LowerBound(qint64 ms) const;

    // What the samples of one pixel column of a plot hold.
    struct COLUMN
    {
        bool bData = false;       // at least one value fell into the column
        bool bBreakBefore = true; // no line from the column before: a gap lies between
        double dMin = 0, dMax = 0;
        double dFirst = 0, dLast = 0;
    };
    // The time span [from, to] cut into width columns, each with the lowest,
    // highest, first and last value of its samples. Two neighbouring
    // columns with data are joined unless a gap sample or a pause longer
    // than maxPauseMs lies between them. Only the samples of the span are
    // visited: an hour reduces to the same columns as fast as a minute does
    // per column.
    std::vector<COLUMN> Reduce(qint64 from, qint64 to, int width, qint64 maxPauseMs) const;

    // The value of the sample nearest to ms, if one lies within tolerance
    // and has a value; NaN otherwise.
    double Nearest(qint64 ms, qint64 tolerance) const;
    // Lowest and highest value in [from, to]; false when there is none.
    bool Range(qint64 from, qint64 to, double* low, double* high) const;

    // Length of the blocks that spans of a second or more per column are
    // reduced from instead of the samples.
    static constexpr qint64 kBlockMs = 1000;

private:
    struct SAMPLE
    {
        qint64 ms;
        double value;
    };
    // The samples of one second: their extremes, the first and last value
    // and where the line breaks (before the first value, or after a gap that
    // follows a value).
    struct BLOCK
    {
        qint64 second = 0;
        qint64 firstMs = 0, lastMs = 0; // of the samples with a value
        bool bData = false;
        bool bBreakBefore = false;
        bool bBreakAfter = false;
        double dMin = 0, dMax = 0, dFirst = 0, dLast = 0;
    };
    const SAMPLE& At(size_t i) const { return m_vecSamples[(m_nFirst + i) % m_vecSamples.size()]; }
    const BLOCK& BlockAt(size_t i) const { return m_vecBlocks[(m_nFirstBlock + i) % m_vecBlocks.size()]; }
    BLOCK& LastBlock() { return m_vecBlocks[(m_nFirstBlock + m_nBlocks - 1) % m_vecBlocks.size()]; }
    void AddToBlocks(qint64 ms, double value);
    size_t BlockLowerBound(qint64 second) const;
    std::vector<COLUMN> ReduceBlocks(qint64 from, qint64 to, int width, qint64 maxPauseMs) const;

    std::vector<SAMPLE> m_vecSamples;
    size_t m_nFirst = 0;
    size_t m_nSize = 0;
    std::vector<BLOCK> m_vecBlocks;
    size_t m_nFirstBlock = 0;
    size_t m_nBlocks = 0;
    // A gap came after the last value: the next value starts a new line.
    bool m_bPendingBreak = true;
};
