/*
 * Turns a caught exception, or one carried over as an exception_ptr, into a message box.
 */
#include "widgets/FailureMessage.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

QString FailureText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const CException*>(&e))
        return own->GetErrorText();
    return LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")) + QLatin1Char('\n') +
           QString::fromLocal8Bit(e.what());
}

void ShowFailure(const std::exception& e, MessageIcon icon)
{
    ShowMessageBox(FailureText(e), icon);
}

void ShowFailure(const std::exception_ptr& failure, MessageIcon icon)
{
    if (!failure)
        return;
    try {
        // An exception_ptr can't be inspected directly, so it is thrown again here for the
        // handlers below to sort by type.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ShowFailure(e, icon);
    } catch (...) {
        ShowMessageBox(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")), icon);
    }
}
