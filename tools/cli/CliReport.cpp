// report: a commissioning report of the device or of a parameter file.
#include "CliTool.h"

#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "report/ReportWriter.h"

namespace
{
// Every setting the program transfers: the channel bits of all four channels.
} // namespace

int CCliTool::Report()
{
    const QString& out = m_options.m_strArgument;
    std::unique_ptr<CParBase> compared;
    if (!m_options.m_strCompare.isEmpty())
        compared = LoadParameterFile(m_options.m_strCompare);
    // The values as found come only from the backup the user names: every
    // device of a model and software answers the same identity, so no
    // backup can be told to be this device's by its name.
    std::unique_ptr<CParBase> asFound;
    if (!m_options.m_strAsFound.isEmpty())
        asFound = LoadParameterFile(m_options.m_strAsFound);
    const auto refuseOtherAsFound = [&](const CParBase& reported) {
        if (asFound && asFound->m_nType != reported.m_nType)
            throw CCliFailure(kCliExitFile,
                              CliText("IDS_CLI_AS_FOUND_OTHER_MODEL",
                                      {m_options.m_strAsFound, asFound->m_strModel, reported.m_strModel}));
    };

    REPORTHEAD head;
    head.strCompareFile = m_options.m_strCompare;
    std::unique_ptr<CParBase> set;
    if (!m_options.m_strFile.isEmpty()) {
        set = LoadParameterFile(m_options.m_strFile);
        head.strFile = m_options.m_strFile;
        if (compared && compared->m_nType != set->m_nType)
            throw CCliFailure(kCliExitFile,
                              CliText("IDS_CLI_FILES_OF_OTHER_MODELS", {m_options.m_strFile, m_options.m_strCompare}));
        refuseOtherAsFound(*set);
    } else {
        OpenLink();
        QString identity;
        const int type = IdentifyDevice(&identity);
        // As compare refuses it, before the settings are read.
        if (compared && compared->m_nType != type)
            throw CCliFailure(kCliExitFile, LangMessage(QStringLiteral("IDS_MSG_DIF_DEVIE_COMPARE_ERROR")));
        refuseOtherAsFound(*CreateParameterSet(type));
        set = UploadAll(type);
        head.strIdentity = identity;
        head.strPort = m_strPortName;
    }
    head.dtTime = QDateTime::currentDateTime();

    if (asFound)
        head.strAsFoundFile = m_options.m_strAsFound;

    const CReportWriter writer(*set, head, compared.get(), asFound.get());
    try {
        writer.Save(out, CReportWriter::FormatOfPath(out));
    } catch (const CException& e) {
        throw CCliFailure(kCliExitFile, e.GetErrorText());
    }
    m_out << CliText("IDS_CLI_REPORT_DONE", {out}) << '\n';
    if (!compared)
        return kCliExitOk;
    const int differing = writer.Result().nDiffering;
    if (differing > 0)
        m_out << FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {differing}) << '\n';
    else
        m_out << LangMessage(QStringLiteral("IDS_CMP_MSG01")) << '\n';
    return differing > 0 ? kCliExitDifferences : kCliExitOk;
}
