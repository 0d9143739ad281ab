#pragma once

#include <cstdint>

// Milliseconds from a monotonic clock, as a 32-bit count that wraps after
// about 49.7 days like the system tick count it stands in for.
uint32_t GetTickCount();

// Moves the count on by ms from now on, as if that much time had passed at
// once. The count stays monotonic. Lets tests pass the program's waiting
// rules (such as the two-second idle time of the fine adjustment) without
// sleeping.
void AdvanceTickCount(uint32_t ms);
