#pragma once

#include <QString>
#include <QVariantMap>

namespace K7V::Utils
{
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
} // namespace K7V::Utils
