/*
 * Turns the scale from the environment, or the default, into the waits in force and writes it back
 * for child processes; a port run stays at 1.0.
 */
#include "support/TestTimes.h"

#include <QByteArray>
#include <QtGlobal>

namespace
{
double g_dScale = 1.0;
}

void TestTimes::Shorten()
{
    if (!qEnvironmentVariableIsEmpty("ORVANTO_TEST_PORT"))
        return;
    const QByteArray given = qgetenv(CWaitTimes::kTimeScaleVariable);
    g_dScale = given.isEmpty() ? kDefaultScale : CWaitTimes::ScaleOf(given.constData());
    qputenv(CWaitTimes::kTimeScaleVariable, QByteArray::number(g_dScale));
    CWaitTimes::SetCurrent(CWaitTimes().Scaled(g_dScale));
}

double TestTimes::Scale()
{
    return g_dScale;
}
