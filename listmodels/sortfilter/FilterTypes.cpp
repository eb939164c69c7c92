// The filter types of the QML module "SortFilterProxyModel" 0.2.

#include "ExpressionFilter.h"
#include "FilterContainer.h"
#include "FilterContainerFilter.h"
#include "IndexFilter.h"
#include "QmlModuleRegistration.h"
#include "RangeFilter.h"
#include "RegExpFilter.h"
#include "SortFilterTypes.h"
#include "ValueFilter.h"

#include <QtQml/qqml.h>

namespace qqsfpm
{
TESS_QML_MODULE_REGISTRATION(registerFiltersTypes)
{
    const char *uri = "SortFilterProxyModel";
    // Registered as uncreatable, so that QML knows the type, which the `filters` list properties
    // use, while an attempt to declare a plain Filter fails with this message.
    qmlRegisterUncreatableType<Filter>(uri, 0, 2, "Filter", QStringLiteral("Filter is an abstract class"));
    qmlRegisterType<ValueFilter>(uri, 0, 2, "ValueFilter");
    qmlRegisterType<IndexFilter>(uri, 0, 2, "IndexFilter");
    qmlRegisterType<RegExpFilter>(uri, 0, 2, "RegExpFilter");
    qmlRegisterType<RangeFilter>(uri, 0, 2, "RangeFilter");
    qmlRegisterType<ExpressionFilter>(uri, 0, 2, "ExpressionFilter");
    // In QML the two combining filters go by shorter names than their classes.
    qmlRegisterType<AnyOfFilter>(uri, 0, 2, "AnyOf");
    qmlRegisterType<AllOfFilter>(uri, 0, 2, "AllOf");
    // The QML name FilterContainer stands for the attached-property class, not for the C++
    // interface of that name; QML writes `FilterContainer.container` inside a filter.
    qmlRegisterUncreatableType<FilterContainerAttached>(
        uri, 0, 2, "FilterContainer", QStringLiteral("FilterContainer can only be used as an attaching type"));
}
} // namespace qqsfpm
