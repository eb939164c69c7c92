#include "UtilsJson.h"

#include "UtilsFile.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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

    // Hands the bytes written so far to the sink once there are enough of them. After the sink has
    // refused a piece they are dropped: the text is lost already, and it must not pile up in memory.
    void Pass()
    {
        if (pSink == nullptr || bytes.size() < s_nPieceBytes)
            return;
        if (!bFailed)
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
    // Once the sink has refused a piece, the rest is not written at all.
    if (out.bFailed)
        return;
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
// A saved form on the text of a file: the JSON object from `begin` (its '{') to `end` (after its
// '}') in `text`, which holds the whole file and was checked once (SavedFormOfText). Its entries
// are found by reading the text, and an entry is parsed only when it is asked for.
struct SavedText_t
{
    QByteArray text;
    qsizetype begin = 0;
    qsizetype end = 0;
    // Where the large objects and lists of the text end, by where they begin: the check found them,
    // and reading the entries of an object skips them without reading them again.
    std::shared_ptr<const QHash<qsizetype, qsizetype>> pEnds;
};

// Objects and lists at least this long have their ends kept: a record of a session (some hundreds of
// bytes or more) is then stepped over, not read again, each time its inventory's entries are counted
// or listed; the leaves within it are not kept.
constexpr qsizetype s_nKeptEndBytes = 256;

const SavedText_t *TextOf(const QVariant &form)
{
    return form.metaType() == QMetaType::fromType<SavedText_t>() ? static_cast<const SavedText_t *>(form.constData())
                                                                  : nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The check of a whole file's text. It takes only what QJsonDocument::fromJson takes, and where in
// doubt it refuses (a control character in a text, "1.", a number that may not fit a double, more
// than 256 levels): the caller then parses the text the usual way, which gives the exact error or
// takes what this check did not.
class TextCheck
{
public:
    explicit TextCheck(QByteArrayView text, QHash<qsizetype, qsizetype> *pEnds = nullptr) : m_text(text), m_pEnds(pEnds)
    {}

    qsizetype SkipSpace(qsizetype at) const
    {
        while (at < m_text.size() && IsSpace(m_text[at]))
            ++at;
        return at;
    }

    // The end of the value at `at`, or -1 when the check does not take it.
    qsizetype ValueEnd(qsizetype at, int depth) const
    {
        if (at >= m_text.size() || depth > 256)
            return -1;
        switch (m_text[at])
        {
        case '{':
            return ContainerEnd(at, depth, '}');
        case '[':
            return ContainerEnd(at, depth, ']');
        case '"':
            return StringEnd(at);
        case 't':
            return Literal(at, "true");
        case 'f':
            return Literal(at, "false");
        case 'n':
            return Literal(at, "null");
        default:
            return NumberEnd(at);
        }
    }

private:
    qsizetype Literal(qsizetype at, const char *word) const
    {
        const QByteArrayView expected(word);
        return m_text.sliced(at).startsWith(expected) ? at + expected.size() : -1;
    }

    qsizetype ContainerEnd(qsizetype at, int depth, char close) const
    {
        const qsizetype begin = at;
        const qsizetype end = ContainerEndFrom(at, depth, close);
        if (end - begin >= s_nKeptEndBytes && m_pEnds != nullptr)
            m_pEnds->insert(begin, end);
        return end;
    }

    qsizetype ContainerEndFrom(qsizetype at, int depth, char close) const
    {
        at = SkipSpace(at + 1);
        if (at < m_text.size() && m_text[at] == close)
            return at + 1;
        while (at < m_text.size())
        {
            if (close == '}')
            {
                if (m_text[at] != '"')
                    return -1;
                const qsizetype keyBegin = at;
                bool bPlain = false;
                at = StringEnd(at, &bPlain);
                if (at < 0 || (!bPlain && !KeyTaken(m_text.sliced(keyBegin, at - keyBegin))))
                    return -1;
                at = SkipSpace(at);
                if (at >= m_text.size() || m_text[at] != ':')
                    return -1;
                at = SkipSpace(at + 1);
            }
            at = ValueEnd(at, depth + 1);
            if (at < 0)
                return -1;
            at = SkipSpace(at);
            if (at >= m_text.size())
                return -1;
            if (m_text[at] == close)
                return at + 1;
            if (m_text[at] != ',')
                return -1;
            at = SkipSpace(at + 1);
        }
        return -1;
    }

    // `pPlain`, when given, tells whether the text holds only ASCII and no escape.
    qsizetype StringEnd(qsizetype at, bool *pPlain = nullptr) const
    {
        if (at < 0 || at >= m_text.size() || m_text[at] != '"')
            return -1;
        const qsizetype start = at;
        bool bWide = false;
        bool bEscaped = false;
        for (++at; at < m_text.size(); ++at)
        {
            const auto c = static_cast<uchar>(m_text[at]);
            if (c == '"')
            {
                // A text beyond ASCII is taken where the usual parser takes it alone.
                if (bWide && !TakenAsText(m_text.sliced(start, at + 1 - start)))
                    return -1;
                if (pPlain != nullptr)
                    *pPlain = !bWide && !bEscaped;
                return at + 1;
            }
            if (c < 0x20)
                return -1;
            if (c >= 0x80)
                bWide = true;
            if (c != '\\')
                continue;
            bEscaped = true;
            if (++at >= m_text.size())
                return -1;
            const char escaped = m_text[at];
            if (escaped == 'u')
            {
                for (int n = 0; n < 4; ++n)
                {
                    if (++at >= m_text.size() || !std::isxdigit(static_cast<uchar>(m_text[at])))
                        return -1;
                }
            }
            else if (!std::strchr("\"\\/bfnrt", escaped) || escaped == '\0')
            {
                return -1;
            }
        }
        return -1;
    }

    // A key with a byte order mark in it is left to the usual parser: a parsed object keeps the mark
    // where it sorts and tells keys apart, and drops it from the keys it gives. So is a key written
    // with an escape that holds a character beyond U+FFFF (or a surrogate): the parser orders keys
    // with escapes among themselves by their UTF-16 units and all others by code points, which
    // differ there, and such keys can come in an order no single comparison gives.
    static bool KeyTaken(QByteArrayView quoted)
    {
        if (quoted.contains("\xef\xbb\xbf"))
            return false;
        if (!quoted.contains('\\'))
            return true;
        const QByteArray lower = QByteArray(quoted.data(), quoted.size()).toLower();
        const auto beyondTheBmp = [](char c) { return static_cast<uchar>(c) >= 0xf0; };
        if (std::any_of(lower.cbegin(), lower.cend(), beyondTheBmp))
            return false;
        for (const char *surrogate : {"\\ud8", "\\ud9", "\\uda", "\\udb", "\\udc", "\\udd", "\\ude", "\\udf"})
        {
            if (lower.contains(surrogate))
                return false;
        }
        return !lower.contains("\\ufeff");
    }

    static bool TakenAsText(QByteArrayView quoted)
    {
        QByteArray array;
        array.reserve(quoted.size() + 2);
        array += '[';
        array += quoted;
        array += ']';
        QJsonParseError error;
        QJsonDocument::fromJson(array, &error);
        return error.error == QJsonParseError::NoError;
    }

    qsizetype NumberEnd(qsizetype at) const
    {
        const qsizetype start = at;
        if (at < m_text.size() && m_text[at] == '-')
            ++at;
        if (at >= m_text.size() || !IsDigit(m_text[at]))
            return -1;
        if (m_text[at] == '0')
            ++at;
        else
        {
            while (at < m_text.size() && IsDigit(m_text[at]))
                ++at;
        }
        bool bPlain = true;
        if (at < m_text.size() && m_text[at] == '.')
        {
            if (++at >= m_text.size() || !IsDigit(m_text[at]))
                return -1;
            while (at < m_text.size() && IsDigit(m_text[at]))
                ++at;
        }
        if (at < m_text.size() && (m_text[at] == 'e' || m_text[at] == 'E'))
        {
            bPlain = false;
            if (++at < m_text.size() && (m_text[at] == '+' || m_text[at] == '-'))
                ++at;
            if (at >= m_text.size() || !IsDigit(m_text[at]))
                return -1;
            while (at < m_text.size() && IsDigit(m_text[at]))
                ++at;
        }
        // A number that may not fit a double is left to the usual parser.
        if (!bPlain || at - start > 18)
        {
            bool bOk = false;
            const double value = m_text.sliced(start, at - start).toByteArray().toDouble(&bOk);
            if (!bOk || !std::isfinite(value))
                return -1;
        }
        return at;
    }

    QByteArrayView m_text;
    QHash<qsizetype, qsizetype> *m_pEnds;
};

// The end of a value of text already checked, found without checking it again: a large object or
// list by the ends the check kept.
qsizetype CheckedValueEnd(QByteArrayView text, qsizetype at, const QHash<qsizetype, qsizetype> *pEnds = nullptr)
{
    const char first = text[at];
    if (pEnds != nullptr && (first == '{' || first == '['))
    {
        const auto kept = pEnds->constFind(at);
        if (kept != pEnds->cend())
            return *kept;
    }
    if (first == '"')
    {
        for (++at;; ++at)
        {
            if (text[at] == '\\')
                ++at;
            else if (text[at] == '"')
                return at + 1;
        }
    }
    if (first == '{' || first == '[')
    {
        int depth = 0;
        for (;; ++at)
        {
            const char c = text[at];
            if (c == '"')
            {
                at = CheckedValueEnd(text, at) - 1;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
        }
    }
    while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']')
        ++at;
    return at;
}

struct Member_t
{
    qsizetype keyBegin; // its '"'
    qsizetype keyEnd;   // after its '"'
    qsizetype valueBegin;
    qsizetype valueEnd;
};

// Calls `each(member)` for the members of the checked object, in the order of the text.
template <typename Each> void ForEachMember(const SavedText_t &form, Each each)
{
    const QByteArrayView text(form.text);
    const TextCheck spaces(text);
    qsizetype at = spaces.SkipSpace(form.begin + 1);
    while (text[at] != '}')
    {
        Member_t member;
        member.keyBegin = at;
        member.keyEnd = CheckedValueEnd(text, at);
        member.valueBegin = spaces.SkipSpace(spaces.SkipSpace(member.keyEnd) + 1);
        member.valueEnd = CheckedValueEnd(text, member.valueBegin, form.pEnds.get());
        each(member);
        at = spaces.SkipSpace(member.valueEnd);
        if (text[at] == ',')
            at = spaces.SkipSpace(at + 1);
    }
}

// A checked value alone, parsed as the usual parser does.
QJsonValue ParsedValue(QByteArrayView text)
{
    QByteArray array;
    array.reserve(text.size() + 2);
    array += '[';
    array += text;
    array += ']';
    return QJsonDocument::fromJson(array).array().at(0);
}

// Whether the inside of a checked text is plain ASCII without an escape, which reads as it is;
// anything else is read as the usual parser reads it (QString::fromUtf8 would drop a leading byte
// order mark, which the parser keeps).
bool IsPlainText(QByteArrayView inner)
{
    return std::all_of(inner.begin(), inner.end(), [](char c) { return c != '\\' && static_cast<uchar>(c) < 0x80; });
}

QString MemberKey(const SavedText_t &form, const Member_t &member)
{
    const QByteArrayView quoted = QByteArrayView(form.text).sliced(member.keyBegin, member.keyEnd - member.keyBegin);
    const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
    if (IsPlainText(inner))
        return QString::fromLatin1(inner);
    return ParsedValue(quoted).toString();
}

// An entry of a text form as SavedPart gives it: an object stays a text form.
QVariant MemberValue(const SavedText_t &form, const Member_t &member)
{
    if (form.text[member.valueBegin] == '{')
        return QVariant::fromValue(SavedText_t{form.text, member.valueBegin, member.valueEnd, form.pEnds});
    return ParsedValue(QByteArrayView(form.text).sliced(member.valueBegin, member.valueEnd - member.valueBegin))
        .toVariant();
}

// The code point that starts at `at`: a surrogate without its pair stands for itself.
char32_t CodePointAt(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode()))
        return QChar::surrogateToUcs4(unit, text[at + 1].unicode());
    return unit;
}

