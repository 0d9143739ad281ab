#pragma once

#include "parameters/ParBase.h"

#include <QString>
#include <memory>

// Turns a model code or a type number (0 V, 1 T, 2 R, 3 M, 4 S) into the
// parameter set of that type, kept as a prototype. Users take a Clone of it
// and never keep the prototype: the next SelectType may replace it.
class CDeviceType
{
public:
    CDeviceType();
    CDeviceType(const CDeviceType&) = delete;
    CDeviceType& operator=(const CDeviceType&) = delete;
    virtual ~CDeviceType();

    // Makes the prototype a default set of type n (0..4) unless it already
    // is one; any other n changes nothing.
    const CParBase* SelectType(int type);
    // The prototype of the first model-table row the code matches, or null
    // (the prototype then stays as it was).
    const CParBase* Find(const QString& code);

    static QString GetTypeText(int type);
    static constexpr int kTypeCount = 5;

private:
    std::unique_ptr<CParBase> m_pPrototype;
};

// A new default parameter set of type n (0..4), or null.
std::unique_ptr<CParBase> CreateParameterSet(int type);

// The parameter set of the file at path: the model code in the file picks
// the set, as opening a file in the program does, and the set then checks
// the code itself. Throws CException (an unknown model, a file it refuses).
std::unique_ptr<CParBase> LoadParameterSet(const QString& path);
