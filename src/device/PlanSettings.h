#pragma once

#include "device/BatchPlan.h"
#include "parameters/ParBase.h"
#include "parameters/SettingIndex.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class CResourceDatabase;

// The settings of every model by the names a plan's columns give them, and
// the one way a plan row becomes a parameter set: its template with the
// row's settings set as the file pane sets them. "plan make" writes that
// set, "batch" downloads it.
class CPlanSettings
{
public:
    CPlanSettings();
    ~CPlanSettings();
    CPlanSettings(const CPlanSettings&) = delete;
    CPlanSettings& operator=(const CPlanSettings&) = delete;

    // The settings of type (0 to 4).
    const CSettingIndex& Of(int type) const { return *m_vecIndexes.at(static_cast<size_t>(type)); }
    // The English texts when the run speaks another language, else null.
    const CResourceDatabase* English() const { return m_pEnglish.get(); }
    // Whether a column names a setting of some model.
    bool NamesSetting(const QString& column) const;

    // The template with the row's settings; null when a cell is refused,
    // each refusal added to problems with the row's line ("column: why").
    // *items (when given) receives the items the row set.
    std::unique_ptr<CParBase> RowSet(const CBatchPlan& plan, const BATCHROW& row, const CParBase& templateSet,
                                     std::vector<PLANPROBLEM>* problems, std::vector<int>* items = nullptr) const;

    // The refused cells are kept as problems up to this many in all; the
    // rest are only counted (a screenful is shown anyway), so a plan whose
    // every cell is wrong takes no more memory than one with a few.
    static constexpr size_t kMaxKeptProblems = 1000;
    size_t UnkeptProblems() const { return m_nUnkept; }

private:
    std::unique_ptr<CResourceDatabase> m_pEnglish;
    std::vector<std::unique_ptr<CSettingIndex>> m_vecIndexes;
    mutable size_t m_nUnkept = 0;
};

// The templates of a plan's rows: many rows may name one file, which is
// loaded (or refused) once.
class CPlanTemplates
{
public:
    // The set of the file at path, or null with the reason in *failure.
    const CParBase* Load(const QString& path, QString* failure);

private:
    std::map<QString, std::unique_ptr<CParBase>> m_mapLoaded;
    std::map<QString, QString> m_mapRefused;
};

// A plan row made into the parameter set "plan make" writes.
struct PLANROWSET
{
    QString strFileName;            // TAG.cfg: the name the row's file gets
    std::unique_ptr<CParBase> pSet; // null when the row has a problem
    std::vector<int> vecItems;      // the items the row set
};

// Makes a plan's rows into their sets one after the other, as "plan make"
// and the window's plan both do: the row's template, its file name (no two
// rows may give one) and its settings, every problem added to problems.
class CPlanMaker
{
public:
    CPlanMaker(const CPlanSettings& settings, const CBatchPlan& plan) : m_settings(settings), m_plan(plan) {}
    PLANROWSET Make(const BATCHROW& row, std::vector<PLANPROBLEM>* problems);

private:
    const CPlanSettings& m_settings;
    const CBatchPlan& m_plan;
    CPlanTemplates m_templates;
    std::map<QString, int> m_mapNames; // lower case, to the line that gave it first
};

// The bytes of the plan file at path; refused (CPrivateException) when it
// cannot be read or is larger than CBatchPlan::kMaxBytes.
QByteArray ReadPlanFile(const QString& path);
