// The saved form on a file's text (Utils::SavedFormOfText) against the toolkit's JSON parser: a text
// the form takes must be one the parser takes as an object, and everything read through the form
// (its map, its parts, its entries in order, its records as a restore reads them, at every depth) must
// be what the parsed object holds.
//
// The first byte chooses how the rest is used. Even: the rest is the text, as it comes. Odd: the
// rest edits a saved session's text, each pair of bytes putting one character that matters to JSON
// (a quote, a backslash, a brace, a bracket, a comma, a colon, a digit, a sign, a letter of a word
// or of an escape, a character of two, three or four bytes, a byte of one alone, a byte that is no
// UTF-8) at a place of the text, so that random bytes reach texts that are nearly right, which
// random texts almost never are. Characters of U+E000 to U+FFFF and beyond U+FFFF are among them
// (and in the session's keys): a parsed object orders them by code points, QString by UTF-16 units.
#include "FuzzSupport.h"
#include "UtilsJson.h"
#include "VariantDifference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{
// What a saved session's text looks like: nested objects of leaves, lists, texts and numbers.
QByteArray SeedText()
{
    const QVariantMap leaf{
        {"attributeType", "config"}, {"value", 607.25}, {"valueType", 3}, {"requestedValue", QVariant()}};
    const QVariantMap record{{"id", QVariantMap{{"value", "00000000-0000-4000-8000-000000000001"}}},
                             {"name", QVariantMap{{"value", QString::fromUtf8("Lead \"Vox\" \xc3\xa9\n")}}},
                             {"frequency", leaf},
                             {"channels", QVariantList{QVariantMap{{"id", "a"}}, 1, true}}};
    return K7V::Utils::CompactJsonBytes(
        {{"channelStore",
          QVariantMap{{"channelInventory",
                       QVariantMap{{"b", record}, {"a", record}, {QString::fromUtf8("\xef\xbc\xa1"), record}}},
                      {"channelStore", QVariantMap{{"storeVersion", -1}}}}},
         {"NoteStore", QVariantMap{}}});
}

// Fails the run when the form reads otherwise than the parsed object. Entries are compared in the
// parsed object's order, not looked up by key: the toolkit gives some keys (a lone byte order mark)
// in another form than the one a lookup takes.
void Compare(const QVariant &form, const QJsonObject &parsed, int nDepth)
{
    const QString sDifference = TestSupport::VariantDifference(K7V::Utils::SavedMap(form), parsed.toVariantMap());
    if (!sDifference.isEmpty())
        qFatal("the form's map differs from the parsed object's at %s", qPrintable(sDifference));
    auto it = parsed.constBegin();
    K7V::Utils::ForEachSavedPart(form, [&](const QString &key, const QVariant &part) {
        if (it == parsed.constEnd() || it.key() != key)
            qFatal("the form's entries are not the parsed object's keys in order");
        const QJsonValue value = it.value();
        ++it;
        if (value.isObject() != K7V::Utils::IsSavedObject(part))
            qFatal("an entry of the form is%s an object", value.isObject() ? " not" : "");
        if (!value.isObject() && !TestSupport::VariantDifference(part, value.toVariant()).isEmpty())
            qFatal("an entry of the form differs from the parsed one");
        if (value.isObject() && nDepth < 4)
            Compare(part, value.toObject(), nDepth + 1);
    });
    if (it != parsed.constEnd())
        qFatal("the form has fewer entries than the parsed object");
    // Read record by record, as a restore reads an inventory (many records are parsed ahead).
    auto record = parsed.constBegin();
    K7V::Utils::ForEachSavedRecord(form, [&](const QString &key, const QVariant &part, const QVariantMap &map) {
        if (record == parsed.constEnd() || record.key() != key)
            qFatal("the form's records are not the parsed object's keys in order");
        const QJsonValue value = record.value();
        ++record;
        if (value.isObject() != K7V::Utils::IsSavedObject(part) ||
            !TestSupport::VariantDifference(map, value.isObject() ? value.toObject().toVariantMap() : QVariantMap())
                 .isEmpty())
            qFatal("a record of the form differs from the parsed one");
    });
    if (record != parsed.constEnd())
        qFatal("the form has fewer records than the parsed object");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray seed = SeedText();
    // Single bytes ("d" and "8" make escapes of surrogates; the lead bytes of two and four and a
    // byte that is no UTF-8 alone), then whole characters: U+00E9, U+FF21, U+E000, U+1F600, U+10000.
    static constexpr std::string_view s_bytes = "\"\\{}[],:0-.eE+tfnu ad8\xc3\xa9\xf0\xff";
    static constexpr std::array<std::string_view, 5> s_characters{"\xc3\xa9", "\xef\xbc\xa1", "\xee\x80\x80",
                                                                  "\xf0\x9f\x98\x80", "\xf0\x90\x80\x80"};
    QByteArray text;
    if (size > 0 && data[0] % 2 == 1)
    {
        text = seed;
        for (size_t i = 1; i + 1 < size; i += 2)
        {
            const qsizetype at = qsizetype(data[i]) * text.size() / 256;
            const size_t nEdit = data[i + 1] % (s_bytes.size() + s_characters.size());
            const std::string_view put =
                nEdit < s_bytes.size() ? s_bytes.substr(nEdit, 1) : s_characters[nEdit - s_bytes.size()];
            if (data[i + 1] & 0x80)
                text.insert(at, put.data(), qsizetype(put.size()));
            else if (at < text.size())
                text.replace(at, 1, put.data(), qsizetype(put.size()));
        }
    }
    else if (size > 0)
    {
        text = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    }
    const QVariant form = K7V::Utils::SavedFormOfText(text);
    if (!form.isValid())
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("the form took a text the parser refuses: %s", qPrintable(error.errorString()));
    Compare(form, document.object(), 0);
    return 0;
}
