#pragma once

#include "platform/WaitTimes.h"

// The tests run with every wait of the program (CWaitTimes) a fraction as
// long as in normal use, so that a time-out, a settle pause or a poll pause
// costs them little; their child processes (the tool, the program) inherit
// the same through the environment. A run may choose another fraction by
// setting ORVANTO_TEST_TIME_SCALE itself (1 for the program's own times, as
// the sanitizer builds do). Against a real transmitter the program's own
// times hold.
namespace TestTimes
{
constexpr double kDefaultScale = 0.2;

// Sets the scale for this process and the children it starts. Called once
// by the test entry, before anything reads the waits.
void Shorten();

// The fraction in force.
double Scale();

// The waits in force.
inline CWaitTimes Now()
{
    return CWaitTimes::Current();
}

// A number of read time-outs, in milliseconds (a late answer 1.3 read
// time-outs after its command, for example).
inline int ReadTimeouts(double count)
{
    return static_cast<int>(count * Now().nReadTimeoutMs);
}

// Other waits for as long as it lives (the ones before afterwards).
class CScoped
{
public:
    explicit CScoped(const CWaitTimes& times) : m_before(CWaitTimes::Current()) { CWaitTimes::SetCurrent(times); }
    ~CScoped() { CWaitTimes::SetCurrent(m_before); }
    CScoped(const CScoped&) = delete;
    CScoped& operator=(const CScoped&) = delete;

private:
    CWaitTimes m_before;
};
} // namespace TestTimes
