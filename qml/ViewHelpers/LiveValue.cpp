/*
 * Keeps one value read from a property map current: the attribute under a key, or one inside an
 * entry of a list under that key. The setters and the source's update signal all lead to Refresh,
 * which works the value out from scratch. ShownValue then chooses between an attribute's held and
 * requested value.
 */
#include "LiveValue.h"

#include "MapAttributeItem.h"

#include <QVariantList>
#include <QVariantMap>

namespace K7V
{
namespace
{
// Booleans and numeric strings are no numbers here, so 1 differs from true and from "1", while int
// 1 equals double 1.0.
bool IsNumber(const QVariant &value)
{
    switch (value.metaType().id())
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Equal as JavaScript's strict comparison sees two values: numbers by their value, anything else
// only with the same type.
bool SameValue(const QVariant &first, const QVariant &second)
{
    if (IsNumber(first) && IsNumber(second))
        return first.toDouble() == second.toDouble();
    return first.metaType() == second.metaType() && first == second;
}

bool IsMap(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QVariantMap>();
}
} // namespace

LiveValue::LiveValue(QObject *parent) : QObject(parent) {}

QObject *LiveValue::GetSource() const
{
    return m_source;
}

void LiveValue::SetSource(QObject *source)
{
    // An object that is no property map counts as null, which empties the value. A map without the
    // signal is accepted, but is read again only when a setter changes something.
    auto *map = qobject_cast<QQmlPropertyMap *>(source);
    if (map == m_source)
        return;
    disconnect(m_sourceConnection);
    m_source = map;
    // A live object tells when a row change is in, once for all its keys.
    if (map != nullptr && map->metaObject()->indexOfSignal("valuesUpdated()") >= 0)
        m_sourceConnection = connect(map, SIGNAL(valuesUpdated()), this, SLOT(Refresh()));
    // Handlers of this signal still see the former value, as Refresh runs after it; the other
    // setters keep the same order.
    emit sourceChanged();
    Refresh();
}

QString LiveValue::GetKey() const
{
    return m_key;
}

void LiveValue::SetKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
    Refresh();
}

int LiveValue::GetEntry() const
{
    return m_entry;
}

void LiveValue::SetEntry(int entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    emit entryChanged();
    Refresh();
}

QString LiveValue::GetEntryKey() const
{
    return m_entryKey;
}

void LiveValue::SetEntryKey(const QString &entryKey)
{
    if (entryKey == m_entryKey)
        return;
    m_entryKey = entryKey;
    emit entryKeyChanged();
    Refresh();
}

QVariant LiveValue::GetValue() const
{
    return m_value;
}

QVariant LiveValue::ShownValue(const QVariant &attribute)
{
    if (!IsMap(attribute))
        return {};
    using Item = MapAttributeItem::Item;
    const QVariantMap map = attribute.toMap();
    const QVariant shown = map.value(Item::SubItem::sValue);
    if (map.value(Item::SubItem::sAttributeType).toString() != Item::AttributeType::sConfig)
        return shown;
    const QVariant requested = map.value(Item::SubItem::sRequestedValue);
    // With 5 held and 7 requested, 7 is shown; once 7 is held too, or nothing is requested, the
    // held value is.
    if (!requested.isValid() || requested.isNull() || SameValue(requested, shown))
        return shown;
    return requested;
}

void LiveValue::Refresh()
{
    QVariant value;
    if (m_source != nullptr && !m_key.isEmpty())
    {
        const QVariant held = m_source->value(m_key);
        // A negative entry means the key holds the attribute itself, not a list of entries.
        if (m_entry < 0)
        {
            value = ShownValue(held);
        }
        else if (held.metaType() == QMetaType::fromType<QVariantList>())
        {
            const QVariantList entries = held.toList();
            // Entry 2 of a two-entry list fails this check, so the value becomes invalid instead
            // of keeping what it was.
            if (m_entry < entries.size() && IsMap(entries.at(m_entry)))
                value = ShownValue(entries.at(m_entry).toMap().value(m_entryKey));
        }
    }
    // Two invalid values count as the same, so a source that stays empty signals nothing.
    if (SameValue(value, m_value))
        return;
    m_value = value;
    emit valueChanged();
}
} // namespace K7V
