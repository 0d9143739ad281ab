/*
 * Maps model codes to type numbers and type numbers to parameter set classes. Loading a file runs
 * the whole path: its model code is looked up in the table, SelectType provides the prototype of
 * that type, and a clone of it reads the file.
 */
#include "device/DeviceType.h"

#include "language/ResourceDatabase.h"
#include "parameters/ParTypeM.h"
#include "parameters/ParTypeR.h"
#include "parameters/ParTypeS.h"
#include "parameters/ParTypeT.h"
#include "parameters/ParTypeV.h"
#include "platform/Exception.h"
#include "platform/ProfileFile.h"

namespace
{
struct ModelRow
{
    const char* longHyphen;
    const char* longCode;
    const char* shortCode;
    int type;
};

// Searched in this order; the first matching row wins.
const ModelRow kModels[] = {
    {"ZN4KV-1", "ZN4KV1", "ZNV1", 0}, {"ZN4KT-1", "ZN4KT1", "ZNT1", 1}, {"ZN4KR-1", "ZN4KR1", "ZNR1", 2},
    {"ZN4KM-1", "ZN4KM1", "ZNM1", 3}, {"ZN4KS-1", "ZN4KS1", "ZNS1", 4},
};
} // namespace

std::unique_ptr<CParBase> CreateParameterSet(int type)
{
    std::unique_ptr<CParBase> set;
    switch (type) {
    case 0:
        set = std::make_unique<CParTypeV>();
        break;
    case 1:
        set = std::make_unique<CParTypeT>();
        break;
    case 2:
        set = std::make_unique<CParTypeR>();
        break;
    case 3:
        set = std::make_unique<CParTypeM>();
        break;
    case 4:
        set = std::make_unique<CParTypeS>();
        break;
    default:
        return nullptr;
    }
    // SelectType compares this number to decide whether the prototype can stay, so it must match
    // the class built above.
    set->m_nType = type;
    return set;
}

CDeviceType::CDeviceType() : m_pPrototype(CreateParameterSet(0))
{
}

CDeviceType::~CDeviceType() = default;

const CParBase* CDeviceType::SelectType(int type)
{
    // The range check keeps CreateParameterSet from returning null here, so m_pPrototype can
    // always be dereferenced. A type out of range gets the present prototype back, not null.
    if (type >= 0 && type < kTypeCount && m_pPrototype->m_nType != type)
        m_pPrototype = CreateParameterSet(type);
    return m_pPrototype.get();
}

const CParBase* CDeviceType::Find(const QString& code)
{
    for (const ModelRow& row : kModels) {
        // Both long forms match as prefixes, so ZN4KT-1 with a suffix is still type 1; the short
        // form must match whole, so ZNT1 is found but ZNT10 is not.
        if (code.startsWith(QLatin1String(row.longHyphen)) || code.startsWith(QLatin1String(row.longCode)) ||
            code == QLatin1String(row.shortCode))
            return SelectType(row.type);
    }
    return nullptr;
}

QString CDeviceType::GetTypeText(int type)
{
    // Indexed by type, so the letters must keep the order of the type numbers: 2 gives R and the
    // key IDS_DEVICEID_TYPE_R.
    static const char kLetters[] = "VTRMS";
    if (type < 0 || type >= kTypeCount)
        return {};
    return LangText(QStringLiteral("IDS_DEVICEID_TYPE_%1").arg(QLatin1Char(kLetters[type])));
}

std::unique_ptr<CParBase> LoadParameterSet(const QString& path)
{
    CProfileFile file;
    file.Read(path);
    const QString model = file.GetString(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QString(), 30);
    CDeviceType types;
    const CParBase* prototype = types.Find(model);
    if (!prototype)
        throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_DIF_MODEL")));
    // The prototype dies with types on return, so the caller gets a clone.
    std::unique_ptr<CParBase> set = prototype->Clone();
    set->LoadFile(path);
    return set;
}
