// What a fuzz target that drives QObjects needs: one application object for the whole run, made
// before the target's own objects, and the events an input posted delivered before the next input.
// Without that, queued connections (e.g. a device's attribute reports) are never run, so the code
// behind them is never fuzzed and the posted events pile up for the whole campaign.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace FuzzSupport
{
/// Makes the application object on the first call. It is never destroyed: the target's static
/// objects may still use it while the process exits.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *pApplication = new QCoreApplication(argc, argv);
    Q_UNUSED(pApplication);
}

/// Runs every queued call and deferred delete the input left behind.
inline void DeliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace FuzzSupport
