// plan make PLAN OUTDIR, plan template FILE, settings MODEL|FILE: the
// parameter files of an instrument list, and the settings a plan can set.
#include "CliPlan.h"

#include "BatchSummary.h"
#include "CliTool.h"
#include "DeviceSteps.h"
#include "PlanProblems.h"
#include "device/DeviceType.h"
#include "device/PlanSettings.h"
#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "parameters/SettingEdit.h"
#include "platform/AtomicFile.h"
#include "platform/CsvField.h"
#include "platform/Exception.h"
#include "platform/PrintableText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <thread>

namespace
{
// What "settings" tells of one setting.
struct SETTINGINFO
{
    // These are finished texts, not raw values, and an empty one means there is nothing to tell:
    // no unit, or no limit on that side.
    QString strKey, strSection, strCaption, strColumn, strUnit;
    QStringList listEntries; // of a list row
    QString strMinimum, strMaximum;
    QString strDefault, strValue;
};

// Whether the pane's check of the row takes value as the set stands.
bool Accepts(const CParBase& set, int item, int value)
{
    // Tries the value on a clone, so the set itself stays as it is. A refusal may show as an
    // exception or as a different value held afterwards, so the value is read back too.
    const std::unique_ptr<CParBase> trial = set.Clone();
    try {
        trial->SetItemValue(item, value, true);
        return trial->GetItemValue(item) == value;
    } catch (const CException&) {
        return false;
    }
}

// The range the row's check takes, found by asking the check itself (it
// holds one run of values around the row's own value); false when the
// check takes any value or not even the row's own.
bool FindRange(const CParBase& set, int item, int* minimum, int* maximum)
{
    // Only a row that holds a number has a range (not a user unit).
    bool number = false;
    set.GetItemText(item).toDouble(&number);
    const int value = set.GetItemValue(item);
    // The search below needs an accepted value to start from, so a row whose own value is refused
    // has no range. Neither has one that takes both ends of int.
    if (!number || !Accepts(set, item, value) || (Accepts(set, item, INT_MIN) && Accepts(set, item, INT_MAX)))
        return false;
    // Halves the gap between an accepted and a refused value until they are neighbours, in either
    // direction. With a limit of 52, starting from 50 accepted and 58 refused, it tries 54
    // (refused), 52 (accepted) and 53 (refused) and returns 52. long long is needed because the
    // gap can exceed int. From the ends of int this takes about 32 trials, each on its own clone.
    auto edge = [&](long long accepted, long long refused) {
        while (accepted - refused > 1 || refused - accepted > 1) {
            const long long middle = accepted + (refused - accepted) / 2;
            (Accepts(set, item, static_cast<int>(middle)) ? accepted : refused) = middle;
        }
        return static_cast<int>(accepted);
    };
    *minimum = Accepts(set, item, INT_MIN) ? INT_MIN : edge(value, INT_MIN);
    *maximum = Accepts(set, item, INT_MAX) ? INT_MAX : edge(value, INT_MAX);
    return true;
}

// The unit the pane shows after the row's value, without its brackets.
QString UnitOf(const CParBase& set, int item)
{
    // Formats the value twice, without and with its unit, and takes what the longer text adds:
    // "12.5" and "12.5 (mA)" give "mA".
    const int value = set.GetItemValue(item);
    const QString bare = set.FormatItemValue(item, value, false);
    QString full = set.FormatItemValue(item, value, true);
    // A plus sign that only the longer text carries would break the comparison of their
    // beginnings.
    if (full.startsWith(QLatin1Char('+')) && !bare.startsWith(QLatin1Char('+')))
        full.remove(0, 1);
    // No unit can be told when the longer text does not begin with the shorter one or adds nothing
    // to it.
    if (!full.startsWith(bare) || full.size() <= bare.size())
        return {};
    QString unit = full.mid(bare.size()).trimmed();
    if (unit.startsWith(QLatin1Char('(')) && unit.endsWith(QLatin1Char(')')))
        unit = unit.mid(1, unit.size() - 2);
    return unit;
}

// The row's value as the pane's editor shows it: a list's entry, else its text.
QString EditorValue(const CParBase& set, int item)
{
    return set.GetCatalogKind(item) == PARKIND_LIST ? set.FormatItemValue(item, set.GetItemValue(item), false)
                                                    : set.GetItemText(item);
}

// Range, unit and entries come from set as it stands, the default from defaults, so both sets must
// be of the same type. Without withValue the value stays empty.
SETTINGINFO Describe(const CParBase& set, const CParBase& defaults, const SETTINGNAME& name, bool withValue)
{
    SETTINGINFO info;
    const int item = name.nItem;
    info.strKey = name.strKey;
    info.strSection = name.strSection;
    info.strCaption = name.strCaption;
    info.strColumn = name.strEnglishColumn;
    info.strUnit = UnitOf(set, item);
    if (set.GetCatalogKind(item) == PARKIND_LIST) {
        info.listEntries = CSettingEdit::ListEntries(set, item);
    } else {
        // When no range is found both limits stay empty. An end of int stands for an open side and
        // is left empty as well, rather than printed as a huge number.
        int minimum = 0, maximum = 0;
        if (FindRange(set, item, &minimum, &maximum)) {
            info.strMinimum = minimum == INT_MIN ? QString() : set.FormatItemValue(item, minimum, false);
            info.strMaximum = maximum == INT_MAX ? QString() : set.FormatItemValue(item, maximum, false);
        }
    }
    info.strDefault = EditorValue(defaults, item);
    if (withValue)
        info.strValue = EditorValue(set, item);
    return info;
}

// The entries of a list, else the range, else nothing. With one open side the range text is filled
// with an empty argument there.
QString AllowedText(const SETTINGINFO& info)
{
    if (!info.listEntries.isEmpty())
        return info.listEntries.join(QStringLiteral(" | "));
    if (info.strMinimum.isEmpty() && info.strMaximum.isEmpty())
        return {};
    return CliText("IDS_CLI_SETTINGS_RANGE", {info.strMinimum, info.strMaximum});
}

// The cell "plan template" writes for a row: the text the pane's editor
// takes for the value the set holds (lists in English), empty for a row
// the pane does not edit now or whose text the editor would not take back.
QString TemplateCell(CParBase& set, int item, const CResourceDatabase* english)
{
    QString text;
    CSettingEdit::EEditor editor = CSettingEdit::EEditor::None;
    {
        // The inner block ends the life of texts right after the editor's text is taken, so the
        // trial entry further down runs without it.
        const CTextsIn texts(english);
        editor = CSettingEdit::Open(set, item);
        text = CSettingEdit::EditorText(set, item);
    }
    // A list's entry is returned without the trial that a typed text has to pass below.
    if (editor == CSettingEdit::EEditor::List)
        return text;
    if (editor != CSettingEdit::EEditor::Text)
        return {};
    // Types the text into a clone to see whether it is taken, without changing the set the
    // template is made from.
    const std::unique_ptr<CParBase> trial = set.Clone();
    try {
        CSettingEdit::Type(*trial, item, text);
    } catch (const CException&) {
        return {};
    }
    // Being taken is not enough: the text must lead back to the same stored string. One that shows
    // fewer digits than are stored would change the setting, so its cell stays empty.
    return trial->GetItemString(item) == set.GetItemString(item) ? text : QString();
}
} // namespace

