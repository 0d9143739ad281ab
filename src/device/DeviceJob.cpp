/*
 * Rethrows a result's stored exception to sort it by type: a CException supplies its own text, any
 * other failure gets a general message, followed by what() where there is one.
 */
#include "device/DeviceJob.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

QString DEVICERESULT::FailureText() const
{
    if (!pFailure)
        return {};
    try {
        std::rethrow_exception(pFailure);
    } catch (const CException& e) {
        return e.GetErrorText();
    } catch (const std::exception& e) {
        return LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")) + QStringLiteral("\n") +
               QString::fromLocal8Bit(e.what());
    } catch (...) {
        return LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    }
}
