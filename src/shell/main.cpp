// ORVANTO: configures a signal-conditioner transmitter over a serial line.
#include "shell/NVXApp.h"

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit is an ordinary write failure of a save, not the
    // end of the program.
    ::signal(SIGXFSZ, SIG_IGN);
    CNVXApp app(argc, argv);
    return app.InitInstance();
}