// Whether `left` comes before `right` by code points, a surrogate without its pair counting as
// itself: the order of a parsed object's keys (of their UTF-8 bytes), not that of their UTF-16
// units, in which QString compares them and which puts the characters beyond U+FFFF (surrogate
// pairs) before those of U+E000 to U+FFFF.
bool CodePointsBefore(QStringView left, QStringView right)
{
    const auto [leftAt, rightAt] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (rightAt == right.end())
        return false;
    if (leftAt == left.end())
        return true;
    qsizetype at = leftAt - left.begin();
    // A low surrogate that differs belongs to the character that the high one before it starts.
    if (at > 0 && left[at - 1].isHighSurrogate() && (left[at].isLowSurrogate() || right[at].isLowSurrogate()))
        --at;
    return CodePointAt(left, at) < CodePointAt(right, at);
}

// The members in key order, one per key (the last of the same key), as a parsed object has them.
QList<std::pair<QString, Member_t>> SortedMembers(const SavedText_t &form)
{
    QList<std::pair<QString, Member_t>> members;
    ForEachMember(form, [&](const Member_t &member) { members.append({MemberKey(form, member), member}); });
    std::stable_sort(members.begin(), members.end(),
                     [](const auto &left, const auto &right) { return CodePointsBefore(left.first, right.first); });
    QList<std::pair<QString, Member_t>> unique;
    unique.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i)
    {
        if (i + 1 < members.size() && members.at(i + 1).first == members.at(i).first)
            continue;
        unique.append(std::move(members[i]));
    }
    return unique;
}

