#include "TestSupport.h"
#include "Utils.h"

#include <QtTest>

using namespace K7V;

namespace
{
QVariantMap SampleMap()
{
    return QVariantMap{{"name", QString::fromUtf8("Lead \"Vox\" \xc3\xa9")},
                       {"frequency", 518.125},
                       {"count", 3},
                       {"enabled", true},
                       {"nothing", QVariant()},
                       {"list", QVariantList{1, "two", false}},
                       {"nested", QVariantMap{{"b", 2}, {"a", QVariantMap{}}}}};
}

// Python's json parses the text and compares it with the expected value written as Python.
void VerifyWithPython(const QByteArray &json, const QString &expectedPython)
{
    const auto result = TestSupport::RunPython(QStringLiteral("import json, sys\n"
                                                              "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                                              "value = json.loads(text)\n"
                                                              "assert value == %1, value\n"
                                                              "compact = json.dumps(value, separators=(',', ':'), "
                                                              "ensure_ascii=False, sort_keys=True)\n"
                                                              "assert len(text) == len(compact), (text, compact)\n")
                                                   .arg(expectedPython),
                                               {}, json);
    QVERIFY2(result.exitCode == 0, result.err.constData());
}

const QString s_sSamplePython = QString::fromUtf8(
    "{'name': 'Lead \"Vox\" \xc3\xa9', 'frequency': 518.125, 'count': 3, 'enabled': True, 'nothing': None, "
    "'list': [1, 'two', False], 'nested': {'b': 2, 'a': {}}}");
} // namespace

class UtilsJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(Utils::JsonFromMap(map), Utils::JsonFromMap(expected));
        QCOMPARE(map.size(), expected.size());
    }

    void mapSurvivesTextRoundTrip()
    {
        const QVariantMap map = SampleMap();
        QCOMPARE(Utils::JsonFromMap(Utils::MapFromJson(Utils::JsonFromMap(map))), Utils::JsonFromMap(map));
    }

    void jsonFileReplacesContentAndReadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("session.tps"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(10000, ' ') + "{\"old\": true}");
        }
        QVERIFY(Utils::JsonFileFromMap(SampleMap(), path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written, Utils::JsonFromMap(SampleMap()).toUtf8());
        VerifyWithPython(written, s_sSamplePython);

        QCOMPARE(Utils::JsonFromMap(Utils::MapFromJsonFile(path)), Utils::JsonFromMap(SampleMap()));
    }

    void jsonFileFailuresGiveEmptyOrFalse()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(Utils::MapFromJsonFile(dir.filePath(QStringLiteral("missing.json"))).isEmpty());
        QVERIFY(!Utils::JsonFileFromMap(SampleMap(), dir.filePath(QStringLiteral("no/such/folder/x.json"))));

        const QString arrayFile = dir.filePath(QStringLiteral("array.json"));
        QFile file(arrayFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[1, 2, 3]");
        file.close();
        QVERIFY(Utils::MapFromJsonFile(arrayFile).isEmpty());
        QVERIFY(Utils::MapFromJsonFile(dir.path()).isEmpty()); // a folder cannot be read
    }
};

QTEST_GUILESS_MAIN(UtilsJsonTest)
#include "tst_utilsjson.moc"
