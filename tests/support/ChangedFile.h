#pragma once

#include "parameters/ParBase.h"

#include <memory>

namespace TestSupport
{
// A file's set (not a reading of a device) holding what set holds, but for
// every setting the type's device transfers leave out, and with filterTime
// also the filter time (item 58, which every type transfers).
std::unique_ptr<CParBase> ChangedFile(const CParBase& set, bool filterTime);
} // namespace TestSupport