// Reads an object of checked text into the map that the usual parser's object gives (toVariantMap),
// without the parsed document between. Texts of plain ASCII and numbers are read here as the usual
// parser reads them; a text with an escape or beyond ASCII is left to the usual parser alone. A key
// read again shares the text read before: a record's leaves all have the same few keys.
class CheckedReader
{
public:
    explicit CheckedReader(QByteArrayView text) : m_text(text), m_spaces(text) {}

    // The object at `at` (its '{'); `at` is left after its '}'.
    QVariantMap Map(qsizetype &at)
    {
        QVariantMap map;
        at = m_spaces.SkipSpace(at + 1);
        while (m_text[at] != '}')
        {
            const QString key = Key(at);
            at = m_spaces.SkipSpace(m_spaces.SkipSpace(at) + 1);
            // A saved object's keys come sorted, so each goes at the end; the last of a key repeated
            // holds, as in the parsed object.
            map.insert(map.cend(), key, Value(at));
            at = m_spaces.SkipSpace(at);
            if (m_text[at] == ',')
                at = m_spaces.SkipSpace(at + 1);
        }
        ++at;
        return map;
    }

private:
    QVariantList List(qsizetype &at)
    {
        QVariantList list;
        at = m_spaces.SkipSpace(at + 1);
        while (m_text[at] != ']')
        {
            list.append(Value(at));
            at = m_spaces.SkipSpace(at);
            if (m_text[at] == ',')
                at = m_spaces.SkipSpace(at + 1);
        }
        ++at;
        return list;
    }

