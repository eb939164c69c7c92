#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace K7V::Utils
{
/// Saved forms as a restore reads them: a map, or a JSON object still in the parsed document's form
/// (a QVariant holding a QJsonObject), which a large file's loader hands on so that each record is
/// converted to a map only when it is restored, instead of the whole file at once.

/// The part of a saved form under `key`: a JSON object stays one; any other JSON value and a map's
/// entry come as variants. Invalid when there is no such key.
QVariant SavedPart(const QVariant &form, const QString &key);
/// The saved form as a map; empty when it is neither a map nor a JSON object.
QVariantMap SavedMap(const QVariant &form);
/// Calls `each(key, part)` for every entry of a saved form, in key order, each part as SavedPart
/// gives it, so a JSON object's entries are converted one at a time.
template <typename Each>
void ForEachSavedPart(const QVariant &form, Each each);

/// Compact JSON bytes of the map, byte for byte what QJsonDocument writes for it (keys in order, no
/// blanks, numbers in their shortest form, non-finite numbers as null), written straight from the
/// variants without building a QJsonObject first. Values that are not maps, lists, strings, numbers,
/// booleans or null are converted as QJsonValue::fromVariant converts them.
QByteArray CompactJsonBytes(const QVariantMap &map);

/// Compact JSON text (no blanks, no line breaks) of the map; "{}" for an empty map.
QString JsonFromMap(const QVariantMap &map);

/// The map of a JSON object text; empty when the text is not a JSON object (array, number,
/// malformed text).
QVariantMap MapFromJson(const QString &text);

/// The map of the JSON object stored in the file at `path`; empty when there is no such file or it
/// does not hold a JSON object.
QVariantMap MapFromJsonFile(const QString &path);

/// Replaces the file at `path` with the compact JSON text of the map; true when every byte was
/// written.
bool JsonFileFromMap(const QVariantMap &map, const QString &path);

template <typename Each>
void ForEachSavedPart(const QVariant &form, Each each)
{
    if (form.typeId() == QMetaType::QJsonObject)
    {
        const QJsonObject object = form.toJsonObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            each(it.key(), it->isObject() ? QVariant(it->toObject()) : it->toVariant());
        return;
    }
    const QVariantMap map = form.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        each(it.key(), it.value());
}
} // namespace K7V::Utils
