// batch PLAN: the download into many devices at once.
#include "BatchRun.h"
#include "CliTool.h"

#include <sys/ioctl.h>
#include <unistd.h>

int CCliTool::Batch()
{
    CBatchRun run(m_options, m_out, m_err);
    run.m_bTerminal = m_bShowProgress;
    winsize size{};
    if (m_bShowProgress && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        run.m_nColumns = size.ws_col;
        run.m_nRows = size.ws_row;
    }
    return run.Run();
}
