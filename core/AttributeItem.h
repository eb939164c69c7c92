#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

namespace K7V
{
/// Abstract node of an attribute tree: a leaf, a nested map or a list of nested maps. A node is
/// held by QSharedPointer by the node that contains it. Nodes take no locks: every node is used
/// only on the thread that owns it.
class AttributeItem : public QObject
{
    Q_OBJECT

public:
    /// Value type of a leaf. The numbers are stored in saved trees and must never change.
    enum ValueType_e : quint32
    {
        Variant = 0,
        SignedInteger = 1,
        UnsignedInteger = 2,
        Real = 3,
        String = 4,
        Boolean = 5,
        DateTime = 6
    };
    Q_ENUM(ValueType_e)

    /// Path from the root of a tree to one nested map: (map list name, nested map id) pairs,
    /// outermost first. Empty for the root itself.
    using NestedItems_t = QList<std::pair<QString, QString>>;
    /// The path a map of list names to nested map ids names (as QML and action messages give it):
    /// ids as text, list names ascending.
    static NestedItems_t NestedItemsFromMap(const QVariantMap &map);

    /// The whole state of one leaf: sub-item name to value.
    using SubItemMap_t = QVariantMap;

    /// One leaf, addressed by path and name. In a change report `value` holds the leaf's whole
    /// sub-item map; in a request or a batch write it holds the new value.
    struct ItemView_t
    {
        ItemView_t() = default;
        ItemView_t(const QString &sItem, const QVariant &value);
        ItemView_t(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);

        /// True when any entry names `sItem` (paths are not compared).
        static bool Contains(const QList<ItemView_t> &list, const QString &sItem);
        /// The value of the first entry that names `sItem` (paths are not compared), else `defaultValue`.
        static QVariant GetValue(const QList<ItemView_t> &list, const QString &sItem,
                                 const QVariant &defaultValue = QVariant());
        /// Takes the name from the second and the value from the third element of a three-element
        /// list; the path is left as it is. Any other size logs a warning and returns false.
        static bool UpdateFromList(ItemView_t &view, const QVariantList &list);

        NestedItems_t nestedItems;
        QString sItem;
        QVariant value;
    };

    /// One sub-item of one leaf, addressed by path, leaf name and sub-item name.
    struct SubItemView_t
    {
        SubItemView_t() = default;
        SubItemView_t(const QString &sItem, const QString &sSubItem, const QVariant &value);
        SubItemView_t(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                      const QVariant &value);

        NestedItems_t nestedItems;
        QString sItem;
        QString sSubItem;
        QVariant value;
    };

    using ItemViewList_t = QList<ItemView_t>;

    ~AttributeItem() override;

    /// The node as a value: a leaf gives its sub-item map, a nested map a QVariantMap, a map list
    /// a QVariantList.
    virtual QVariant Convert() const = 0;

    /// Registers the shared attribute types under the names queued connections use
    /// ("AttributeItem::SubItemMap_t", "AttributeItem::NestedItems_t", "AttributeItem::ItemViewList_t").
    /// Safe to call more than once and from any thread.
    static void RegisterMetaTypes();

    /// What the node is; the tree's lookups read it instead of casting through the meta-object.
    enum class Shape_e : quint8
    {
        Leaf,
        NestedMap,
        MapList
    };
    Shape_e GetShape() const { return m_eShape; }

protected:
    explicit AttributeItem(Shape_e eShape, QObject *parent = nullptr);

    /// The map or list that files this node and relays its changes up the tree (a leaf's and a
    /// list's map, a nested map's list); null for a root or a node filed nowhere. A node calls its
    /// relay directly, then emits its own signal: a connection per node would cost a tree of
    /// 100,000 records some 400 MB.
    AttributeItem *m_pRelay = nullptr;

private:
    friend class NestedMapAttributeItem;
    friend class MapListAttributeItem;

    Shape_e m_eShape;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::AttributeItem::ItemView_t)
Q_DECLARE_METATYPE(K7V::AttributeItem::SubItemView_t)
