/*
 * Turns a parameter set's live readings into lines of comma-separated values. The constructor
 * fixes the item list and the column names from one set; Row later walks the same items in the
 * same order, so a field's position alone ties it to its column. Since the names carry units, Fits
 * rebuilds them from a later set to tell whether its rows still belong under this header. Row
 * makes no such check itself, so Fits has to be asked before it.
 */
#include "device/LiveRecord.h"

#include "parameters/Catalogue.h"
#include "parameters/ParTypeV.h"
#include "platform/CsvField.h"

#include <QDateTime>
#include <algorithm>

namespace
{
// Whether a live row is a number, and whether a percentage follows it.
bool IsNumber(int item)
{
    // The range test takes every item numbered from output 0's value to output 3's as a number, so
    // no text row may be numbered between them.
    return item == CParBase::kLiveInputItem || item == CParBase::kRtdResistanceItem ||
           item == CParBase::kColdJunctionItem || item == CParBase::kTcVoltageItem ||
           (item >= CParBase::OutputValueItem(0) && item <= CParBase::OutputValueItem(3));
}

bool HasPercent(int item)
{
    return item == CParBase::kLiveInputItem ||
           (item >= CParBase::OutputValueItem(0) && item <= CParBase::OutputValueItem(3));
}

QString WithUnit(const QString& name, const QString& unit)
{
    return unit.isEmpty() ? name : name + QStringLiteral(" [") + unit + QLatin1Char(']');
}

// "output1_value" -> "output1_percent".
QString PercentName(int item)
{
    QString name = CLiveRecord::ColumnName(item);
    // Works only because each item HasPercent accepts has a column name containing "_value";
    // otherwise both columns would get the same name.
    name.replace(QStringLiteral("_value"), QStringLiteral("_percent"));
    return name;
}

// Has to add names exactly as Row adds fields: one for a text row, one for a number, and a second
// after a number with a percentage. A change to one without the other shifts every later column.
QStringList NamesOf(const CParBase& set, const std::vector<int>& items)
{
    QStringList names{QStringLiteral("timestamp")};
    for (int item : items) {
        if (!IsNumber(item)) {
            names << CLiveRecord::ColumnName(item);
            continue;
        }
        names << WithUnit(CLiveRecord::ColumnName(item), set.GetLiveReading(item).strUnit);
        if (HasPercent(item))
            names << WithUnit(PercentName(item), set.GetPercentUnitText());
    }
    return names;
}
} // namespace

// NamesOf reads m_vecItems, which is ready by then because the class declares it before
// m_listNames.
CLiveRecord::CLiveRecord(const CParBase& set)
    : m_nType(set.m_nType), m_vecItems(LiveItems(set)), m_listNames(NamesOf(set, m_vecItems))
{
}

std::vector<int> CLiveRecord::LiveItems(const CParBase& set)
{
    std::vector<int> items;
    auto add = [&](int section) {
        for (int i = 0; i < set.CountSectionItems(section); ++i) {
            const int item = set.GetSectionItem(section, i);
            const bool identity = item == CParBase::kModelItem || item == CParBase::kVersionItem;
            // Headings hold no value, and an item listed in several sections keeps only its first
            // place, so no column appears twice.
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

QString CLiveRecord::Caption(const CParBase& set, int item)
{
    const QString caption = set.GetItemCaption(item);
    if (!caption.isEmpty())
        return caption;
    // Every type lays out its live rows as type V does.
    static const CParTypeV layout;
    return layout.GetItemCaption(item);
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

bool CLiveRecord::Fits(const CParBase& set, QString* was, QString* now) const
{
    // A set of another type leaves was and now untouched, so a caller can tell this case from a
    // changed unit.
    if (set.m_nType != m_nType)
        return false;
    const QStringList names = NamesOf(set, m_vecItems);
    // Both lists come from the same items and so have equal length; only units can differ, as when
    // "input_value [mA]" becomes "input_value [V]".
    for (qsizetype i = 0; i < names.size() && i < m_listNames.size(); ++i) {
        if (names.at(i) == m_listNames.at(i))
            continue;
        if (was)
            *was = m_listNames.at(i);
        if (now)
            *now = names.at(i);
        return false;
    }
    return true;
}

QString CLiveRecord::Stamp(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString CLiveRecord::Header() const
{
    return CsvRow(m_listNames);
}

QString CLiveRecord::Row(const QString& stamp, const CParBase& set) const
{
    QStringList fields{stamp};
    for (int item : m_vecItems) {
        if (!IsNumber(item)) {
            fields << set.GetItemString(item);
            continue;
        }
        // The number as the device gave it, never parsed back from a text.
        const LIVEREADING reading = set.GetLiveReading(item);
        // An unread value still adds its empty field, which keeps the fields after it under their
        // own columns.
        fields << (reading.bRead ? reading.ValueText() : QString());
        if (HasPercent(item))
            fields << (reading.bRead && reading.bPercent ? reading.PercentText() : QString());
    }
    return CsvRow(fields);
}

QString CLiveRecord::FailedRow(const QString& stamp, const QString& reason) const
{
    // The exact match works because a text row's name never gets a unit. With the columns
    // timestamp, input_value [mA], input_percent [%] and status, the index is 3 and the row is the
    // stamp, two empty fields and the reason.
    const qsizetype status = m_listNames.indexOf(QStringLiteral("status"));
    const qsizetype column = status > 0 ? status : m_listNames.size() - 1;
    QStringList fields;
    for (qsizetype i = 0; i < m_listNames.size(); ++i)
        fields << (i == 0 ? stamp : i == column ? reason : QString());
    return CsvRow(fields);
}
