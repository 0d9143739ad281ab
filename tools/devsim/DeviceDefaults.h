#pragma once

#include <QByteArray>
#include <vector>

// One stored value of a fresh device: group, device item and the value in
// the form the device answers it (without the leading "D").
class CDefaultValue
{
public:
    int m_nGroup = 0;
    int m_nItem = 0;
    QByteArray m_baValue;
};

// Model code with hyphen that a device of the type reports first in its
// identity ("ZN4KV-1"); empty for a letter that names no type.
QByteArray ModelCode(char chType);

// Whether the letter names one of the five device types.
bool IsDeviceType(char chType);

// Every value a fresh device of the type holds, in device encoding. A later
// entry for the same group and item replaces an earlier one.
std::vector<CDefaultValue> DefaultValues(char chType);

// Linearization tables of a fresh device: all 111 points are held; the
// first two span the whole range, the rest are 0.
constexpr int kTablePoints = 111;
constexpr int kDefaultTableSize = 2;
int DefaultTableX(int nPoint);
int DefaultTableY(int nPoint);
