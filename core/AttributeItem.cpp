/*
 * Gives the nodes of an attribute tree their common base: a shape handed in by the concrete node,
 * plus value types that address a leaf or a sub-item by path and name. Static helpers build a path
 * from a map, search a list of views from front to back and fill a view from a list.
 * RegisterMetaTypes makes the alias names known to Qt's type system.
 */
#include "AttributeItem.h"

#include "Utils.h"

#include <mutex>

namespace
{
const QString s_sInvalidItemViewListSize = QStringLiteral("Failed to update ItemView_t from list - invalid list size");
} // namespace

namespace K7V
{
// The sorted keys decide the nesting: {"channel": 3, "antenna": 1} gives ("antenna", "1") and then
// ("channel", "3"). An outer list's name therefore has to sort before an inner one's for a map to
// describe that nesting.
AttributeItem::NestedItems_t AttributeItem::NestedItemsFromMap(const QVariantMap &map)
{
    NestedItems_t nestedItems;
    nestedItems.reserve(map.size());
    // QVariantMap iterates in ascending key order.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        nestedItems.append({it.key(), it.value().toString()});
    return nestedItems;
}

AttributeItem::ItemView_t::ItemView_t(const QString &sItem, const QVariant &value) : sItem(sItem), value(value) {}

AttributeItem::ItemView_t::ItemView_t(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
    : nestedItems(nestedItems), sItem(sItem), value(value)
{}

bool AttributeItem::ItemView_t::Contains(const QList<ItemView_t> &list, const QString &sItem)
{
    for (const ItemView_t &view : list)
    {
        if (view.sItem == sItem)
            return true;
    }
    return false;
}

QVariant AttributeItem::ItemView_t::GetValue(const QList<ItemView_t> &list, const QString &sItem,
                                             const QVariant &defaultValue)
{
    for (const ItemView_t &view : list)
    {
        // A matching entry ends the search even when its value is invalid; the default serves only
        // for a missing name.
        if (view.sItem == sItem)
            return view.value;
    }
    return defaultValue;
}

bool AttributeItem::ItemView_t::UpdateFromList(ItemView_t &view, const QVariantList &list)
{
    // Checked before any assignment, so a rejected list leaves the view untouched.
    if (list.size() != 3)
    {
        Utils::LogWarning({s_sInvalidItemViewListSize});
        return false;
    }
    view.sItem = list.at(1).toString();
    view.value = list.at(2);
    return true;
}

AttributeItem::SubItemView_t::SubItemView_t(const QString &sItem, const QString &sSubItem, const QVariant &value)
    : sItem(sItem), sSubItem(sSubItem), value(value)
{}

AttributeItem::SubItemView_t::SubItemView_t(const NestedItems_t &nestedItems, const QString &sItem,
                                            const QString &sSubItem, const QVariant &value)
    : nestedItems(nestedItems), sItem(sItem), sSubItem(sSubItem), value(value)
{}

AttributeItem::AttributeItem(Shape_e eShape, QObject *parent) : QObject(parent), m_eShape(eShape) {}

AttributeItem::~AttributeItem() = default;

void AttributeItem::RegisterMetaTypes()
{
    static std::once_flag s_once;
    // Threads that arrive during the first call wait here until the registration is complete.
    std::call_once(s_once, [] {
        qRegisterMetaType<AttributeItem::SubItemMap_t>("AttributeItem::SubItemMap_t");
        qRegisterMetaType<AttributeItem::NestedItems_t>("AttributeItem::NestedItems_t");
        qRegisterMetaType<AttributeItem::ItemViewList_t>("AttributeItem::ItemViewList_t");
        qRegisterMetaType<AttributeItem::ValueType_e>();
    });
}
} // namespace K7V