bool ParsePlanArguments(const QStringList& words, QString* error)
{
    // value(0) gives an empty string when there are no words, so no test of the size is needed
    // first. The sizes below count the verb too: "make PLAN OUTDIR" is 3.
    const QString what = words.value(0);
    if (what == QLatin1String("make") && words.size() == 3)
        return true;
    if (what == QLatin1String("template") && words.size() == 2)
        return true;
    *error = CliText("IDS_CLI_ERR_PLAN_ARGUMENTS");
    return false;
}

int CCliTool::Plan()
{
    // The parser has let through just "make" with two words and "template" with one, and at()
    // relies on that.
    const QStringList& words = m_options.m_listArguments;
    return words.value(0) == QLatin1String("make") ? PlanMake(words.at(1), words.at(2)) : PlanTemplate(words.at(1));
}

// Works in two stages: the sets of the whole plan are made in memory, and only when no row has a
// problem are the folder and the files written.
int CCliTool::PlanMake(const QString& planPath, const QString& outDir)
{
    const CPlanSettings settings;
    const CBatchPlan plan = CBatchPlan::Parse(FilePhase([&] { return ReadPlanFile(planPath); }),
                                              QFileInfo(planPath).absolutePath(), &settings, false);
    // A copy, because the maker adds the problems of the rows to those found while reading.
    std::vector<PLANPROBLEM> problems = plan.m_vecProblems;
    struct MADE
    {
        QString strPath;
        std::unique_ptr<CParBase> pSet;
        int nSettings = 0;
    };
    std::vector<MADE> made;
    const QString folder = QDir(outDir).absolutePath();
    CPlanMaker maker(settings, plan);
    // Goes on after a refused row, so that one run reports the problems of the later rows too.
    // Once there is a problem, the sets made so far are released and no more are kept.
    for (const BATCHROW& row : plan.m_vecRows) {
        PLANROWSET set = maker.Make(row, &problems);
        // Nothing is written once a row is refused: the sets are not kept.
        if (problems.empty())
            made.push_back(MADE{folder + QLatin1Char('/') + set.strFileName, std::move(set.pSet),
                                static_cast<int>(set.vecItems.size())});
        else
            made.clear();
    }
    // A plan whose header was not read is refused even with an empty list of problems. The reasons
    // are printed here, so the exit code is returned and nothing is thrown.
    if (!plan.m_bHeaderRead || !problems.empty()) {
        PrintPlanProblems(m_err, planPath, problems, "IDS_CLI_PLAN_NO_FILE_WRITTEN", settings.UnkeptProblems());
        return kCliExitFile;
    }
    QString reason;
    if (!MakeFolders(folder, &reason))
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_PLAN_OUTDIR", {outDir, reason}));
    // The files are independent and each is written whole (temporary file,
    // sync, rename): a few threads share the waits for the disk.
    std::vector<QString> failures(made.size());
    // char and not bool: a vector of bool packs its elements into shared words, and threads
    // writing neighbouring ones would race. With char each thread writes a memory location of its
    // own.
    std::vector<char> written(made.size(), 0);
    // hardware_concurrency may return 0 when the number is unknown; the clamp then gives 1. With
    // 16 it gives 4.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Hands out the indices: next++ is atomic, so no two threads get the same file, and a thread
    // stops at the first index past the end.
    std::atomic<size_t> next{0};
    std::vector<std::thread> writers;
    // No more threads than files: 2 files on 8 cores start 2, and an empty plan starts none.
    for (size_t t = 0; t < std::min(threads, made.size()); ++t)
        writers.emplace_back([&] {
            for (size_t i = next++; i < made.size(); i = next++)
                written[i] = made[i].pSet->WriteParameterFile(made[i].strPath, &failures[i]) ? 1 : 0;
        });
    // The threads use the local vectors by reference, so they must have ended before the results
    // are read and before this method is left.
    for (std::thread& writer : writers)
        writer.join();
    // Reports in the order of the plan, whichever thread was done first. The first failure ends
    // the list by a throw, though files of later rows may already be on the disk.
    for (size_t i = 0; i < made.size(); ++i) {
        if (!written[i])
            throw CCliFailure(kCliExitFile, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_SAVE_PAR_FAILED")),
                                                              {made[i].strPath, failures[i]}));
        m_out << CliText("IDS_CLI_PLAN_MADE", {made[i].strPath, made[i].nSettings}) << '\n';
    }
    return kCliExitOk;
}

