// ORVANTO: configures a signal-conditioner transmitter over a serial line.
#include "shell/AppOptions.h"
#include "shell/NVXApp.h"

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit is an ordinary write failure of a save, not the
    // end of the program.
    ::signal(SIGXFSZ, SIG_IGN);
    CAppOptions options;
    {
        // The command line is answered before any window system is touched:
        // --help, --version and a wrong argument work without a display.
        QCoreApplication core(argc, argv);
        const int code = CNVXApp::ReadCommandLine(QCoreApplication::arguments(), &options);
        if (code >= 0)
            return code;
    }
    CNVXApp app(argc, argv);
    return app.InitInstance(options);
}
