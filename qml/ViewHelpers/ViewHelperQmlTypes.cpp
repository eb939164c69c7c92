#include "ViewHelperQmlTypes.h"

#include "LiveValue.h"
#include "PendingRequest.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <mutex>

namespace K7V
{
void registerViewHelperQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<LiveValue>("K7vViewHelpers", 1, 0, "LiveValue");
        qmlRegisterType<PendingRequest>("K7vViewHelpers", 1, 0, "PendingRequest");
    });
}

namespace
{
// Hands the registration to the application object, which runs it while it is being constructed.
const bool s_bRegistered = [] {
    qAddPreRoutine(&registerViewHelperQmlTypes);
    return true;
}();
} // namespace
} // namespace K7V