// Prints a plan of one row to standard output. Header and row grow together, one cell per column,
// so an addition to one needs its match in the other.
int CCliTool::PlanTemplate(const QString& path)
{
    const std::unique_ptr<CParBase> set = LoadParameterFile(path);
    const CPlanSettings settings;
    QStringList header{QStringLiteral("tag"), QStringLiteral("port"), QStringLiteral("file")};
    // The tag is proposed from the file name ("pump1.par" gives "pump1"), the port is left for the
    // user to fill in, and the path stands as it was typed.
    QStringList row{QFileInfo(path).completeBaseName(), QString(), path};
    for (const SETTINGNAME& name : settings.Of(set->m_nType).Settings()) {
        // A table's points are edited as a table: they stay in the file.
        if (set->FindCatalogIndex(name.nItem) < 0)
            continue;
        header << name.strEnglishColumn;
        // Added even when empty, as leaving it out would move the cells after it under the wrong
        // headings.
        row << TemplateCell(*set, name.nItem, settings.English());
    }
    m_out << CsvRow(header) << '\n' << CsvRow(row) << '\n';
    return kCliExitOk;
}

int CCliTool::Settings()
{
    const QString& what = m_options.m_strArgument;
    CDeviceType types;
    std::unique_ptr<CParBase> set;
    bool fromFile = false;
    // A model name is tried first, so a file of the same name is reached only through a path such
    // as "./NAME".
    if (const CParBase* prototype = types.Find(what)) {
        set = prototype->Clone();
    } else if (QFileInfo(what).isFile()) {
        set = LoadParameterFile(what);
        fromFile = true;
    } else {
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_SETTINGS_WHAT", {what}));
    }
    // A fresh set of the same type supplies the defaults, because the set read from a file holds
    // that file's values.
    const std::unique_ptr<CParBase> defaults = CreateParameterSet(set->m_nType);
    const CPlanSettings settings;
    std::vector<SETTINGINFO> infos;
    for (const SETTINGNAME& name : settings.Of(set->m_nType).Settings())
        infos.push_back(Describe(*set, *defaults, name, fromFile));

    // Tested before --csv, so JSON wins when both are given.
    if (m_options.m_bJson) {
        QJsonArray rows;
        for (const SETTINGINFO& info : infos) {
            QJsonObject o;
            o.insert(QStringLiteral("key"), info.strKey);
            o.insert(QStringLiteral("section"), info.strSection);
            o.insert(QStringLiteral("caption"), info.strCaption);
            o.insert(QStringLiteral("column"), info.strColumn);
            o.insert(QStringLiteral("unit"), info.strUnit);
            // Entries and limits are left out when there are none, while key, caption and unit are
            // present even when empty. A reader must test for the former.
            if (!info.listEntries.isEmpty())
                o.insert(QStringLiteral("entries"), QJsonArray::fromStringList(info.listEntries));
            if (!info.strMinimum.isEmpty())
                o.insert(QStringLiteral("minimum"), info.strMinimum);
            if (!info.strMaximum.isEmpty())
                o.insert(QStringLiteral("maximum"), info.strMaximum);
            o.insert(QStringLiteral("default"), info.strDefault);
            if (fromFile)
                o.insert(QStringLiteral("value"), info.strValue);
            rows.append(o);
        }
        QJsonObject root;
        root.insert(QStringLiteral("model"), set->m_strModel);
        root.insert(QStringLiteral("type"), TypeLetter(set->m_nType));
        if (fromFile)
            root.insert(QStringLiteral("file"), what);
        root.insert(QStringLiteral("settings"), rows);
        m_out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return kCliExitOk;
    }
    if (m_options.m_bCsv) {
        // These names are fixed words and do not follow the language, unlike the headings of the
        // table further down. "value" comes last and only for a file, so the other columns keep
        // their places.
        QStringList header{QStringLiteral("key"),    QStringLiteral("section"), QStringLiteral("caption"),
                           QStringLiteral("column"), QStringLiteral("unit"),    QStringLiteral("allowed"),
                           QStringLiteral("default")};
        if (fromFile)
            header << QStringLiteral("value");
        m_out << CsvRow(header) << "\r\n";
        for (const SETTINGINFO& info : infos) {
            QStringList fields{info.strKey,  info.strSection,   info.strCaption, info.strColumn,
                               info.strUnit, AllowedText(info), info.strDefault};
            if (fromFile)
                fields << info.strValue;
            m_out << CsvRow(fields) << "\r\n";
        }
        return kCliExitOk;
    }
    std::vector<QStringList> lines;
    // The fields below must follow this order, with the value again present only for a file. The
    // column name of a plan is not shown in this form.
    QStringList header{CliText("IDS_CLI_SETTINGS_COL_KEY"), CliText("IDS_CLI_SETTINGS_COL_SECTION"),
                       CliText("IDS_CLI_SETTINGS_COL_CAPTION"), CliText("IDS_CLI_SETTINGS_COL_UNIT"),
                       CliText("IDS_CLI_SETTINGS_COL_DEFAULT")};
    if (fromFile)
        header << CliText("IDS_CLI_SETTINGS_COL_VALUE");
    // The entries of a list are long: last, so they pad nothing.
    header << CliText("IDS_CLI_SETTINGS_COL_ALLOWED");
    lines.push_back(header);
    for (const SETTINGINFO& info : infos) {
        QStringList fields{info.strKey, info.strSection, info.strCaption, info.strUnit, info.strDefault};
        if (fromFile)
            fields << info.strValue;
        fields << AllowedText(info);
        // Only this form is cleaned for display; JSON and CSV carry the texts unchanged. It has to
        // happen before the columns are aligned, since it can change the length of a field.
        for (QString& field : fields)
            field = PrintableText(field);
        lines.push_back(fields);
    }
    m_out << AlignedColumns(lines);
    return kCliExitOk;
}
