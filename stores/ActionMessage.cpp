/*
 * Turns members of a JavaScript message object into optional Qt values. Each reader goes through
 * Property, directly or by way of Map, so a message that is no object and a missing key both end
 * in nullopt. The readers differ in which value types they accept and how they convert them.
 */
#include "ActionMessage.h"

namespace K7V::ActionMessage
{
namespace
{
std::optional<QJSValue> Property(const QJSValue &message, const QString &key)
{
    // property() alone returns undefined for a missing key, so hasProperty is what tells it from a
    // key holding undefined.
    if (!message.isObject() || !message.hasProperty(key))
        return std::nullopt;
    return message.property(key);
}
} // namespace

bool Has(const QJSValue &message, const QString &key)
{
    return Property(message, key).has_value();
}

std::optional<QString> Text(const QJSValue &message, const QString &key)
{
    const auto value = Property(message, key);
    if (!value)
        return std::nullopt;
    if (value->isVariant())
        return value->toVariant().toString();
    // A present null or undefined becomes the text "null" or "undefined" here, not nullopt.
    return value->toString();
}

std::optional<QString> StrictText(const QJSValue &message, const QString &key)
{
    const auto value = Property(message, key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (value->isVariant())
    {
        // A string may arrive wrapped in a QVariant. Its type is tested first because
        // QVariant::toString would convert a number too.
        const QVariant variant = value->toVariant();
        if (variant.typeId() == QMetaType::QString)
            return variant.toString();
    }
    return std::nullopt;
}

std::optional<QVariant> Variant(const QJSValue &message, const QString &key)
{
    const auto value = Property(message, key);
    if (!value)
        return std::nullopt;
    if (value->isUndefined())
        return QVariant();
    return value->toVariant();
}

std::optional<QVariantMap> Map(const QJSValue &message, const QString &key)
{
    const auto value = Property(message, key);
    if (!value)
        return std::nullopt;
    const QVariant variant = value->toVariant();
    // An array converts to a QVariantList and is turned away here.
    if (variant.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return variant.toMap();
}

std::optional<QStringList> StringList(const QJSValue &message, const QString &key)
{
    const auto value = Property(message, key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return QStringList{value->toString()};
    const QVariant variant = value->toVariant();
    if (variant.typeId() == QMetaType::QString)
        return QStringList{variant.toString()};
    if (variant.typeId() != QMetaType::QVariantList && variant.typeId() != QMetaType::QStringList)
        return std::nullopt;
    // The array [1, "a"] gives "1" and "a"; an empty array gives an empty list, not nullopt.
    QStringList texts;
    for (const QVariant &element : variant.toList())
        texts.append(element.toString());
    return texts;
}

std::optional<AttributeItem::NestedItems_t> NestedItems(const QJSValue &message, const QString &key)
{
    const auto map = Map(message, key);
    if (!map)
        return std::nullopt;
    return AttributeItem::NestedItemsFromMap(*map);
}
} // namespace K7V::ActionMessage
