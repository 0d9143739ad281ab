#pragma once

#include <cstdint>

// Milliseconds from a monotonic clock, as a 32-bit count that wraps after
// about 49.7 days like the system tick count it stands in for.
uint32_t GetTickCount();
