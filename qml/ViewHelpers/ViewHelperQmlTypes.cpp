#include "ViewHelperQmlTypes.h"

#include "LiveValue.h"
#include "PendingRequest.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

namespace K7V
{
void registerViewHelperQmlTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *const uri = "K7vViewHelpers";
    qmlRegisterType<LiveValue>(uri, 1, 0, "LiveValue");
    qmlRegisterType<PendingRequest>(uri, 1, 0, "PendingRequest");
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerViewHelperQmlTypes)
} // namespace K7V