    QVariant Value(qsizetype &at)
    {
        const char first = m_text[at];
        if (first == '{')
            return Map(at);
        if (first == '[')
            return List(at);
        const qsizetype begin = at;
        at = CheckedValueEnd(m_text, begin);
        const QByteArrayView value = m_text.sliced(begin, at - begin);
        switch (first)
        {
        case '"': {
            const QByteArrayView inner = value.sliced(1, value.size() - 2);
            return IsPlainText(inner) ? QVariant(QString::fromLatin1(inner)) : ParsedValue(value).toVariant();
        }
        case 't':
            return true;
        case 'f':
            return false;
        case 'n':
            return QVariant::fromValue(nullptr);
        default: {
            bool bOk = false;
            const qlonglong integer = value.toLongLong(&bOk);
            if (bOk)
                return integer;
            // As the usual parser: a whole number that fits 64 bits, written with a point or an
            // exponent or beyond them, is taken as the integer of its double.
            const double number = value.toDouble();
            if (number >= -0x1p63 && number < 0x1p63 && std::trunc(number) == number)
                return qlonglong(number);
            return number;
        }
        }
    }

    QString Key(qsizetype &at)
    {
        const qsizetype begin = at;
        at = CheckedValueEnd(m_text, begin);
        const QByteArrayView quoted = m_text.sliced(begin, at - begin);
        const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
        if (!IsPlainText(inner))
            return ParsedValue(quoted).toString();
        for (const auto &[bytes, key] : m_keys)
        {
            if (bytes == inner)
                return key;
        }
        QString key = QString::fromLatin1(inner);
        if (m_keys.size() < s_nKeptKeys)
            m_keys.emplace_back(inner, key);
        return key;
    }

    static constexpr std::size_t s_nKeptKeys = 32;
    QByteArrayView m_text;
    TextCheck m_spaces;
    std::vector<std::pair<QByteArrayView, QString>> m_keys;
};

QVariantMap ParsedMap(const SavedText_t &form)
{
    qsizetype at = form.begin;
    return CheckedReader(form.text).Map(at);
}
} // namespace

