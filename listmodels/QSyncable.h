#pragma once

#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

/// Static helpers that copy values between QObject properties, script values and nested maps, and
/// read, write, select and drop entries of nested maps by a dotted path ("a.b": [a, b]). Warnings go
/// to Qt's warning stream. No state; run on the thread that owns the objects given.
class QSyncable
{
public:
    /// Sets the properties of `dest` named by the map's keys; object-valued properties take a nested map.
    static void assign(QObject *dest, const QVariantMap &source);
    /// Stores every property of `source` in `dest`, object-valued ones as nested maps. An object that
    /// is already being converted further up becomes a null value, so cycles end.
    static void assign(QVariantMap &dest, const QObject *source);
    /// Sets the properties of `dest` from the own properties of a script object.
    static void assign(QObject *dest, const QJSValue &source);

    /// The value at the path, or the default (also for a null source or an empty path list).
    static QVariant get(const QObject *source, const QStringList &path, const QVariant &defaultValue = QVariant());
    static QVariant get(const QObject *source, const QString &path, const QVariant &defaultValue = QVariant());
    static QVariant get(const QVariantMap &source, const QStringList &path, const QVariant &defaultValue = QVariant());
    static QVariant get(const QVariantMap &source, const QString &path, const QVariant &defaultValue = QVariant());

    /// Writes the value at the path, creating nested maps on the way; an empty path list sets nothing.
    static void set(QVariantMap &data, const QStringList &path, const QVariant &value);
    static void set(QVariantMap &data, const QString &path, const QVariant &value);

    /// A new map holding only the given paths (null values left out); empty for a null source.
    static QVariantMap pick(QObject *source, const QStringList &paths);
    static QVariantMap pick(QVariantMap source, const QStringList &paths);
    /// The same with the keys of `paths` as the paths.
    static QVariantMap pick(QVariantMap source, const QVariantMap &paths);

    /// A new map without the top-level keys that `properties` holds.
    static QVariantMap omit(const QVariantMap &source, const QVariantMap &properties);
};
