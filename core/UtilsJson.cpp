#include "UtilsJson.h"

#include "UtilsFile.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
void WriteValue(QByteArray &json, const QVariant &value);

char HexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void WriteString(QByteArray &json, QStringView text)
{
    json += '"';
    for (const char byte : text.toUtf8())
    {
        const auto code = static_cast<uchar>(byte);
        switch (byte)
        {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\b': json += "\\b"; break;
        case '\f': json += "\\f"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (code < 0x20)
            {
                json += "\\u00";
                json += HexDigit(code >> 4);
                json += HexDigit(code & 0xf);
            }
            else
                json += byte;
        }
    }
    json += '"';
}

void WriteDouble(QByteArray &json, double value)
{
    if (!std::isfinite(value))
        json += "null";
    else
        json += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// What Qt writes for one value that takes the slow road: the value alone inside an array.
void WriteThroughQt(QByteArray &json, const QVariant &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    json += QByteArrayView(array).sliced(1, array.size() - 2);
}

template <typename Map> void WriteMap(QByteArray &json, const Map &map)
{
    json += '{';
    bool bFirst = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
    {
        if (!bFirst)
            json += ',';
        bFirst = false;
        WriteString(json, it.key());
        json += ':';
        WriteValue(json, it.value());
    }
    json += '}';
}

template <typename List> void WriteList(QByteArray &json, const List &list)
{
    json += '[';
    bool bFirst = true;
    for (const auto &item : list)
    {
        if (!bFirst)
            json += ',';
        bFirst = false;
        WriteValue(json, QVariant(item));
    }
    json += ']';
}

void WriteValue(QByteArray &json, const QVariant &value)
{
    switch (value.typeId())
    {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        json += "null";
        break;
    case QMetaType::QVariantMap:
        WriteMap(json, *static_cast<const QVariantMap *>(value.constData()));
        break;
    case QMetaType::QVariantHash:
    {
        // A hash has no order: its keys are written sorted, as a JSON object keeps them.
        const auto &hash = *static_cast<const QVariantHash *>(value.constData());
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        WriteMap(json, sorted);
        break;
    }
    case QMetaType::QVariantList:
        WriteList(json, *static_cast<const QVariantList *>(value.constData()));
        break;
    case QMetaType::QStringList:
        WriteList(json, *static_cast<const QStringList *>(value.constData()));
        break;
    case QMetaType::QString:
    {
        const auto &text = *static_cast<const QString *>(value.constData());
        // Text with a lone surrogate is left to Qt, which has its own way with it.
        if (QStringView(text).isValidUtf16())
            WriteString(json, text);
        else
            WriteThroughQt(json, value);
        break;
    }
    case QMetaType::Bool:
        json += value.toBool() ? "true" : "false";
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        json += QByteArray::number(value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
        json += QByteArray::number(value.toULongLong());
        break;
    case QMetaType::ULongLong:
    {
        // Above the signed range Qt keeps the number as a double.
        const qulonglong number = value.toULongLong();
        if (number <= qulonglong(std::numeric_limits<qint64>::max()))
            json += QByteArray::number(number);
        else
            WriteDouble(json, double(number));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        WriteDouble(json, value.toDouble());
        break;
    default:
        WriteThroughQt(json, value);
    }
}

QByteArray CompactJson(const QVariantMap &map)
{
    return K7V::Utils::CompactJsonBytes(map);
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
QByteArray CompactJsonBytes(const QVariantMap &map)
{
    QByteArray json;
    WriteMap(json, map);
    return json;
}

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
    // As every file written whole: beside it, then renamed over it.
    QString sReason;
    return WriteFileWhole(path, CompactJson(map), sReason);
}

namespace
{
// A saved form read once: the objects SavedPart took out of `object` wait in `taken`.
struct Once_t
{
    QJsonObject object;
    QHash<QString, QVariant> taken;
};
using OncePointer_t = std::shared_ptr<Once_t>;

Once_t *OnceOf(const QVariant &form)
{
    if (form.metaType() != QMetaType::fromType<OncePointer_t>())
        return nullptr;
    return static_cast<const OncePointer_t *>(form.constData())->get();
}
} // namespace

QVariant SavedFormOnce(QJsonObject object)
{
    auto pOnce = std::make_shared<Once_t>();
    pOnce->object = std::move(object);
    return QVariant::fromValue(OncePointer_t(std::move(pOnce)));
}

QVariant SavedPart(const QVariant &form, const QString &key)
{
    if (Once_t *pOnce = OnceOf(form))
    {
        const auto taken = pOnce->taken.constFind(key);
        if (taken != pOnce->taken.constEnd())
            return *taken;
        const auto it = pOnce->object.constFind(key);
        if (it == pOnce->object.constEnd())
            return {};
        if (!it->isObject())
            return it->toVariant();
        // Taken out, so that the part's records are held once and can be let go of one by one.
        QJsonValue value = pOnce->object.take(key);
        QJsonObject object = value.toObject();
        value = QJsonValue();
        const QVariant part = SavedFormOnce(std::move(object));
        pOnce->taken.insert(key, part);
        return part;
    }
    if (form.typeId() == QMetaType::QJsonObject)
    {
        const QJsonObject object = form.toJsonObject();
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            return {};
        return it->isObject() ? QVariant(it->toObject()) : it->toVariant();
    }
    return form.toMap().value(key);
}

QVariantMap SavedMap(const QVariant &form)
{
    if (const Once_t *pOnce = OnceOf(form))
    {
        QVariantMap map = pOnce->object.toVariantMap();
        for (auto it = pOnce->taken.cbegin(); it != pOnce->taken.cend(); ++it)
            map.insert(it.key(), SavedMap(it.value()));
        return map;
    }
    if (form.typeId() == QMetaType::QJsonObject)
        return form.toJsonObject().toVariantMap();
    return form.toMap();
}

void ForEachSavedPart(const QVariant &form, const std::function<void(const QString &, const QVariant &)> &each)
{
    Once_t *pOnce = OnceOf(form);
    if (pOnce != nullptr && pOnce->taken.isEmpty())
    {
        // Each entry is let go of by the form before it is handed on, and so ends with its use.
        for (auto it = pOnce->object.begin(); it != pOnce->object.end(); ++it)
        {
            const QString key = it.key();
            const QJsonValue value = it.value();
            it.value() = QJsonValue();
            each(key, value.isObject() ? QVariant(value.toObject()) : value.toVariant());
        }
        pOnce->object = QJsonObject();
        return;
    }
    if (pOnce == nullptr && form.typeId() == QMetaType::QJsonObject)
    {
        const QJsonObject object = form.toJsonObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            each(it.key(), it->isObject() ? QVariant(it->toObject()) : it->toVariant());
        return;
    }
    const QVariantMap map = SavedMap(form);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        each(it.key(), it.value());
}
bool IsNumberType(int nTypeId)
{
    static constexpr std::array s_numberTypes{QMetaType::Int,    QMetaType::UInt,   QMetaType::LongLong,
                                              QMetaType::ULongLong, QMetaType::Long, QMetaType::ULong,
                                              QMetaType::Short,  QMetaType::UShort, QMetaType::Double,
                                              QMetaType::Float};
    return std::find(s_numberTypes.cbegin(), s_numberTypes.cend(), nTypeId) != s_numberTypes.cend();
}
} // namespace K7V::Utils
