#pragma once

class CParBase;

// The ranges the meters and the trend draw a device's live values against:
// the range the live reads gave, else that of the last upload of the same
// device type (uploaded, may be null), else none (false).
bool LiveInputRange(const CParBase& set, const CParBase* uploaded, double* low, double* high);
bool LiveOutputRange(const CParBase& set, int channel, const CParBase* uploaded, double* low, double* high);
