#include "ViewHelperQmlTypes.h"

#include "LiveValue.h"
#include "PendingRequest.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace K7V
{
void registerViewHelperQmlTypes()
{
    // A function-local static is initialised once, by whichever thread calls first.
    [[maybe_unused]] static const bool bRegistered = [] {
        const char *const uri = "K7vViewHelpers";
        qmlRegisterType<LiveValue>(uri, 1, 0, "LiveValue");
        qmlRegisterType<PendingRequest>(uri, 1, 0, "PendingRequest");
        return true;
    }();
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerViewHelperQmlTypes)
} // namespace K7V
