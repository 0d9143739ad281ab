// record_probe PATH: records a header and one row into PATH through the
// trend page's recorder, as the page's Record... does, so that a script
// can try the recording as one user among others (scripts/shared-link-check.sh).
// Exit code 0 when recorded, 4 with the reason on standard error otherwise.
#include "pages/TrendRecorder.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: record_probe PATH\n");
        return 2;
    }
    // The English texts beside the program, so a refusal reads as it does
    // in the window.
    TestSupport::InstallEnglishTexts();
    CTrendRecorder recorder;
    QString error;
    if (!recorder.Start(args[1], QStringLiteral("timestamp,input_value"), &error) ||
        !recorder.Append(QStringLiteral("2026-01-01T00:00:00.000Z,12.000"), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 4;
    }
    recorder.Stop();
    return 0;
}
