#include "UtilsJson.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
QByteArray CompactJson(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

QVariantMap MapFromJsonBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}
} // namespace

namespace K7V::Utils
{
QString JsonFromMap(const QVariantMap &map)
{
    return QString::fromUtf8(CompactJson(map));
}

QVariantMap MapFromJson(const QString &text)
{
    return MapFromJsonBytes(text.toUtf8());
}

QVariantMap MapFromJsonFile(const QString &path)
{
    if (!QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return MapFromJsonBytes(file.readAll());
}

bool JsonFileFromMap(const QVariantMap &map, const QString &path)
{
    const QByteArray bytes = CompactJson(map);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}
} // namespace K7V::Utils
