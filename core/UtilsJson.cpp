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
// Where compact JSON goes: bytes collected whole, or handed on in pieces of about s_nPieceBytes to a
// sink as a large text is written.
constexpr qsizetype s_nPieceBytes = 1024 * 1024;

struct JsonOut_t
{
    QByteArray bytes;
    const std::function<bool(QByteArrayView)> *pSink = nullptr;
    bool bFailed = false;

    // Hands the bytes written so far to the sink once there are enough of them.
    void Pass()
    {
        if (pSink == nullptr || bytes.size() < s_nPieceBytes || bFailed)
            return;
        bFailed = !(*pSink)(bytes);
        bytes.resize(0);
    }
};

void WriteValue(JsonOut_t &out, const QVariant &value);

char HexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void WriteString(JsonOut_t &out, QStringView text)
{
    QByteArray &json = out.bytes;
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

void WriteDouble(JsonOut_t &out, double value)
{
    if (!std::isfinite(value))
        out.bytes += "null";
    else
        out.bytes += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// What Qt writes for one value that takes the slow road: the value alone inside an array.
void WriteThroughQt(JsonOut_t &out, const QVariant &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    out.bytes += QByteArrayView(array).sliced(1, array.size() - 2);
}

// One entry of an object; `bFirst` tells whether one came before it.
void WriteEntry(JsonOut_t &out, bool &bFirst, const QString &key, const QVariant &value)
{
    if (!bFirst)
        out.bytes += ',';
    bFirst = false;
    WriteString(out, key);
    out.bytes += ':';
    WriteValue(out, value);
    out.Pass();
}

template <typename Map> void WriteMap(JsonOut_t &out, const Map &map)
{
    out.bytes += '{';
    bool bFirst = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        WriteEntry(out, bFirst, it.key(), it.value());
    out.bytes += '}';
}

template <typename List> void WriteList(JsonOut_t &out, const List &list)
{
    out.bytes += '[';
    bool bFirst = true;
    for (const auto &item : list)
    {
        if (!bFirst)
            out.bytes += ',';
        bFirst = false;
        WriteValue(out, QVariant(item));
    }
    out.bytes += ']';
}

// Entries made only as they are written (SavedEntries).
struct SavedEntries_t
{
    std::shared_ptr<const std::function<void(const K7V::Utils::SavedEntryFunction_t &)>> pForEach;
};

const SavedEntries_t *EntriesOf(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<SavedEntries_t>() ? static_cast<const SavedEntries_t *>(value.constData())
                                                                      : nullptr;
}

void WriteValue(JsonOut_t &out, const QVariant &value)
{
    QByteArray &json = out.bytes;
    switch (value.typeId())
    {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        json += "null";
        break;
    case QMetaType::QVariantMap:
        WriteMap(out, *static_cast<const QVariantMap *>(value.constData()));
        break;
    case QMetaType::QVariantHash:
    {
        // A hash has no order: its keys are written sorted, as a JSON object keeps them.
        const auto &hash = *static_cast<const QVariantHash *>(value.constData());
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        WriteMap(out, sorted);
        break;
    }
    case QMetaType::QVariantList:
        WriteList(out, *static_cast<const QVariantList *>(value.constData()));
        break;
    case QMetaType::QStringList:
        WriteList(out, *static_cast<const QStringList *>(value.constData()));
        break;
    case QMetaType::QString:
    {
        const auto &text = *static_cast<const QString *>(value.constData());
        // Text with a lone surrogate is left to Qt, which has its own way with it.
        if (QStringView(text).isValidUtf16())
            WriteString(out, text);
        else
            WriteThroughQt(out, value);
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
            WriteDouble(out, double(number));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        WriteDouble(out, value.toDouble());
        break;
    default:
        if (const SavedEntries_t *pEntries = EntriesOf(value))
        {
            json += '{';
            bool bFirst = true;
            (*pEntries->pForEach)(
                [&out, &bFirst](const QString &key, const QVariant &entry) { WriteEntry(out, bFirst, key, entry); });
            out.bytes += '}';
        }
        else
            WriteThroughQt(out, value);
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
    JsonOut_t out;
    WriteMap(out, map);
    return out.bytes;
}

bool WriteCompactJson(const QVariantMap &map, const std::function<bool(QByteArrayView)> &sink)
{
    JsonOut_t out;
    out.pSink = &sink;
    WriteMap(out, map);
    if (out.bFailed)
        return false;
    return out.bytes.isEmpty() || sink(out.bytes);
}

QVariant SavedEntries(std::function<void(const SavedEntryFunction_t &)> forEach)
{
    SavedEntries_t entries;
    entries.pForEach = std::make_shared<const std::function<void(const SavedEntryFunction_t &)>>(std::move(forEach));
    return QVariant::fromValue(entries);
}

QVariant Materialised(const QVariant &form)
{
    if (const SavedEntries_t *pEntries = EntriesOf(form))
    {
        QVariantMap map;
        (*pEntries->pForEach)(
            [&map](const QString &key, const QVariant &entry) { map.insert(map.cend(), key, Materialised(entry)); });
        return map;
    }
    if (form.typeId() != QMetaType::QVariantMap)
        return form;
    QVariantMap map = form.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        if (EntriesOf(it.value()) != nullptr || it.value().typeId() == QMetaType::QVariantMap)
            it.value() = Materialised(it.value());
    }
    return map;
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
