/*
 * Turns rows of a batch plan into parameter sets. CPlanMaker::Make gets a row's template from
 * CPlanTemplates, reserves the output file name and hands the row to CPlanSettings::RowSet, which
 * resolves column names through the index of the template's type and applies the cells to a clone.
 * Refusals are collected in the caller's list, so one pass can report problems of many rows, while
 * ReadPlanFile throws. Templates and names are remembered between calls, so one maker belongs to
 * one plan.
 */
#include "device/PlanSettings.h"

#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "parameters/RowSettings.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>

CPlanSettings::CPlanSettings()
{
    // Plans and captions may be written in English whatever the run speaks.
    if (g_pResourceDatabase && g_pResourceDatabase->GetLanguage() != QLatin1String("English")) {
        m_pEnglish = std::make_unique<CResourceDatabase>();
        try {
            m_pEnglish->Load(QStringLiteral("English.lng"));
        } catch (const CException&) {
            // Then the names of the run's language only.
            m_pEnglish.reset();
        }
    }
    // Of() uses the device type as the position in this vector, so the types go in ascending order
    // from 0. The English database has to be loaded or dropped before this point, because each
    // index is built with its pointer.
    for (int type = 0; type < CDeviceType::kTypeCount; ++type)
        m_vecIndexes.push_back(std::make_unique<CSettingIndex>(*CreateParameterSet(type), m_pEnglish.get()));
}

// Defaulted here because the header only forward-declares CResourceDatabase, and deleting it needs
// the complete type.
CPlanSettings::~CPlanSettings() = default;

bool CPlanSettings::NamesSetting(const QString& column) const
{
    // Only kNone counts as unknown: a name that is ambiguous in some model still names a setting
    // here, and RowSet refuses it for the model concerned.
    for (const auto& index : m_vecIndexes)
        if (index->Find(column) != CSettingIndex::kNone)
            return true;
    return false;
}

// A refused cell does not end the work: the remaining cells are still examined, so the user sees
// the row's problems together. The template itself is never changed, since other rows may share
// it.
std::unique_ptr<CParBase> CPlanSettings::RowSet(const CBatchPlan& plan, const BATCHROW& row,
                                                const CParBase& templateSet, std::vector<PLANPROBLEM>* problems,
                                                std::vector<int>* items) const
{
    const CSettingIndex& index = Of(templateSet.m_nType);
    auto problem = [&](int column, const QString& text) {
        // The limit counts what is already in the caller's list, including problems Make added.
        // With 1000 entries there, the next refused cell only raises m_nUnkept.
        if (problems->size() >= kMaxKeptProblems) {
            ++m_nUnkept;
            return;
        }
        const QString& name = plan.m_listSettingColumns.at(column);
        problems->push_back(PLANPROBLEM{row.nLine, PlanText("IDS_CLI_PLAN_SETTING", {name, text}), name, text});
    };
    std::vector<SETTINGVALUE> values;
    std::map<int, int> columnOfSetting;
    bool refused = false;
    for (const PLANCELL& cell : row.vecSettings) {
        const QString& name = plan.m_listSettingColumns.at(cell.nColumn);
        const int setting = index.Find(name);
        if (setting == CSettingIndex::kAmbiguous) {
            problem(cell.nColumn, PlanText("IDS_CLI_PLAN_AMBIGUOUS", {templateSet.m_strModel}));
            refused = true;
            continue;
        }
        if (setting == CSettingIndex::kNone) {
            problem(cell.nColumn, PlanText("IDS_CLI_PLAN_NOT_OF_MODEL", {templateSet.m_strModel, row.strFile}));
            refused = true;
            continue;
        }
        // Keyed by setting, not by column text, so two different names of one setting collide. If
        // columns 2 and 5 both resolve to setting 7, column 5 is refused and the message names
        // column 2, because emplace keeps the first entry.
        if (const auto [at, isNew] = columnOfSetting.emplace(setting, cell.nColumn); !isNew) {
            problem(cell.nColumn, PlanText("IDS_CLI_PLAN_SET_TWICE", {plan.m_listSettingColumns.at(at->second)}));
            refused = true;
            continue;
        }
        // Tells ApplySettings whether the column was written as the setting's key or by another of
        // its names.
        const bool byKey = name.trimmed().compare(index.Settings()[setting].strKey, Qt::CaseInsensitive) == 0;
        values.push_back(SETTINGVALUE{setting, byKey, cell.strText, cell.nColumn});
    }
    std::unique_ptr<CParBase> set = templateSet.Clone();
    // Runs even after a refusal above, so faults in the values of the other cells are reported in
    // the same pass. Each fault's nTag is the column number stored with the value.
    const std::vector<SETTINGFAULT> faults = ApplySettings(*set, index, values, items);
    for (const SETTINGFAULT& fault : faults)
        problem(fault.nTag, fault.strReason);
    if (refused || !faults.empty())
        return nullptr;
    return set;
}

