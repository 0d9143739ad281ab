#include "devsim/DeviceDefaults.h"

namespace
{
// The four-channel type: one input in group 1, output channel k in group
// k + 1, the front display in group 5. The other types start from these
// values and change what their own settings need.
const std::vector<CDefaultValue> kTypeV = {
    // Input (group 1).
    {1, 11, "2"},                                    // input type
    {1, 12, "40000 200000"},                         // input scale 0 % and 100 %
    {1, 14, "0 1000000"},                            // display scale pair x 100
    {1, 16, "2"},                                    // decimal point
    {1, 17, "63"},                                   // unit
    {1, 19, QByteArray(1, static_cast<char>(0xD0))}, // user unit: the "empty" character
    {1, 71, "0"},                                    // filter time
    {1, 81, "0 1000000"},                            // input fine zero and span
    {1, 45, "0"},                                    // input linearization table off
    // Output channels (groups 1 to 4).
    {1, 0, "1"},
    {1, 61, "2"},
    {1, 62, "40000 200000"},
    {1, 91, "0"},
    {1, 92, "1000000"},
    {1, 95, "0"},
    {2, 0, "1"},
    {2, 61, "2"},
    {2, 62, "40000 200000"},
    {2, 91, "0"},
    {2, 92, "1000000"},
    {2, 81, "0 1000000"}, // every channel answers a zero/span pair
    {2, 95, "0"},
    {3, 0, "1"},
    {3, 61, "2"},
    {3, 62, "40000 200000"},
    {3, 91, "0"},
    {3, 92, "1000000"},
    {3, 81, "0 1000000"}, // every channel answers a zero/span pair
    {3, 95, "0"},
    {4, 0, "1"},
    {4, 61, "2"},
    {4, 62, "40000 200000"},
    {4, 91, "0"},
    {4, 92, "1000000"},
    {4, 81, "0 1000000"}, // every channel answers a zero/span pair
    {4, 95, "0"},
    // Front display (group 5): upper and lower item of displays 1 to 4.
    {5, 1, "0"},
    {5, 2, "3"},
    {5, 3, "0"},
    {5, 4, "4"},
    {5, 5, "0"},
    {5, 6, "5"},
    {5, 7, "0"},
    {5, 8, "6"},
    {5, 9, "3"},   // change time
    {5, 10, "4"},  // brightness level + 1
    {5, 11, "10"}, // time-out
};

// Thermocouple input: temperatures travel in degrees Celsius x 10000.
const std::vector<CDefaultValue> kTypeT = {
    {1, 11, "1"},          // thermocouple index 1
    {1, 9, "0"},           // unit degC
    {1, 12, "0 10000000"}, // 0 to 1000 degC
    {1, 16, "1"},          // one decimal
    {1, 74, "2"},          // burn-out
    {1, 77, "0"},          // cold-junction compensation
    {1, 78, "0"},          // cold-junction temperature, degC
    {1, 81, "0 0"},        // input zero and span adjust (temperature differences)
};

// Resistance thermometer input.
const std::vector<CDefaultValue> kTypeR = {
    {1, 11, "2"},         // sensor index 2
    {1, 9, "0"},          // unit degC
    {1, 12, "0 1000000"}, // 0 to 100 degC
    {1, 16, "1"},         // one decimal
    {1, 74, "2"},         // burn-out
    {1, 75, "1"},         // wiring
    {1, 76, "0"},         // lead-wire resistance
    {1, 81, "0 0"},       // input zero and span adjust
};

// Input range in percent of the input signal.
const std::vector<CDefaultValue> kTypeM = {
    {1, 12, "0 1000000"}, // 0 % to 100 %
    {5, 1, "2"},          // display "up"
    {5, 2, "6"},          // display "low"
};

// Rotation angle input with over-range limits per output.
const std::vector<CDefaultValue> kTypeS = {
    {1, 6, "0 2700000"}, // input positions 0 and 270 degrees
    {1, 8, "0"},         // rotating direction
    {1, 28, "-50000"},   // output 1 over-range low
    {1, 29, "1050000"},  // output 1 over-range high
    {2, 28, "-50000"},   // output 2 over-range low
    {2, 29, "1050000"},  // output 2 over-range high
};
} // namespace

QByteArray ModelCode(char chType)
{
    switch (chType) {
    case 'V':
        return "ZN4KV-1";
    case 'T':
        return "ZN4KT-1";
    case 'R':
        return "ZN4KR-1";
    case 'M':
        return "ZN4KM-1";
    case 'S':
        return "ZN4KS-1";
    default:
        return {};
    }
}

bool IsDeviceType(char chType)
{
    return !ModelCode(chType).isEmpty();
}

std::vector<CDefaultValue> DefaultValues(char chType)
{
    std::vector<CDefaultValue> values = kTypeV;
    const std::vector<CDefaultValue>* pOwn = nullptr;
    switch (chType) {
    case 'T':
        pOwn = &kTypeT;
        break;
    case 'R':
        pOwn = &kTypeR;
        break;
    case 'M':
        pOwn = &kTypeM;
        break;
    case 'S':
        pOwn = &kTypeS;
        break;
    default:
        break;
    }
    if (pOwn)
        values.insert(values.end(), pOwn->begin(), pOwn->end());
    return values;
}

int DefaultTableX(int nPoint)
{
    if (nPoint == 0)
        return -50000;
    if (nPoint == 1)
        return 1050000;
    return 0;
}

int DefaultTableY(int nPoint)
{
    return DefaultTableX(nPoint);
}