QVariant SavedFormOfText(const QByteArray &text)
{
    auto pEnds = std::make_shared<QHash<qsizetype, qsizetype>>();
    const TextCheck check(text, pEnds.get());
    qsizetype begin = 0;
    // The byte order mark the usual parser skips.
    if (text.startsWith("\xef\xbb\xbf"))
        begin = 3;
    begin = check.SkipSpace(begin);
    if (begin >= text.size() || text[begin] != '{')
        return {};
    const qsizetype end = check.ValueEnd(begin, 0);
    if (end < 0 || check.SkipSpace(end) != text.size())
        return {};
    return QVariant::fromValue(SavedText_t{text, begin, end, std::move(pEnds)});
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
    if (const SavedText_t *pText = TextOf(form))
    {
        std::optional<Member_t> found;
        ForEachMember(*pText, [&](const Member_t &member) {
            if (MemberKey(*pText, member) == key)
                found = member;
        });
        return found ? MemberValue(*pText, *found) : QVariant();
    }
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
    if (const SavedText_t *pText = TextOf(form))
        return ParsedMap(*pText);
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
    if (const SavedText_t *pText = TextOf(form))
    {
        for (const auto &[key, member] : SortedMembers(*pText))
            each(key, MemberValue(*pText, member));
        return;
    }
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
namespace
{
// Records parsed ahead are handed over in batches of this many.
constexpr qsizetype s_nAheadBatch = 64;
// Batches parsed and not yet restored, at most.
constexpr qsizetype s_nAheadBatches = 32;
// Below this many records the hand-over costs more than it saves.
constexpr qsizetype s_nAheadRecords = 2 * s_nAheadBatch;

// The records of a text form, parsed (and each object's map prepared) by helper threads in
// batches: the helpers take the batches in order and stay at most s_nAheadBatches ahead of the one
// restored here, so that the parsed maps waiting never grow with the file.
class RecordsAhead
{
public:
    struct Record_t
    {
        QVariantMap map;
        std::any prepared;
    };

    RecordsAhead(const SavedText_t &form, const QList<std::pair<QString, Member_t>> &members,
                 const SavedRecordPrepareFunction_t &prepare, int nHelpers)
        : m_form(form), m_members(members), m_prepare(prepare), m_records(members.size()),
          m_ready(std::size_t((members.size() + s_nAheadBatch - 1) / s_nAheadBatch))
    {
        for (int i = 0; i < nHelpers; ++i)
        {
            try
            {
                m_helpers.emplace_back([this] { Parse(); });
            }
            catch (const std::system_error &error)
            {
                // The helpers that started do the work; with none, the caller parses the records.
                qWarning().noquote() << "A helper thread to read the records could not start:" << error.what();
                break;
            }
        }
    }
    bool HasHelpers() const { return !m_helpers.empty(); }
    ~RecordsAhead()
    {
        // A helper waiting for the restore to catch up is let go, and each ends before its next batch.
        m_bStop.store(true);
        m_nRestored.store(std::numeric_limits<qsizetype>::max());
        m_nRestored.notify_all();
        for (auto &helper : m_helpers)
            helper.join();
    }
    RecordsAhead(const RecordsAhead &) = delete;
    RecordsAhead &operator=(const RecordsAhead &) = delete;

    // Record `n` as parsed and prepared, taken out: records are asked for in order, each once.
    Record_t Take(qsizetype n)
    {
        const qsizetype nBatch = n / s_nAheadBatch;
        if (n % s_nAheadBatch == 0 && nBatch > 0)
        {
            m_nRestored.store(nBatch);
            m_nRestored.notify_all();
        }
        // Rather than wait for the helpers, the restore reads the batches that none has taken yet
        // (where there are fewer helpers than the work needs, as on two cores), its own first.
        while (!m_ready[std::size_t(nBatch)].load())
        {
            qsizetype nNext = m_nNext.load();
            if (nNext >= qsizetype(m_ready.size()) || nNext - nBatch >= s_nAheadBatches)
                break;
            if (m_nNext.compare_exchange_weak(nNext, nNext + 1))
                ReadBatch(nNext);
        }
        m_ready[std::size_t(nBatch)].wait(false);
        return std::move(m_records[std::size_t(n)]);
    }

private:
    void Parse()
    {
        const auto nBatches = qsizetype(m_ready.size());
        for (qsizetype nBatch = m_nNext.fetch_add(1); nBatch < nBatches; nBatch = m_nNext.fetch_add(1))
        {
            for (qsizetype nRestored = m_nRestored.load(); nBatch - nRestored >= s_nAheadBatches;
                 nRestored = m_nRestored.load())
            {
                if (m_bStop.load())
                    return;
                m_nRestored.wait(nRestored);
            }
            if (m_bStop.load())
                return;
            ReadBatch(nBatch);
        }
    }

    // Parses and prepares the records of one batch, taken by this thread alone.
    void ReadBatch(qsizetype nBatch)
    {
        const qsizetype nEnd = std::min((nBatch + 1) * s_nAheadBatch, m_members.size());
        for (qsizetype n = nBatch * s_nAheadBatch; n < nEnd; ++n)
        {
            const auto &[key, member] = m_members.at(n);
            if (m_form.text[member.valueBegin] != '{')
                continue;
            Record_t &record = m_records[std::size_t(n)];
            record.map = SavedMap(MemberValue(m_form, member));
            if (m_prepare)
                record.prepared = m_prepare(key, record.map);
        }
        m_ready[std::size_t(nBatch)].store(true);
        m_ready[std::size_t(nBatch)].notify_all();
    }

    const SavedText_t &m_form;
    const QList<std::pair<QString, Member_t>> &m_members;
    const SavedRecordPrepareFunction_t &m_prepare;
    std::vector<Record_t> m_records;
    std::vector<std::atomic<bool>> m_ready;
    std::atomic<qsizetype> m_nNext{0};
    std::atomic<qsizetype> m_nRestored{0};
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_helpers;
};

// Helper threads that read a restore's records ahead: one per core but the restore's own, as a
// record takes them several times as long as its addition takes the restore; beyond eight they
// mostly wait on each other (for memory).
int AheadHelpers()
{
    constexpr int s_nMostHelpers = 8;
    return std::min(QThread::idealThreadCount() - 1, s_nMostHelpers);
}
} // namespace

void ForEachSavedRecord(const QVariant &form, const SavedRecordFunction_t &each)
{
    ForEachSavedRecord(form, {}, [&each](const QString &key, const QVariant &part, const QVariantMap &map, std::any &) {
        each(key, part, map);
    });
}

void ForEachSavedRecord(const QVariant &form, const SavedRecordPrepareFunction_t &prepare,
                        const PreparedRecordFunction_t &each)
{
    // A record that no helper read is parsed and prepared here, right before it is handed on.
    const auto readHere = [&prepare, &each](const QString &key, const QVariant &part) {
        const bool bObject = IsSavedObject(part);
        QVariantMap map = bObject ? SavedMap(part) : QVariantMap();
        std::any prepared = bObject && prepare ? prepare(key, map) : std::any();
        each(key, part, map, prepared);
    };
    const SavedText_t *pText = TextOf(form);
    const int nHelpers = AheadHelpers();
    if (pText == nullptr || nHelpers < 1)
    {
        ForEachSavedPart(form, readHere);
        return;
    }
    const SavedText_t text = *pText;
    const QList<std::pair<QString, Member_t>> members = SortedMembers(text);
    // Too few records to be worth the hand-over: none are parsed ahead.
    RecordsAhead ahead(text, members, prepare, members.size() < s_nAheadRecords ? 0 : nHelpers);
    for (qsizetype n = 0; n < members.size(); ++n)
    {
        const auto &[key, member] = members.at(n);
        const QVariant part = MemberValue(text, member);
        if (!ahead.HasHelpers())
        {
            readHere(key, part);
            continue;
        }
        RecordsAhead::Record_t record = ahead.Take(n);
        each(key, part, record.map, record.prepared);
    }
}

bool IsSavedObject(const QVariant &form)
{
    const int nType = form.typeId();
    return nType == QMetaType::QVariantMap || nType == QMetaType::QJsonObject || TextOf(form) != nullptr ||
           OnceOf(form) != nullptr;
}

qsizetype SavedEntryCount(const QVariant &form)
{
    if (const SavedText_t *pText = TextOf(form))
    {
        qsizetype nEntries = 0;
        ForEachMember(*pText, [&nEntries](const Member_t &) { ++nEntries; });
        return nEntries;
    }
    if (form.typeId() == QMetaType::QJsonObject)
        return form.toJsonObject().size();
    return SavedMap(form).size();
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
