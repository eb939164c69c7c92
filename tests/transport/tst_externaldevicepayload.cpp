/*
 * Checks how an answer is split into settings and raw bytes, and how such an answer is built again
 * for simulation. An answer may open with a JSON object between <K7V> and </K7V>; what follows the
 * stop tag is the payload. Python stands in for the peer in both directions: one script produces
 * answers along with the expected result, the other takes apart what BuildSimulatedPayload wrote.
 * Neither side of the format is therefore judged only by its own counterpart.
 */
#include "ExternalDevicePayload.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using K7V::ExternalDevicePayload;

namespace
{
// Python builds every answer and says what a reader must make of it, so the expectations do not
// come from the code under test.
const char *const s_fixtureScript =
    "import json, sys\n"
    "def hdr(text):\n"
    "    return b'<K7V>' + text.encode('utf-8') + b'</K7V>'\n"
    "cases = []\n"
    "def case(name, data, payload, settings):\n"
    "    cases.append({'name': name, 'data': data.hex(), 'payload': payload.hex(),\n"
    "                  'settings': settings})\n"
    "case('empty answer', b'', b'', {})\n"
    "case('start tag then stop tag then ABC', b'<K7V></K7V>ABC', b'ABC', {})\n"
    "obj = {'n': 7}\n"
    "case('object with one number then two bytes', hdr(json.dumps(obj)) + b'\\x01\\xfe',\n"
    "     b'\\x01\\xfe', obj)\n"
    "case('array is no object', hdr(json.dumps([1, 2, 3])) + b'XY', b'XY', {})\n"
    "case('malformed json', hdr('{\"a\": ') + b'Z', b'Z', {})\n"
    "nested = {'gateway': {'ip': '192.168.0.2', 'ports': [2021, 3022], 'dhcp': False},\n"
    "          'name': 'sim', 'rfChannel': 12.5, 'none': None}\n"
    "case('nested object over several lines', hdr(json.dumps(nested, indent=2)) + b'V3V3\\x00\\x10',\n"
    "     b'V3V3\\x00\\x10', nested)\n"
    "second = hdr(json.dumps({'second': 2}))\n"
    "case('two headers keep the second in the bytes', hdr(json.dumps({'first': 1})) + second + b'!',\n"
    "     second + b'!', {'first': 1})\n"
    "whole = b'<K7V>{\"a\": 1} and no end'\n"
    "case('start tag without stop tag', whole, whole, {})\n"
    "whole = b'</K7V>abc'\n"
    "case('stop tag alone', whole, whole, {})\n"
    "whole = b'ab' + hdr(json.dumps({'a': 1})) + b'cd'\n"
    "case('header not at the start is no header', whole, whole, {})\n"
    "obj = {'name': 'B\\u00fchne \\u2022 Mitte'}\n"
    "case('utf-8 text in the settings', hdr(json.dumps(obj, ensure_ascii=False)) + b'x', b'x', obj)\n"
    "raw = bytes(range(256))\n"
    "case('answer without header is kept whole', raw, raw, {})\n"
    "json.dump(cases, sys.stdout)\n";

// Python reads a header the way a peer would and reports what it found.
const char *const s_readerScript =
    "import json, sys\n"
    "data = bytes.fromhex(sys.stdin.read().strip())\n"
    "assert data.startswith(b'<K7V>'), 'no start tag'\n"
    "end = data.index(b'</K7V>')\n"
    "text = data[5:end].decode('utf-8')\n"
    "assert '\\n' not in text and ', ' not in text and '\": ' not in text, 'not compact: ' + text\n"
    "json.dump({'settings': json.loads(text), 'payload': data[end + 6:].hex()}, sys.stdout)\n";

// The scripts pass binary data as hex text, because a JSON string cannot carry arbitrary bytes.
// "01fe" becomes the two bytes 01 and FE.
QByteArray Hex(const QJsonValue &value)
{
    return QByteArray::fromHex(value.toString().toLatin1());
}
} // namespace

class ExternalDevicePayloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newPayloadIsEmpty()
    {
        const ExternalDevicePayload payload;
        QVERIFY(payload.GetPayload().isEmpty());
        QVERIFY(payload.GetSettings().isEmpty());
        // With no settings there is no header either: the result is empty, not a bare pair of
        // tags.
        QVERIFY(payload.BuildSimulatedPayload().isEmpty());
    }

    void answerIsSplitIntoSettingsAndBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QVariantMap>("settings");

        // The script runs once, while the rows are being built, and not again for each row.
        const auto result = TestSupport::RunPython(QString::fromLatin1(s_fixtureScript));
        // On failure this leaves the data function before a row exists and shows Python's own
        // error output.
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QJsonArray cases = QJsonDocument::fromJson(result.out).array();
        // The script writes 12 cases. Output that cannot be parsed gives an empty array, which
        // would otherwise leave the test without rows and without a complaint.
        QVERIFY(cases.size() >= 12);
        for (const auto &entry : cases)
        {
            const QJsonObject c = entry.toObject();
            QTest::newRow(qPrintable(c.value("name").toString()))
                << Hex(c.value("data")) << Hex(c.value("payload")) << c.value("settings").toObject().toVariantMap();
        }
    }

    void answerIsSplitIntoSettingsAndBytes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, payload);
        QFETCH(QVariantMap, settings);

        // A complete header at the start is cut off even when its content is unusable: <K7V>{"a":
        // </K7V>Z gives empty settings and the payload "Z". If a tag is missing, or the header
        // starts later as in "ab<K7V>...", the whole answer stays payload.
        const ExternalDevicePayload parsed(data);
        QCOMPARE(parsed.GetPayload(), payload);
        QCOMPARE(parsed.GetSettings(), settings);
    }

    void simulatedAnswerWithoutSettingsIsThePayload()
    {
        // The length is given because the data contains a zero byte; without it the array would
        // end after "V3V3". Four letters and three bytes make 7.
        const QByteArray bytes("V3V3\x00\x01\x02", 7);
        const ExternalDevicePayload payload(bytes);
        QCOMPARE(payload.BuildSimulatedPayload(), bytes);
    }

    void simulatedAnswerIsReadByPython_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("one number") << QVariantMap{{"port", 3022}} << QByteArray("V3V3", 4);
        QTest::newRow("nested and list") << QVariantMap{{"net", QVariantMap{{"ip", "192.168.0.2"}, {"mask", 24}}},
                                                        {"ids", QVariantList{1, 2, 3}},
                                                        {"on", true}}
                                         << QByteArray("\x00\xff\x10", 3);
        // The line break in the value must be written as an escape, since the reading script
        // rejects a header that contains a raw one.
        QTest::newRow("text that needs escaping") << QVariantMap{{"name", "say \"hi\"\\\n"}} << QByteArray("x");
        // Here the answer ends right at the stop tag, and the reader must find zero payload bytes.
        QTest::newRow("empty bytes") << QVariantMap{{"a", "b"}} << QByteArray();
    }

    void simulatedAnswerIsReadByPython()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QByteArray, bytes);

        ExternalDevicePayload payload(bytes);
        payload.SetSettings(settings);
        const QByteArray answer = payload.BuildSimulatedPayload();

        // The reading script also insists on compact JSON, so a header with a space after a comma
        // or a colon makes it exit with an error.
        const auto result = TestSupport::RunPython(QString::fromLatin1(s_readerScript), {}, answer.toHex());
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QJsonObject read = QJsonDocument::fromJson(result.out).object();
        // The comparison is made between JSON objects because the variant types may differ after
        // the round trip, for example an int 3022 against the number type Qt picks when parsing.
        QCOMPARE(read.value("settings").toObject(), QJsonObject::fromVariantMap(settings));
        QCOMPARE(Hex(read.value("payload")), bytes);
    }

    void simulatedAnswerReadsBackToTheSameSettingsAndBytes()
    {
        const QVariantMap settings{{"serial", 123456}, {"name", "Bühne"}, {"ip", "192.168.0.2"}};
        // A zero byte, the five characters of the start tag and one more byte make 7. The tag
        // inside the payload must survive, as only the header at the very start may be cut off.
        const QByteArray bytes("\x00<K7V>\x01", 7);
        ExternalDevicePayload payload(bytes);
        payload.SetSettings(settings);

        const ExternalDevicePayload back(payload.BuildSimulatedPayload());
        QCOMPARE(back.GetPayload(), bytes);
        // Compared as JSON for the same reason as above: the serial starts as an int and may come
        // back as another number type.
        QCOMPARE(QJsonObject::fromVariantMap(back.GetSettings()), QJsonObject::fromVariantMap(settings));
    }

    void setSettingsReplacesTheSettings()
    {
        ExternalDevicePayload payload(QByteArray("<K7V>{\"a\":1}</K7V>z"));
        // Key "a" from the parsed header must be gone afterwards, so the new map replaces the old
        // one rather than being merged into it. The payload "z" is not touched.
        payload.SetSettings({{"b", 2}});
        QCOMPARE(payload.GetSettings(), (QVariantMap{{"b", 2}}));
        QCOMPARE(payload.GetPayload(), QByteArray("z"));
    }

    void payloadTravelsAsMetaType()
    {
        auto payload = ExternalDevicePayload::Ptr_t::create(QByteArray("abc"));
        // This compiles only if the pointer type is known to Qt's meta-type system. A queued
        // signal that carries it, such as Scanner::ConnectorFound, relies on the same.
        const QVariant v = QVariant::fromValue(payload);
        QCOMPARE(v.value<ExternalDevicePayload::Ptr_t>()->GetPayload(), QByteArray("abc"));
    }
};

QTEST_GUILESS_MAIN(ExternalDevicePayloadTest)
#include "tst_externaldevicepayload.moc"
