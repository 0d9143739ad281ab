#include "device/LiveRecord.h"

#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "platform/CsvField.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

CLiveRecord::CLiveRecord(const CParBase& set) : m_nType(set.m_nType), m_vecItems(LiveItems(set))
{
}

std::vector<int> CLiveRecord::LiveItems(const CParBase& set)
{
    std::vector<int> items;
    auto add = [&](int section) {
        for (int i = 0; i < set.CountSectionItems(section); ++i) {
            const int item = set.GetSectionItem(section, i);
            const bool identity = item == CParBase::kModelItem || item == CParBase::kVersionItem;
            if (!identity && set.GetEditKind(item) != PARKIND_HEADING &&
                std::find(items.begin(), items.end(), item) == items.end())
                items.push_back(item);
        }
    };
    if (set.LiveOutputCount() > 2) {
        for (int k = 0; k < set.LiveOutputCount(); ++k)
            add(CParBase::kLiveOutputSection + k);
    } else {
        // The input leads; a type whose information section lacks it still
        // reads it live.
        if (set.FindCatalogIndex(CParBase::kLiveInputItem) < 0)
            items.push_back(CParBase::kLiveInputItem);
        add(10);
    }
    return items;
}

QString CLiveRecord::ColumnName(int item)
{
    switch (item) {
    case CParBase::kLiveInputItem:
        return QStringLiteral("input_value");
    case CParBase::kRtdResistanceItem:
        return QStringLiteral("rtd_resistance");
    case CParBase::kColdJunctionItem:
        return QStringLiteral("cj_temperature");
    case CParBase::kTcVoltageItem:
        return QStringLiteral("tc_voltage");
    case CParBase::kStatusItem:
        return QStringLiteral("status");
    case CParBase::kModelItem:
        return QStringLiteral("model");
    case CParBase::kVersionItem:
        return QStringLiteral("software_version");
    default:
        break;
    }
    for (int k = 0; k < 4; ++k) {
        if (item == CParBase::OutputValueItem(k))
            return QStringLiteral("output%1_value").arg(k + 1);
        if (item == CParBase::ErrorItem(k))
            return QStringLiteral("error%1").arg(k + 1);
    }
    return QStringLiteral("item_%1").arg(item);
}

QString CLiveRecord::Stamp(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString CLiveRecord::Header() const
{
    QStringList header{QStringLiteral("timestamp")};
    for (int item : m_vecItems)
        header << ColumnName(item);
    return header.join(QLatin1Char(','));
}

QString CLiveRecord::Row(const QString& stamp, const CParBase& set) const
{
    QStringList fields{stamp};
    for (int item : m_vecItems)
        fields << set.GetItemString(item);
    return CsvRow(fields);
}

QString CLiveRecord::FailedRow(const QString& stamp, const QString& reason) const
{
    const auto status = std::find(m_vecItems.begin(), m_vecItems.end(), CParBase::kStatusItem);
    const size_t column =
        status != m_vecItems.end() ? static_cast<size_t>(status - m_vecItems.begin()) : m_vecItems.size() - 1;
    QStringList fields{stamp};
    for (size_t i = 0; i < m_vecItems.size(); ++i)
        fields << (i == column ? reason : QString());
    return CsvRow(fields);
}
