/*
 * Checks the JSON side of Utils: maps written as compact text, in pieces or to a file, text read
 * back into maps, and saved forms that are read by part or by record. Qt's QJsonDocument and
 * Python's json module serve as the yardsticks. SampleMap is the shared content and
 * s_sSamplePython the same content written as Python, so the two must change together. The later
 * tests read one form in several ways and demand the same keys, order and values from each.
 */
#include "TestSupport.h"
#include "Utils.h"
#include "VariantDifference.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace K7V;

namespace
{
QVariantMap SampleMap()
{
    // The quotes need escaping and the accented letter takes two bytes. 518.125 is 518 + 1/8,
    // exact in binary, so no rounding can show in the text. "b" is given before "a", but the map
    // sorts them.
    return QVariantMap{{"name", QString::fromUtf8("Lead \"Vox\" \xc3\xa9")},
                       {"frequency", 518.125},
                       {"count", 3},
                       {"enabled", true},
                       {"nothing", QVariant()},
                       {"list", QVariantList{1, "two", false}},
                       {"nested", QVariantMap{{"b", 2}, {"a", QVariantMap{}}}}};
}

// An object of 300 records whose keys begin with U+1F600 or U+FF21, in the order a saved map
// writes them (by UTF-16 units).
QByteArray ManyRecordsBeyondTheBmp()
{
    // In UTF-16 U+1F600 begins with the unit D83D and sorts before U+FF21, while by code point or
    // by UTF-8 bytes it sorts after. Even numbers get the first and odd ones the second, 150 keys
    // each, so a reader that mixes up the two orders is found out.
    QVariantMap records;
    for (int n = 0; n < 300; ++n)
        records.insert(QString::fromUtf8(n % 2 == 0 ? "\xf0\x9f\x98\x80" : "\xef\xbc\xa1") + QString::number(n),
                       QVariantMap{{"slot", n}});
    return Utils::CompactJsonBytes(records);
}

// Python's json parses the text and compares it with the expected value written as Python.
void VerifyWithPython(const QByteArray &json, const QString &expectedPython)
{
    // The second assert compares lengths, not texts: a different key order leaves the length
    // alone, while a stray blank or a needless escape changes it. With ensure_ascii=False Python
    // leaves accented letters unescaped, as the text must.
    const auto result = TestSupport::RunPython(QStringLiteral("import json, sys\n"
                                                              "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                                              "value = json.loads(text)\n"
                                                              "assert value == %1, value\n"
                                                              "compact = json.dumps(value, separators=(',', ':'), "
                                                              "ensure_ascii=False, sort_keys=True)\n"
                                                              "assert len(text) == len(compact), (text, compact)\n")
                                                   .arg(expectedPython),
                                               {}, json);
    // A failure here returns from this helper only. The test is marked as failed, but the caller
    // goes on with its next line.
    QVERIFY2(result.exitCode == 0, result.err.constData());
}

// Python compares dicts without regard to order, so the entries need not be sorted here.
const QString s_sSamplePython = QString::fromUtf8(
    "{'name': 'Lead \"Vox\" \xc3\xa9', 'frequency': 518.125, 'count': 3, 'enabled': True, 'nothing': None, "
    "'list': [1, 'two', False], 'nested': {'b': 2, 'a': {}}}");
} // namespace

class UtilsJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bytes are Qt's own for every kind of value a saved form holds, and for the kinds it
    // leaves to Qt's conversion.
    void compactBytesAreQtsBytes_data()
    {
        QTest::addColumn<QVariant>("value");

        // All 128 ASCII characters in one text: the control characters, the quote and the
        // backslash are the ones that need escapes.
        QString controls;
        for (char16_t code = 0; code < 0x80; ++code)
            controls.append(QChar(code));
        QTest::newRow("every ASCII character") << QVariant(controls);
        QTest::newRow("non-ASCII text") << QVariant(
            QString::fromUtf8("\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x8e\xa4 \xe6\x97\xa5"));
        // The "x" behind the high surrogate shows whether the writer wrongly takes the next
        // character for its missing second half.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)) + QStringLiteral("x"));
        QTest::newRow("empty text") << QVariant(QString());
        // 2^53 is where doubles stop holding every whole number, and the quint64 maximum does not
        // fit a qint64. The small integer types arrive as QVariant kinds of their own.
        QTest::newRow("integers") << QVariant(QVariantList{
            0, -1, 65535, qint64(1) << 53, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
            4294967295u, QVariant::fromValue<quint64>(18446744073709551615ull), QVariant::fromValue<short>(-7),
            QVariant::fromValue<uchar>(200), QVariant::fromValue<char>(65)});
        // 9007199254740993.0 is already 9007199254740992 when compiled, as a double cannot hold
        // it. NaN and the infinities have no JSON form, and Qt writes null for them. 3.0 and -12.0
        // check how whole doubles are printed.
        QTest::newRow("doubles") << QVariant(
            QVariantList{0.0, -0.0, 518.125, 470.15, 0.1, 1e21, 1e-7, 123456789012345678.0, 9007199254740993.0,
                         2.5e-308, 1.7976931348623157e308, std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 3.0, -12.0});
        // A float widened to double is not the double of the same digits: 0.1f becomes about
        // 0.10000000149, and the text must show that value.
        QTest::newRow("float") << QVariant(QVariantList{QVariant::fromValue(0.1f), QVariant::fromValue(470.15f)});
        QTest::newRow("booleans and nulls")
            << QVariant(QVariantList{true, false, QVariant(), QVariant::fromValue(nullptr)});
        QTest::newRow("nested") << QVariant(SampleMap());
        // A hash has no order of its own, so the keys must be sorted on writing, at both levels.
        QTest::newRow("hash") << QVariant(QVariantHash{{"z", 1}, {"a", 2}, {"m", QVariantHash{{"y", 1}, {"b", 2}}}});
        QTest::newRow("string list") << QVariant(QStringList{"a", "", "\"q\""});
        QTest::newRow("other kinds") << QVariant(QVariantList{
            QByteArray("bytes"), QUrl("file:///tmp/a b"), QUuid("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"),
            QDateTime(QDate(2026, 12, 13), QTime(6, 38), Qt::UTC), QVariant::fromValue(QJsonObject{{"k", 1}})});
    }

    void compactBytesAreQtsBytes()
    {
        QFETCH(QVariant, value);
        // The other keys test the order around the value under test. Sorted by UTF-16 unit they
        // run "", "B", "a", "value" and the accented letter last.
        const QVariantMap map{{"value", value}, {"", 1}, {QString::fromUtf8("\xc3\xa9"), 2}, {"B", 3}, {"a", 4}};
        QCOMPARE(Utils::CompactJsonBytes(map),
                 QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
    }

    void emptyMapGivesBraces() { QCOMPARE(Utils::JsonFromMap({}), QStringLiteral("{}")); }

    void jsonFromMapIsCompactJsonThatPythonReads()
    {
        const QString text = Utils::JsonFromMap(SampleMap());
        QVERIFY(!text.contains(QLatin1Char('\n')));
        VerifyWithPython(text.toUtf8(), s_sSamplePython);
    }

    void mapFromJsonReadsObjectsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("expected");

        QTest::newRow("object") << "{\"a\": 1, \"b\": [true, null], \"c\": {\"d\": \"e\"}}"
                                << QVariantMap{
                                       {"a", 1}, {"b", QVariantList{true, QVariant()}}, {"c", QVariantMap{{"d", "e"}}}};
        QTest::newRow("empty object") << "{}" << QVariantMap{};
        // Valid JSON that is no object and broken text both give an empty map, the same as "{}",
        // so the map alone does not tell a caller which it was. Text after a good object also
        // empties the result; there is no partial one.
        QTest::newRow("array") << "[1, 2]" << QVariantMap{};
        QTest::newRow("number") << "5" << QVariantMap{};
        QTest::newRow("string") << "\"x\"" << QVariantMap{};
        QTest::newRow("malformed") << "{\"a\": " << QVariantMap{};
        QTest::newRow("trailing garbage") << "{\"a\": 1} x" << QVariantMap{};
        QTest::newRow("empty text") << "" << QVariantMap{};
    }

    void mapFromJsonReadsObjectsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, expected);
        const QVariantMap map = Utils::MapFromJson(text);
        // Compared as text, so it does not matter which number type the parser chose for a value
        // the row wrote as an int.
        QCOMPARE(Utils::JsonFromMap(map), Utils::JsonFromMap(expected));
        QCOMPARE(map.size(), expected.size());
    }

    void mapSurvivesTextRoundTrip()
    {
        const QVariantMap map = SampleMap();
        // Text made from the map, read and written again must equal the first text.
        QCOMPARE(Utils::JsonFromMap(Utils::MapFromJson(Utils::JsonFromMap(map))), Utils::JsonFromMap(map));
    }

    void jsonFileReplacesContentAndReadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("session.tps"));
        {
            // The old file has 10000 + 13 bytes and the new text 133, so a write that did not cut
            // the file would leave a long tail behind. The block closes the file before it is
            // replaced.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(10000, ' ') + "{\"old\": true}");
        }
        QVERIFY(Utils::JsonFileFromMap(SampleMap(), path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The file holds the bare text in UTF-8, with no line end or byte order mark added.
        QCOMPARE(written, Utils::JsonFromMap(SampleMap()).toUtf8());
        VerifyWithPython(written, s_sSamplePython);

        QCOMPARE(Utils::JsonFromMap(Utils::MapFromJsonFile(path)), Utils::JsonFromMap(SampleMap()));
    }

    void jsonFileFailuresGiveEmptyOrFalse()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(Utils::MapFromJsonFile(dir.filePath(QStringLiteral("missing.json"))).isEmpty());
        // The folders on the way do not exist, and the write fails instead of making them.
        QVERIFY(!Utils::JsonFileFromMap(SampleMap(), dir.filePath(QStringLiteral("no/such/folder/x.json"))));

        const QString arrayFile = dir.filePath(QStringLiteral("array.json"));
        QFile file(arrayFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[1, 2, 3]");
        file.close();
        QVERIFY(Utils::MapFromJsonFile(arrayFile).isEmpty());
        QVERIFY(Utils::MapFromJsonFile(dir.path()).isEmpty()); // a folder cannot be read
    }

    // A form on a file's text reads as the parsed object does, or declines where its check does not
    // take the text (the caller then parses it the usual way): it never takes what the usual parser
    // refuses.
    void formOnTextReadsAsTheParsedObject_data()
    {
        // `taken` is false for two kinds of text: valid JSON that is left to the usual parser,
        // such as a key with an escaped surrogate pair, and text that is no JSON, such as a number
        // with a leading zero.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("sample") << Utils::CompactJsonBytes(SampleMap()) << true;
        QTest::newRow("blanks, a byte order mark")
            << QByteArray("\xef\xbb\xbf \n{ \"b\" : [ 1 , { } ] ,\t\"a\":{}}\r\n") << true;
        // "b" is written twice and the later {"y":[3,4]} counts, so five written pairs give four
        // parts. The escaped surrogate pair is taken here because it stands in a value; in a key
        // it makes the form decline.
        QTest::newRow("a repeated key: the last, in key order")
            << QByteArray(R"({"b":{"x":1},"a":2,"b":{"y":[3,4]},"\u00e9":"\u00e9\n",)"
                          "\"\xf0\x9f\x8e\xa4\":\"\\ud83c\\udfa4\"}")
            << true;
        QTest::newRow("escapes and text beyond ASCII")
            << QByteArray("{\"k\\\"ey\":\"\\\\\\/\\b\\f\\n\\r\\t\\u20ac\",\"\xc3\xa9\":\"\xf0\x9f\x8e\xa4\"}") << true;
        // U+1F600 comes after U+FF21 and U+E000 in a parsed object, though its UTF-16 units come
        // before theirs.
        QTest::newRow("a key beyond U+FFFF beside keys of U+E000 to U+FFFF")
            << QByteArray("{\"\xf0\x9f\x98\x80\":1,\"\xef\xbc\xa1\":2,\"a\":3,\"\xee\x80\x80\":{\"\xf0\x9f\x98\x80"
                          "x\":4,\"\xef\xbf\xbf\":5},\"\xf0\x90\x80\x80\":6,\"\xef\xbc\xa1\xf0\x9f\x98\x80\":7}")
            << true;
        QTest::newRow("keys of U+E000 to U+FFFF with escapes beside keys beyond U+FFFF")
            << QByteArray("{\"\xf0\x9f\x98\x80x\":1,\"\\uff21\":2,\"\\ue000\xef\xbc\xa1\":3,\"\xf0\x9f\x98\x80\":4,"
                          "\"\xef\xbc\xa1\":5,\"\\n\xef\xbc\xa1\":6}")
            << true;
        // The parser orders keys with escapes among themselves by their UTF-16 units: a key with an
        // escape and a character beyond U+FFFF is left to it.
        QTest::newRow("a key beyond U+FFFF with an escape") << QByteArray("{\"\\/\xf0\x9f\x98\x80\":1}") << false;
        QTest::newRow("an escaped surrogate pair") << QByteArray(R"({"a":1,"\uD83D\ude00":2})") << false;
        QTest::newRow("an escaped lone surrogate") << QByteArray(R"({"\udc00":1})") << false;
        // 300 is above the 128 records from which, by the rows of recordsReadAsTheirParts, records
        // are parsed ahead, so the key order is tested on that way too.
        QTest::newRow("300 records, keys beyond U+FFFF and of U+E000 to U+FFFF") << ManyRecordsBeyondTheBmp() << true;
        QTest::newRow("a key that is a byte order mark") << QByteArray("{\"\":2,\"\xef\xbb\xbf\":false}") << false;
        QTest::newRow("a key with an escaped byte order mark") << QByteArray(R"({"x":1,"a\uFEFF":2})") << false;
        // The last number has 21 digits and does not fit a qint64. The exponents come in both
        // letter cases, with and without a sign.
        QTest::newRow("numbers") << QByteArray(R"({"a":[0,-0,12,-3.25,1e3,2E-2,1.5e+300,123456789012345678901]})")
                                 << true;
        // The two ends of the qint64 range stand under "i". One step past either end, ...808 and
        // -...809, stands under "d" with the numbers that have a point or an exponent.
        QTest::newRow("integers and doubles")
            << QByteArray(R"({"a":{"i":[-0,7,-9223372036854775808,9223372036854775807],"d":[-0.0,1.0,1.00,)"
                          R"(9223372036854775808,-9223372036854775809,1e2,100e-2,0.1,-5e-324]},"b":[[],{},[null,)"
                          R"(true,false,{"z":[{"y":"x"}]}]],"c":"","d":{"value":1,"valueType":3},"e":{"value":1.5}})")
            << true;
        QTest::newRow("empty") << QByteArray("{}") << true;
        QTest::newRow("a list at the top") << QByteArray("[{}]") << false;
        QTest::newRow("a missing brace") << QByteArray(R"({"a":{"b":1})") << false;
        QTest::newRow("a comma too many") << QByteArray(R"({"a":1,})") << false;
        QTest::newRow("text after the object") << QByteArray(R"({"a":1} x)") << false;
        QTest::newRow("a key without quotes") << QByteArray(R"({a:1})") << false;
        QTest::newRow("a bad escape") << QByteArray(R"({"a":"\x"})") << false;
        QTest::newRow("a control character in a text") << QByteArray("{\"a\":\"\x01\"}") << false;
        // The three bytes spell U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xed\xa0\x80\"}") << false;
        // The largest double is about 1.8e308, so 1e400 has no finite value.
        QTest::newRow("a number too large") << QByteArray(R"({"a":1e400})") << false;
        QTest::newRow("a point without digits") << QByteArray(R"({"a":1.})") << false;
        QTest::newRow("a leading zero") << QByteArray(R"({"a":01})") << false;
        QTest::newRow("a word") << QByteArray(R"({"a":tru})") << false;
        // The brackets balance and the text is valid JSON; only its depth makes the form decline.
        QTest::newRow("300 levels") << QByteArray("{\"a\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}")
                                    << false;
    }

    void formOnTextReadsAsTheParsedObject()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        // Declining shows as an invalid QVariant, so a caller must test isValid() before reading
        // from the form.
        const QVariant form = Utils::SavedFormOfText(text);
        QCOMPARE(form.isValid(), taken);
        if (!taken)
            return;
        // The same text goes through Qt's parser. NoError here shows that the form did not take
        // something Qt refuses.
        QJsonParseError error;
        const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(Utils::IsSavedObject(form));
        QCOMPARE(TestSupport::VariantDifference(Utils::SavedMap(form), parsed.toVariantMap()), QString());
        // In the parsed object's order: a key that is a lone byte order mark is given as "", which
        // a lookup in the parsed object does not find.
        QStringList keys;
        // `it` moves one step per part, which compares the parts by position. A part too many
        // meets Undefined instead of reading past the end, and the key lists below then differ.
        auto it = parsed.constBegin();
        Utils::ForEachSavedPart(form, [&](const QString &key, const QVariant &part) {
            keys.append(key);
            const QJsonValue value = it == parsed.constEnd() ? QJsonValue(QJsonValue::Undefined) : *it++;
            if (value.isObject())
                QCOMPARE(TestSupport::VariantDifference(Utils::SavedMap(part), value.toObject().toVariantMap()),
                         QString());
            else
                QCOMPARE(TestSupport::VariantDifference(part, value.toVariant()), QString());
            // A lookup by key must lead to the same part the walk has just handed over, also where
            // the key was written twice.
            QCOMPARE(Utils::SavedMap(Utils::SavedPart(form, key)), Utils::SavedMap(part));
        });
        QCOMPARE(keys, parsed.keys());
        // The count may be too high but not too low: a repeated key can be counted each time it is
        // written, as in the row with five pairs and four keys.
        QCOMPARE(Utils::SavedEntryCount(form) >= parsed.size(), true);
        // Restored record by record (many parsed ahead), in the same order.
        QStringList restored;
        // This walk gets a form of its own, so it does not depend on what the reads above did with
        // the first one.
        Utils::ForEachSavedRecord(
            Utils::SavedFormOfText(text),
            [&restored](const QString &key, const QVariant &, const QVariantMap &) { restored.append(key); });
        QCOMPARE(restored, parsed.keys());
    }

    // A form written in pieces, its SavedEntries made as they are written, gives the bytes of the
    // same form as maps written whole; a sink that refuses a piece stops the write.
    void writtenInPiecesAsWhole_data()
    {
        // `refusedPiece` counts from 0, so -1 matches no piece and nothing is refused.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("refusedPiece");
        QTest::newRow("small, one piece") << 3 << -1;
        QTest::newRow("4 MB, several pieces") << 20000 << -1;
        QTest::newRow("4 MB, the second piece refused") << 20000 << 1;
    }

    void writtenInPiecesAsWhole()
    {
        QFETCH(int, records);
        QFETCH(int, refusedPiece);
        QVariantMap inventory;
        // Padded to eight digits, 12 becomes "00000012", and the key order is the order of the
        // numbers.
        for (int n = 0; n < records; ++n)
            inventory.insert(QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')), SampleMap());
        // The function holds a reference to `inventory`, which must outlive the form. It starts
        // again at the first entry whenever it is called, as the form is read several times below.
        const auto entries = [&inventory] {
            return Utils::SavedEntries([&inventory](const Utils::SavedEntryFunction_t &each) {
                for (auto it = inventory.cbegin(); it != inventory.cend(); ++it)
                    each(it.key(), it.value());
            });
        };
        // Entries at the top, in a map and in entries.
        const QVariantMap form{
            {"inventory", entries()}, {"store", QVariantMap{{"nested", entries()}, {"id", "store"}}}, {"a", 1}};
        const QVariantMap whole{
            {"inventory", inventory}, {"store", QVariantMap{{"nested", inventory}, {"id", "store"}}}, {"a", 1}};
        // Materialised must turn the entries into plain maps at the top and inside "store" alike.
        QCOMPARE(Utils::Materialised(form).toMap(), whole);
        const QByteArray expected = Utils::CompactJsonBytes(whole);
        QCOMPARE(Utils::CompactJsonBytes(form), expected);

        QByteArray written;
        int pieces = 0;
        qsizetype largest = 0;
        // The sink compares the count before raising it, so with refusedPiece 1 the first piece is
        // kept and the second gets false.
        const bool ok = Utils::WriteCompactJson(form, [&](QByteArrayView piece) {
            if (pieces++ == refusedPiece)
                return false;
            largest = std::max(largest, piece.size());
            written += piece;
            return true;
        });
        QCOMPARE(ok, refusedPiece < 0);
        if (refusedPiece >= 0)
        {
            // The refused piece is counted too: refusing piece 1 leaves the count at 2. A higher
            // count would mean the writer went on after the refusal.
            QCOMPARE(pieces, refusedPiece + 1);
            return;
        }
        QCOMPARE(written, expected);
        // A record with its key and comma takes 145 bytes, and each is written in two places: 3
        // records stay under 1 KB and come as one piece, 20000 make about 5.8 MB and must come as
        // several.
        QCOMPARE(pieces > 1, expected.size() > 2 * 1024 * 1024);
        // Several pieces alone would not show that memory use is bounded, so the largest must also
        // stay below 2 MB.
        QVERIFY2(largest < 2 * 1024 * 1024, qPrintable(QString::number(largest)));
    }

    // A saved form reads alike as a map, as a parsed JSON object and read once: its map, its parts
    // (an object part again and again) and its entries in key order. Read once, its entries are
    // handed on one time only.
    void savedFormsReadAlike_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("map") << "map";
        QTest::newRow("JSON object") << "object";
        QTest::newRow("read once") << "once";
        QTest::newRow("read once, a part taken first") << "once, part first";
        QTest::newRow("on its text") << "text";
        QTest::newRow("on its text, a part taken first") << "text, part first";
    }

    void savedFormsReadAlike()
    {
        QFETCH(QString, kind);
        // `expected` comes from parsed text and not straight from SampleMap, so its values have
        // the types a JSON reader gives.
        const QJsonObject parsed = QJsonDocument::fromJson(Utils::CompactJsonBytes(SampleMap())).object();
        const QVariantMap expected = parsed.toVariantMap();
        // Each call builds a new form. The kinds that begin with "once" match none of the tests
        // and reach the last return.
        const auto make = [&] {
            if (kind == "map")
                return QVariant(expected);
            if (kind == "object")
                return QVariant(parsed);
            if (kind.startsWith("text"))
                return Utils::SavedFormOfText(Utils::CompactJsonBytes(SampleMap()));
            return Utils::SavedFormOnce(QJsonDocument::fromJson(Utils::CompactJsonBytes(SampleMap())).object());
        };
        const QVariant form = make();
        // Taking a part first must not remove it from the whole map that is read next, not even
        // from a form read once.
        if (kind.endsWith("part first"))
            QCOMPARE(Utils::SavedMap(Utils::SavedPart(form, "nested")), expected.value("nested").toMap());
        QCOMPARE(Utils::SavedMap(form), expected);
        QCOMPARE(Utils::SavedPart(form, "frequency"), expected.value("frequency"));
        QCOMPARE(Utils::SavedPart(form, "list"), expected.value("list"));
        QVERIFY(!Utils::SavedPart(form, "missing").isValid());
        // Two rounds, because an object part must be readable again after it has been read.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(Utils::SavedMap(Utils::SavedPart(form, "nested")), expected.value("nested").toMap());

        // The walk gets a fresh form, so the reads above cannot have used up its entries.
        const QVariant entries = make();
        QStringList keys;
        QVariantMap seen;
        Utils::ForEachSavedPart(entries, [&](const QString &key, const QVariant &part) {
            keys.append(key);
            // An object part need not be a plain map, so SavedMap turns it into one before it is
            // compared.
            seen.insert(key, Utils::IsSavedObject(part) ? QVariant(Utils::SavedMap(part)) : part);
        });
        QCOMPARE(keys, expected.keys());
        QCOMPARE(seen, expected);
        // A second walk over the same form finds no entries when it is read once, and all seven of
        // SampleMap for the other kinds.
        int nAgain = 0;
        Utils::ForEachSavedPart(entries, [&nAgain](const QString &, const QVariant &) { ++nAgain; });
        QCOMPARE(nAgain, kind.startsWith("once") ? 0 : int(expected.size()));
    }

    // A restore read record by record gets what ForEachSavedPart and SavedMap give, in key order,
    // whether the records are few or enough to be parsed ahead on other threads and to make those
    // wait for the restore; a restore that stops midway lets them go.
    void recordsReadAsTheirParts_data()
    {
        // `stopAt` is the number of records handled before the callback throws; -1 means it does
        // not throw.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("stopAt");
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("a few") << 5 << -1;
        // 127 and 128 lie on either side of the number from which records are parsed ahead, so an
        // error at that limit shows in one of the two rows.
        QTest::newRow("just too few to parse ahead") << 127 << -1;
        QTest::newRow("just enough") << 128 << -1;
        QTest::newRow("more than wait at once") << 5000 << -1;
        QTest::newRow("stopped in the first batch") << 5000 << 3;
        QTest::newRow("stopped while the helpers wait") << 5000 << 2500;
    }

    void recordsReadAsTheirParts()
    {
        QFETCH(int, records);
        QFETCH(int, stopAt);
        // Keys written out of order, one repeated (the last counts), one record that is no object.
        QByteArray text = "{";
        // Counting down writes the highest key first. The keys have six digits, so 4999 becomes
        // "004999" and sorted order is number order.
        for (int n = records - 1; n >= 0; --n)
        {
            const QByteArray key = QByteArray::number(n).rightJustified(6, '0');
            // The stale record goes in before the real one with the same key. A reader that kept
            // the first would return {"stale":true}.
            if (n == 1)
                text += "\"" + key + "\":{\"stale\":true},";
            if (n == 2)
                text += "\"" + key + "\":42,";
            else
                text += "\"" + key + "\":{\"name\":{\"value\":\"Ch " + QByteArray::number(n) +
                        "\",\"valueType\":4},\"scenes\":[{\"id\":\"s\"}],\"slot\":" + QByteArray::number(n) + "},";
        }
        // The last comma has to go. With no records there is none, and chopping would take the
        // opening brace instead.
        if (records > 0)
            text.chop(1);
        text += "}";
        const QVariant form = Utils::SavedFormOfText(text);
        QVERIFY(form.isValid());

        // One record as ForEachSavedPart and SavedMap give it, the yardstick for the second walk.
        // `map` stays empty where the part is no object, as with the 42.
        struct Record_t
        {
            QString key;
            QVariant part;
            QVariantMap map;
        };
        QList<Record_t> expected;
        Utils::ForEachSavedPart(form, [&](const QString &key, const QVariant &part) {
            expected.append({key, part, Utils::IsSavedObject(part) ? Utils::SavedMap(part) : QVariantMap()});
        });
        // The repeated key counts once: 5 records write six pairs and give five parts.
        QCOMPARE(expected.size(), records);

        qsizetype nSeen = 0;
        bool bStopped = false;
        try
        {
            // The stop is tested before nSeen grows: with stopAt 3, three records are compared and
            // the fourth call throws, which leaves nSeen at 3.
            Utils::ForEachSavedRecord(form, [&](const QString &key, const QVariant &part, const QVariantMap &map) {
                if (nSeen == stopAt)
                    throw std::runtime_error("stop");
                // Keeps at() inside the list if more records come than expected. A failed check
                // leaves only this call of the lambda, and the walk goes on.
                QVERIFY(nSeen < expected.size());
                const Record_t &record = expected.at(nSeen++);
                QCOMPARE(key, record.key);
                QCOMPARE(Utils::IsSavedObject(part), Utils::IsSavedObject(record.part));
                if (!Utils::IsSavedObject(part))
                    QCOMPARE(part, record.part);
                QCOMPARE(map, record.map);
            });
        }
        catch (const std::runtime_error &)
        {
            bStopped = true;
        }
        // The exception must come out of ForEachSavedRecord to be seen here; if it were swallowed
        // on the way, bStopped would stay false.
        QCOMPARE(bStopped, stopAt >= 0);
        QCOMPARE(nSeen, stopAt >= 0 ? stopAt : records);
    }
};

QTEST_GUILESS_MAIN(UtilsJsonTest)
#include "tst_utilsjson.moc"
