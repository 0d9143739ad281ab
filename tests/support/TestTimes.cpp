#include "support/TestTimes.h"

#include <QByteArray>
#include <QtGlobal>

void TestTimes::Shorten()
{
    if (!qEnvironmentVariableIsEmpty("ORVANTO_TEST_PORT"))
        return;
    qputenv(CWaitTimes::kTimeScaleVariable, QByteArray::number(kScale));
    CWaitTimes::SetCurrent(CWaitTimes().Scaled(kScale));
}
