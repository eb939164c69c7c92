/*
 * Checks how ActionMessage takes values out of the JavaScript object that carries an action's
 * message, and how ControllerFactory finds a controller by family name. The message tests evaluate
 * a literal in one shared engine and pass the result to the accessors, most of which answer with
 * an optional that stays empty when the key is missing or the value is of a kind they refuse. The
 * factory test replaces a creator held by the factory itself and puts the default back before it
 * goes on.
 */
#include "ActionMessage.h"
#include "ControllerFactory.h"

#include <QJSEngine>
#include <QtTest>

using namespace K7V;

class tst_ActionMessage : public QObject
{
    Q_OBJECT

private:
    // Outlives each message made from it; a QJSValue does not stay usable once its engine is gone.
    QJSEngine m_engine;

    QJSValue Message(const QString &script)
    {
        // The parentheses make a leading brace start an object literal; without them the engine
        // would take it for a block.
        return m_engine.evaluate(QStringLiteral("(") + script + QStringLiteral(")"));
    }

private slots:
    void readsEachKindOfValue_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("strictText");
        QTest::addColumn<QVariant>("stringList");

        // An invalid variant means "no result expected", while QVariant("") is valid and means a
        // result that is empty.
        const QVariant absent;
        QTest::newRow("string") << R"({"v": "abc"})" << true << QVariant("abc") << QVariant("abc")
                                << QVariant(QStringList{"abc"});
        // A number has a text, "258", but is neither a strict text nor a list.
        QTest::newRow("number") << R"({"v": 258})" << true << QVariant("258") << absent << absent;
        QTest::newRow("boolean") << R"({"v": true})" << true << QVariant("true") << absent << absent;
        // The text of an array is its elements joined by commas; as a list, each element becomes a
        // string, so 2 reads "2".
        QTest::newRow("array") << R"({"v": ["c1", 2]})" << true << QVariant("c1,2") << absent
                               << QVariant(QStringList{"c1", "2"});
        QTest::newRow("empty array") << R"({"v": []})" << true << QVariant("") << absent << QVariant(QStringList{});
        QTest::newRow("missing") << R"({"w": 1})" << false << absent << absent << absent;
        QTest::newRow("undefined message") << "undefined" << false << absent << absent << absent;
    }

    void readsEachKindOfValue()
    {
        QFETCH(QString, message);
        QFETCH(bool, has);
        QFETCH(QVariant, text);
        QFETCH(QVariant, strictText);
        QFETCH(QVariant, stringList);

        const QJSValue value = Message(message);
        const QString key = QStringLiteral("v");
        QCOMPARE(ActionMessage::Has(value, key), has);
        const auto readText = ActionMessage::Text(value, key);
        QCOMPARE(readText.has_value(), text.isValid());
        if (readText)
            QCOMPARE(*readText, text.toString());
        const auto readStrict = ActionMessage::StrictText(value, key);
        QCOMPARE(readStrict.has_value(), strictText.isValid());
        if (readStrict)
            QCOMPARE(*readStrict, strictText.toString());
        const auto readList = ActionMessage::StringList(value, key);
        QCOMPARE(readList.has_value(), stringList.isValid());
        if (readList)
            QCOMPARE(*readList, stringList.toStringList());
    }

    void undefinedValueIsAnInvalidVariant()
    {
        // A key that is present but undefined still yields a variant, an invalid one; only an
        // absent key yields none.
        const QJSValue message = Message(R"({"value": undefined, "n": null, "m": {"a": 1}})");
        const auto value = ActionMessage::Variant(message, QStringLiteral("value"));
        QVERIFY(value.has_value());
        QVERIFY(!value->isValid());
        QVERIFY(ActionMessage::Variant(message, QStringLiteral("n"))->isNull());
        QCOMPARE(ActionMessage::Variant(message, QStringLiteral("m"))->toMap().value("a").toInt(), 1);
        QVERIFY(!ActionMessage::Map(message, QStringLiteral("n")));
        QVERIFY(!ActionMessage::Variant(message, QStringLiteral("absent")));
    }

    void nestedItemsArePairsInAscendingKeyOrder()
    {
        // The literal names slots first and holds 3 as a number; the path comes back with channels
        // first and "3" as text.
        const QJSValue message = Message(R"({"nestedItems": {"slots": 3, "channels": "1"}, "bad": 5})");
        const auto path = ActionMessage::NestedItems(message);
        QVERIFY(path.has_value());
        const AttributeItem::NestedItems_t expected{{"channels", "1"}, {"slots", "3"}};
        QCOMPARE(*path, expected);
        QVERIFY(!ActionMessage::NestedItems(message, QStringLiteral("bad")));
        QVERIFY(!ActionMessage::NestedItems(Message("{}")));
    }

    void factoryMakesTheInstalledControllerAndRefusesUnknownFamilies()
    {
        int made = 0;
        // Returns null and counts its calls: a null result alone could also mean an unknown
        // family, so the count shows that this creator was asked.
        ControllerFactory::SetCreator(QStringLiteral("mivoTransmitter"), [&made] {
            ++made;
            return QSharedPointer<DeviceController>();
        });
        QVERIFY(!ControllerFactory::Create(QStringLiteral("mivoTransmitter")));
        QCOMPARE(made, 1);
        // The installed creator refers to the local counter, so it has to be dropped before this
        // function returns.
        ControllerFactory::Reset();
        const auto real = ControllerFactory::Create(QStringLiteral("mivoTransmitter"));
        QVERIFY(real);
        QCOMPARE(real->GetFamily(), QStringLiteral("mivoTransmitter"));
        // Has to stand before the call that logs; the test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No device controller for family.*foo"));
        QVERIFY(!ControllerFactory::Create(QStringLiteral("foo")));
    }
};

QTEST_GUILESS_MAIN(tst_ActionMessage)
#include "tst_actionmessage.moc"
