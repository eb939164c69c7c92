// The saved form on a file's text (Utils::SavedFormOfText) against the toolkit's JSON parser: a text
// the form takes must be one the parser takes as an object, and everything read through the form
// (its map, its parts, its entries in order, its records as a restore reads them, at every depth) must
// be what the parsed object holds.
//
// The first byte chooses how the rest is used. Even: the rest is the text, as it comes. Odd: the
// rest edits a saved session's text, each pair of bytes putting one character that matters to JSON
// (a quote, a backslash, a brace, a bracket, a comma, a colon, a digit, a sign, a letter of a word,
// a byte beyond ASCII) at a place of the text, so that random bytes reach texts that are nearly
// right, which random texts almost never are.
#include "FuzzSupport.h"
#include "UtilsJson.h"
#include "VariantDifference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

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
        {{"channelStore", QVariantMap{{"channelInventory", QVariantMap{{"b", record}, {"a", record}}},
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
    static const char s_edits[] = "\"\\{}[],:0-.eE+tfnu a\xc3\xa9\xff";
    QByteArray text;
    if (size > 0 && data[0] % 2 == 1)
    {
        text = seed;
        for (size_t i = 1; i + 1 < size; i += 2)
        {
            const qsizetype at = qsizetype(data[i]) * text.size() / 256;
            const char put = s_edits[data[i + 1] % (sizeof(s_edits) - 1)];
            if (data[i + 1] & 0x80)
                text.insert(at, put);
            else if (at < text.size())
                text[at] = put;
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