// The returned set stays owned by m_mapLoaded and is valid as long as this object lives, as later
// insertions do not move it. *failure is written only when null is returned.
const CParBase* CPlanTemplates::Load(const QString& path, QString* failure)
{
    if (const auto at = m_mapLoaded.find(path); at != m_mapLoaded.end())
        return at->second.get();
    if (const auto no = m_mapRefused.find(path); no != m_mapRefused.end()) {
        *failure = no->second;
        return nullptr;
    }
    if (const QFileInfo info(path); !info.isFile() || !info.isReadable()) {
        *failure = m_mapRefused.emplace(path, PlanText("IDS_CLI_CANNOT_READ_FILE", {path})).first->second;
        return nullptr;
    }
    try {
        // When LoadParameterSet throws, nothing has been inserted yet, so a path ends up in only
        // one of the two maps.
        return m_mapLoaded.emplace(path, LoadParameterSet(path)).first->second.get();
    } catch (const CException& refusal) {
        m_mapRefused.emplace(path, refusal.GetErrorText());
        *failure = refusal.GetErrorText();
        return nullptr;
    }
}

PLANROWSET CPlanMaker::Make(const BATCHROW& row, std::vector<PLANPROBLEM>* problems)
{
    PLANROWSET made;
    // The names reports get: the tag, else the port's name.
    made.strFileName = ReportFileStem(row) + QStringLiteral(".cfg");
    QString failure;
    const CParBase* templateSet = m_templates.Load(row.strFilePath, &failure);
    if (!templateSet) {
        problems->push_back(PLANPROBLEM{row.nLine, PlanText("IDS_CLI_PLAN_FILE", {row.strFile, failure})});
        return made;
    }
    bool named = true;
    if (const auto [at, isNew] = m_mapNames.emplace(made.strFileName.toLower(), row.nLine); !isNew) {
        problems->push_back(
            PLANPROBLEM{row.nLine, PlanText("IDS_CLI_PLAN_NAME_TWICE", {made.strFileName, at->second})});
        named = false;
    }
    // Called for a duplicate name too, so that the row's cell problems are still found; the set is
    // dropped afterwards.
    made.pSet = m_settings.RowSet(m_plan, row, *templateSet, problems, &made.vecItems);
    if (!named)
        made.pSet.reset();
    return made;
}

QByteArray ReadPlanFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw CPrivateException(PlanText("IDS_CLI_CANNOT_READ_FILE", {path}));
    // A plan far larger than any list of devices is refused before it is
    // read (the size a regular file reports; the reading stops at the limit
    // should it grow meanwhile).
    const QByteArray bytes = file.size() > CBatchPlan::kMaxBytes ? QByteArray() : file.read(CBatchPlan::kMaxBytes + 1);
    // Reading one byte past the limit tells a file of exactly kMaxBytes, which is accepted, from
    // one that grew beyond it.
    if (file.size() > CBatchPlan::kMaxBytes || bytes.size() > CBatchPlan::kMaxBytes)
        throw CPrivateException(
            PlanText("IDS_CLI_PLAN_TOO_LARGE", {path, CBatchPlan::kMaxBytes, CBatchPlan::kMaxBytes / (1024 * 1024)}));
    return bytes;
}
