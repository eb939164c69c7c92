#pragma once

#include <QCoreApplication>

#include <atomic>

/// Defines `void function()`, the registration of one C++ QML module, whose registering calls are
/// the body that follows the macro:
///
///     TESS_QML_MODULE_REGISTRATION(registerMeterQmlTypes)
///     {
///         qmlRegisterType<LedColumn>("K7vMeters", 1, 0, "LedColumn");
///     }
///
/// The body runs at the first call only; later calls do nothing. The application object calls the
/// function while it is being constructed, before any QML engine exists (the release app links the
/// libraries whole, so nothing else has to name it); a test without an application object may call it.
#define TESS_QML_MODULE_REGISTRATION(function)                                                                         \
    static void function##RegisterTypes();                                                                             \
    void function()                                                                                                    \
    {                                                                                                                  \
        static std::atomic_flag s_registered;                                                                          \
        if (!s_registered.test_and_set())                                                                              \
            function##RegisterTypes();                                                                                 \
    }                                                                                                                  \
    Q_COREAPP_STARTUP_FUNCTION(function)                                                                               \
    static void function##RegisterTypes()
