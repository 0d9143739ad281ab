#include "CliTable.h"

#include "CliTool.h"
#include "language/ResourceDatabase.h"
#include "parameters/NonRisingTables.h"
#include "parameters/ParTypeV.h"
#include "parameters/TableFile.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/ProfileFile.h"

namespace
{
constexpr int kTables = 5;
// The table sections of a type V set are 6 to 10, table t in section 6 + t.
constexpr int kFirstTableSection = 6;

// Hands a prepared table to the set's section button as the dialog's OK
// does, or takes the set's table as the dialog shows it and cancels.
class CFixedTableEditor : public ITableEditor
{
public:
    bool EditTable(int, std::vector<double>& x, std::vector<double>& y) override
    {
        if (!m_bAccept) {
            m_table.m_vecX = x;
            m_table.m_vecY = y;
            return false;
        }
        x = m_table.m_vecX;
        y = m_table.m_vecY;
        return true;
    }

    bool m_bAccept = false;
    CTableFile m_table;
};

template <typename F> void FileStep(F&& f)
{
    try {
        f();
    } catch (const CException& e) {
        throw CCliFailure(kCliExitFile, e.GetErrorText());
    }
}
} // namespace

QStringList TableWarnings(const CParBase& set, const QString& path)
{
    QStringList warnings;
    const std::vector<NONRISINGTABLE> tables = FindNonRisingTables(set);
    if (tables.empty())
        return warnings;
    CProfileFile file;
    try {
        file.Read(path);
    } catch (const CException&) {
        // The set came from this file a moment ago; without it the lines stay unknown.
    }
    for (const NONRISINGTABLE& table : tables) {
        const QString key = QStringLiteral("P%1").arg(CParTypeV::TablePointItem(table.nTable, table.nPoint, false));
        warnings << CliText("IDS_CLI_TABLE_NOT_RISING",
                            {file.LineOf(QStringLiteral("SETTING"), key), path, NonRisingTableText(table)});
    }
    return warnings;
}

bool ParseTableArguments(const QStringList& args, CLITABLEARGS* out, QString* error)
{
    if (args.size() != 4) {
        *error = CliText("IDS_CLI_ERR_TABLE_ARGUMENTS");
        return false;
    }
    CLITABLEARGS parsed;
    if (args[0] == QLatin1String("import")) {
        parsed.bImport = true;
    } else if (args[0] != QLatin1String("export")) {
        *error = CliText("IDS_CLI_ERR_TABLE_ACTION", {args[0]});
        return false;
    }
    bool ok = false;
    parsed.nTable = args[2].toInt(&ok);
    if (!ok || parsed.nTable < 0 || parsed.nTable >= kTables) {
        *error = CliText("IDS_CLI_ERR_TABLE_NUMBER", {args[2]});
        return false;
    }
    parsed.strParameterFile = args[1];
    parsed.strTableFile = args[3];
    if (out)
        *out = parsed;
    return true;
}

int CCliTool::Table()
{
    CLITABLEARGS args;
    QString error;
    if (!ParseTableArguments(m_options.m_listArguments, &args, &error))
        throw CCliFailure(kCliExitUsage, error);

    CFixedTableEditor editor;
    // An import reads the table file first: a bad one leaves the parameter
    // file as it is.
    if (args.bImport)
        FileStep([&] { editor.m_table.Read(args.strTableFile); });
    const std::unique_ptr<CParBase> set = LoadParameterFile(args.strParameterFile);
    if (set->m_nType != 0)
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_TABLE_NOT_TYPE_V", {args.strParameterFile}));

    const int section = kFirstTableSection + args.nTable;
    editor.m_bAccept = args.bImport;
    FileStep([&] { set->OnSectionButton(&editor, section, 0); });
    const int points = static_cast<int>(editor.m_table.m_vecX.size());
    if (args.bImport) {
        FileStep([&] { set->SaveFile(args.strParameterFile); });
        WriteLine(CliText("IDS_CLI_TABLE_IMPORTED", {args.nTable, args.strParameterFile, points, args.strTableFile}));
        // As the table dialog tells it under the plot; the table is kept.
        const std::vector<double>& x = editor.m_table.m_vecX;
        const int point = editor.m_table.FirstNonRisingPoint();
        if (point > 0) {
            const auto at = static_cast<size_t>(point);
            const auto percent = [](double v) { return FormatScaled(static_cast<int>(v), 2); };
            const QString text = FormatMessageText(LangMessage(QStringLiteral("IDS_TFE_NOT_RISING")),
                                                   {point + 1, percent(x[at]), point, percent(x[at - 1])});
            const int line = at < editor.m_table.m_vecPointLines.size() ? editor.m_table.m_vecPointLines[at] : 0;
            m_err << CliText("IDS_CLI_TABLE_FILE_NOT_RISING", {line, args.strTableFile, text}) << '\n';
            m_err.flush();
        }
    } else {
        FileStep([&] { editor.m_table.Write(args.strTableFile); });
        WriteLine(CliText("IDS_CLI_TABLE_EXPORTED", {args.nTable, args.strParameterFile, points, args.strTableFile}));
    }
    return kCliExitOk;
}
