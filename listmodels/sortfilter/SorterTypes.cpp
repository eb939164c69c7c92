// The sorter types of the QML module "SortFilterProxyModel" 0.2.

#include "AgeSorter.h"
#include "ExpressionSorter.h"
#include "FilterSorter.h"
#include "RoleSorter.h"
#include "SortFilterTypes.h"
#include "SorterContainer.h"
#include "StringSorter.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

#include <atomic>

namespace qqsfpm
{
void registerSorterTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *uri = "SortFilterProxyModel";
    qmlRegisterUncreatableType<Sorter>(uri, 0, 2, "Sorter", QStringLiteral("Sorter is an abstract class"));
    qmlRegisterType<RoleSorter>(uri, 0, 2, "RoleSorter");
    qmlRegisterType<StringSorter>(uri, 0, 2, "StringSorter");
    qmlRegisterType<AgeSorter>(uri, 0, 2, "AgeSorter");
    qmlRegisterType<FilterSorter>(uri, 0, 2, "FilterSorter");
    qmlRegisterType<ExpressionSorter>(uri, 0, 2, "ExpressionSorter");
    qmlRegisterUncreatableType<SorterContainerAttached>(
        uri, 0, 2, "SorterContainer", QStringLiteral("SorterContainer can only be used as an attaching type"));
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerSorterTypes)
} // namespace qqsfpm
