/*
 * Copies values between QObjects, variant maps and script values, and reads or writes nested
 * values by dotted path. Objects are updated in place, property by property, and a value equal to
 * the current one is not written. Path reads switch between getFromMap() and getFromObject()
 * according to what each step holds, while writes go through setInMap(). pick() and omit() build
 * new maps and turn object values into maps. The conversions from objects and from script values
 * keep a set of the objects under way, so that reference cycles end.
 */
#include "QSyncable.h"

#include <QDebug>
#include <QJSValueIterator>
#include <QMetaProperty>
#include <QSet>

namespace
{
bool isObjectValued(const QVariant &value)
{
    // Judges by the type alone, so a null object pointer also counts; null has to be handled after
    // objectOf().
    return value.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QObject *objectOf(const QVariant &value)
{
    // A plain QObject pointer is read straight from the variant's storage; pointers to derived
    // classes go through the cast.
    if (value.metaType() == QMetaType::fromType<QObject *>())
        return *static_cast<QObject *const *>(value.constData());
    return qvariant_cast<QObject *>(value);
}

void warn(const char *text, const QString &name)
{
    qWarning() << QString(QLatin1String(text)).arg(name);
}

QStringList splitPath(const QString &path)
{
    // Empty parts are kept: "a..b" gives three keys, the middle one empty.
    return path.split(QLatin1Char('.'));
}

/// Objects converted further up the current object-to-map conversion.
void objectToMap(QVariantMap &dest, const QObject *source, QSet<const QObject *> &path)
{
    if (!source)
        return;
    path.insert(source);
    const QMetaObject *meta = source->metaObject();
    // The count includes inherited properties, so objectName is converted too.
    for (int i = 0; i < meta->propertyCount(); ++i)
    {
        const QMetaProperty property = meta->property(i);
        QVariant value = source->property(property.name());
        if (isObjectValued(value))
        {
            const QObject *held = objectOf(value);
            // The held object is already being converted further up, so following it would never
            // end. If A holds B and B refers back to A, the entry for A inside B's map becomes an
            // invalid variant.
            if (held && path.contains(held))
            {
                value = QVariant();
            }
            else
            {
                // Stays empty for a null object, because the call returns at once.
                QVariantMap nested;
                objectToMap(nested, held, path);
                value = nested;
            }
        }
        dest.insert(QString::fromUtf8(property.name()), value);
    }
    // The set holds only the objects on the current branch. Without this removal, an object held
    // by two sibling properties would be taken for a cycle the second time.
    path.remove(source);
}

void assignScript(QObject *dest, const QJSValue &source, QSet<QObject *> &path)
{
    // An object that is already being assigned further up is skipped, which ends cycles between
    // script values and objects.
    if (!dest || path.contains(dest))
        return;
    path.insert(dest);
    QJSValueIterator it(source);
    while (it.hasNext())
    {
        it.next();
        const QString name = it.name();
        const QByteArray propertyName = name.toUtf8();
        // setProperty() with an undeclared name would create a dynamic property, so such names are
        // reported and skipped.
        if (dest->metaObject()->indexOfProperty(propertyName.constData()) < 0)
        {
            warn("QSyncable::assign:assign a non-existed property: %1", name);
            continue;
        }
        const QVariant current = dest->property(propertyName.constData());
        const QJSValue value = it.value();
        if (isObjectValued(current))
        {
            if (!value.isObject())
            {
                warn("QSyncable::assign:expect a object property but it is not: %1", name);
                continue;
            }
            // Updates the held object itself; the property keeps pointing to it. If it holds null,
            // nothing is written.
            assignScript(objectOf(current), value, path);
            continue;
        }
        const QVariant converted = value.toVariant();
        // Leaving equal values alone avoids setter calls and the change signals they may send.
        if (current != converted)
            dest->setProperty(propertyName.constData(), converted);
    }
    path.remove(dest);
}

// Declared ahead because the two readers call each other: a map can hold objects and an object can
// hold maps.
QVariant getFromObject(const QObject *source, const QStringList &path, int at, const QVariant &defaultValue);

QVariant getFromMap(const QVariantMap &source, const QStringList &path, int at, const QVariant &defaultValue)
{
    const QString &key = path.at(at);
    const auto found = source.constFind(key);
    if (source.isEmpty() || found == source.cend())
        return defaultValue;
    const QVariant value = found.value();
    // The last key returns what is stored, even an invalid variant; the default stands for a path
    // that cannot be followed to its end.
    if (at == path.size() - 1)
        return value;
    if (isObjectValued(value))
        return getFromObject(objectOf(value), path, at + 1, defaultValue);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return getFromMap(value.toMap(), path, at + 1, defaultValue);
    return defaultValue;
}

QVariant getFromObject(const QObject *source, const QStringList &path, int at, const QVariant &defaultValue)
{
    if (!source)
        return defaultValue;
    const QByteArray name = path.at(at).toUtf8();
    // Looks at declared properties only, so a dynamic property yields the default.
    if (source->metaObject()->indexOfProperty(name.constData()) < 0)
        return defaultValue;
    const QVariant value = source->property(name.constData());
    if (at == path.size() - 1)
        return value;
    if (isObjectValued(value))
        return getFromObject(objectOf(value), path, at + 1, defaultValue);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return getFromMap(value.toMap(), path, at + 1, defaultValue);
    return defaultValue;
}

void setInMap(QVariantMap &data, const QStringList &path, int at, const QVariant &value)
{
    const QString &key = path.at(at);
    if (at == path.size() - 1)
    {
        data.insert(key, value);
        return;
    }
    const auto found = data.constFind(key);
    // Works on a copy of the inner map, which therefore has to be inserted again below. Setting
    // "a.c" to 2 in {a: {b: 1}} gives {a: {b: 1, c: 2}}; if a held the number 5, it would be
    // replaced by {c: 2}.
    QVariantMap nested;
    if (found != data.cend() && found.value().canConvert<QVariantMap>())
        nested = found.value().toMap();
    setInMap(nested, path, at + 1, value);
    data.insert(key, nested);
}

QVariant mapOfObjectValue(const QVariant &value)
{
    // Only the value itself is converted; objects inside a list or map value stay as they are.
    if (!isObjectValued(value))
        return value;
    QVariantMap map;
    QSyncable::assign(map, objectOf(value));
    return map;
}
} // namespace

void QSyncable::assign(QObject *dest, const QVariantMap &source)
{
    if (!dest)
        return;
    const QMetaObject *meta = dest->metaObject();
    for (auto it = source.cbegin(); it != source.cend(); ++it)
    {
        const QByteArray name = it.key().toUtf8();
        if (meta->indexOfProperty(name.constData()) < 0)
        {
            warn("QSyncable::assign:assign a non-existed property: %1", it.key());
            continue;
        }
        const QVariant current = dest->property(name.constData());
        if (isObjectValued(current))
        {
            // The type must be exactly QVariantMap; a value that could merely be converted to one
            // is refused.
            if (it.value().metaType() != QMetaType::fromType<QVariantMap>())
            {
                warn("QSyncable::assign:expect a QVariantMap property but it is not: %1", it.key());
                continue;
            }
            // Each call goes one level deeper into the source map, so this ends even when the
            // objects refer to each other.
            assign(objectOf(current), it.value().toMap());
            continue;
        }
        if (current != it.value())
            dest->setProperty(name.constData(), it.value());
    }
}

void QSyncable::assign(QVariantMap &dest, const QObject *source)
{
    QSet<const QObject *> path;
    objectToMap(dest, source, path);
}

void QSyncable::assign(QObject *dest, const QJSValue &source)
{
    QSet<QObject *> path;
    assignScript(dest, source, path);
}

QVariant QSyncable::get(const QObject *source, const QStringList &path, const QVariant &defaultValue)
{
    if (!source || path.isEmpty())
        return defaultValue;
    return getFromObject(source, path, 0, defaultValue);
}

QVariant QSyncable::get(const QObject *source, const QString &path, const QVariant &defaultValue)
{
    return get(source, splitPath(path), defaultValue);
}

QVariant QSyncable::get(const QVariantMap &source, const QStringList &path, const QVariant &defaultValue)
{
    // getFromMap() reads the key at position 0, so an empty path has to stop here.
    if (path.isEmpty())
        return defaultValue;
    return getFromMap(source, path, 0, defaultValue);
}

QVariant QSyncable::get(const QVariantMap &source, const QString &path, const QVariant &defaultValue)
{
    return get(source, splitPath(path), defaultValue);
}

void QSyncable::set(QVariantMap &data, const QStringList &path, const QVariant &value)
{
    if (path.isEmpty())
        return;
    setInMap(data, path, 0, value);
}

void QSyncable::set(QVariantMap &data, const QString &path, const QVariant &value)
{
    set(data, splitPath(path), value);
}

QVariantMap QSyncable::pick(QObject *source, const QStringList &paths)
{
    // Rebuilds the nesting of each path: picking "a.b" from an object whose a is {b: 1, c: 2}
    // gives {a: {b: 1}}.
    QVariantMap result;
    if (!source)
        return result;
    for (const QString &path : paths)
    {
        // The invalid default marks a path that was not found, so missing and null values are both
        // left out of the result.
        const QVariant value = get(source, path, QVariant());
        if (value.isNull())
            continue;
        if (isObjectValued(value) && !objectOf(value))
            continue;
        set(result, path, mapOfObjectValue(value));
    }
    return result;
}

QVariantMap QSyncable::pick(QVariantMap source, const QStringList &paths)
{
    QVariantMap result;
    for (const QString &path : paths)
    {
        const QVariant value = get(source, path, QVariant());
        if (value.isNull())
            continue;
        if (isObjectValued(value) && !objectOf(value))
            continue;
        set(result, path, mapOfObjectValue(value));
    }
    return result;
}

QVariantMap QSyncable::pick(QVariantMap source, const QVariantMap &paths)
{
    // Only the keys count, each read as a dotted path; the values are ignored.
    return pick(source, paths.keys());
}

QVariantMap QSyncable::omit(const QVariantMap &source, const QVariantMap &properties)
{
    QVariantMap result;
    for (auto it = source.cbegin(); it != source.cend(); ++it)
    {
        // Compares whole top-level keys, not paths: "a.b" in the properties removes nothing from
        // inside a.
        if (properties.contains(it.key()))
            continue;
        // A null object becomes an empty map here, whereas pick() leaves it out.
        result.insert(it.key(), mapOfObjectValue(it.value()));
    }
    return result;
}
