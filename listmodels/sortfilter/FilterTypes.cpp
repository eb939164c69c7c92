// The filter types of the QML module "SortFilterProxyModel" 0.2.

#include "ExpressionFilter.h"
#include "FilterContainer.h"
#include "FilterContainerFilter.h"
#include "IndexFilter.h"
#include "RangeFilter.h"
#include "RegExpFilter.h"
#include "SortFilterTypes.h"
#include "ValueFilter.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

#include <atomic>

namespace qqsfpm
{
void registerFiltersTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *uri = "SortFilterProxyModel";
    qmlRegisterUncreatableType<Filter>(uri, 0, 2, "Filter", QStringLiteral("Filter is an abstract class"));
    qmlRegisterType<ValueFilter>(uri, 0, 2, "ValueFilter");
    qmlRegisterType<IndexFilter>(uri, 0, 2, "IndexFilter");
    qmlRegisterType<RegExpFilter>(uri, 0, 2, "RegExpFilter");
    qmlRegisterType<RangeFilter>(uri, 0, 2, "RangeFilter");
    qmlRegisterType<ExpressionFilter>(uri, 0, 2, "ExpressionFilter");
    qmlRegisterType<AnyOfFilter>(uri, 0, 2, "AnyOf");
    qmlRegisterType<AllOfFilter>(uri, 0, 2, "AllOf");
    qmlRegisterUncreatableType<FilterContainerAttached>(
        uri, 0, 2, "FilterContainer", QStringLiteral("FilterContainer can only be used as an attaching type"));
}

// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerFiltersTypes)
} // namespace qqsfpm
