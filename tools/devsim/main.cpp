// orvanto-devsim: one simulated transmitter on a pseudo-terminal, for
// working with the program without hardware.
#include "devsim/DeviceSimulator.h"
#include "devsim/SimOptions.h"

#include <QStringList>
#include <csignal>
#include <cstdio>
#include <pthread.h>

// Turns the command line into options, runs one simulator until SIGINT, SIGTERM or SIGHUP arrives,
// then stops it and prints the traffic totals. The main thread only waits in between, so the
// signal mask has to be in place before Start. Exit status is 2 for bad arguments, 1 for a failed
// start, otherwise 0.
int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    CSimOptions options;
    QString error;
    if (!ParseSimOptions(args, &options, &error)) {
        std::fprintf(stderr, "orvanto-devsim: %s\n\n%s", qPrintable(error), qPrintable(SimUsageText()));
        return 2;
    }
    if (options.m_bHelp) {
        std::fputs(qPrintable(SimUsageText()), stdout);
        return 0;
    }
    if (options.m_bVersion) {
        std::printf("orvanto-devsim %s\n", ORV_VERSION);
        return 0;
    }

    // The signals that end the simulator are taken by sigwait below; the
    // serving thread inherits the blocked mask.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    // Blocking after Start would leave a thread created there open to these signals, whose default
    // action ends the process before Stop and the totals.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // A write to a closed pipe now fails with EPIPE instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    CDeviceSimulator simulator(options);
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "orvanto-devsim: %s\n", qPrintable(error));
        return 1;
    }
    if (options.m_strLink.isEmpty())
        std::printf("orvanto-devsim: type %c on %s\n", options.m_chType, qPrintable(simulator.SlavePath()));
    else
        std::printf("orvanto-devsim: type %c on %s (link %s)\n", options.m_chType, qPrintable(simulator.SlavePath()),
                    qPrintable(options.m_strLink));
    // Stdout is fully buffered when piped, so without this a script waiting for the path would see
    // nothing while sigwait blocks.
    std::fflush(stdout);

    int nSignal = 0;
    sigwait(&endSignals, &nSignal);
    simulator.Stop();
    std::printf("orvanto-devsim: %llu commands, %llu bytes in, %llu bytes out\n",
                static_cast<unsigned long long>(simulator.CommandCount()),
                static_cast<unsigned long long>(simulator.BytesIn()),
                static_cast<unsigned long long>(simulator.BytesOut()));
    std::fflush(stdout);
    return 0;
}
