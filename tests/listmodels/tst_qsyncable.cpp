// The object utilities: assigning maps and script objects to objects, objects to maps, and reading,
// writing, picking and omitting by path, with the exact warnings.

#include "LogCapture.h"
#include "QSyncable.h"

#include <QJSEngine>
#include <QtTest>

#include <functional>

class Child : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value MEMBER m_value NOTIFY valueChanged)
    Q_PROPERTY(QString name MEMBER m_name)

public:
    int m_value = 1;
    QString m_name = QStringLiteral("c");

Q_SIGNALS:
    void valueChanged();
};

// The object the rows assign to and read from. Its three object properties cover a real child, a
// null pointer and a cycle back to the holder itself.
class Holder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value MEMBER m_value NOTIFY valueChanged)
    Q_PROPERTY(QObject *child MEMBER m_child)
    Q_PROPERTY(QObject *empty MEMBER m_empty)
    Q_PROPERTY(QObject *self MEMBER m_self)

public:
    // The child is a plain member, so it lives and dies with the holder and nothing may delete it
    // through the pointer.
    Holder()
    {
        m_child = &child;
        m_self = this;
    }
    Child child;
    int m_value = 2;
    QObject *m_child = nullptr;
    QObject *m_empty = nullptr;
    QObject *m_self = nullptr;

Q_SIGNALS:
    void valueChanged();
};

using Action_t = std::function<QVariant()>;
// Lets a test column hold the action, so that a row carries the code it runs.
Q_DECLARE_METATYPE(Action_t)

namespace
{
QVariantMap M(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    return QVariantMap(entries);
}

// A valid variant that holds a null pointer, unlike the invalid QVariant(): get() must return such
// a value, not the default.
const QVariant s_null = QVariant::fromValue(nullptr);
} // namespace

class TestQSyncable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void utilities_data();
    void utilities();
};

// The actions are only stored here and run in utilities(), each with objects of its own. The
// warnings column lists every message in order, so an empty list means that none may come.
void TestQSyncable::utilities_data()
{
    QTest::addColumn<Action_t>("action");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("warnings");

    // A plain setProperty() would add an unknown name as a dynamic property; the count of 0 shows
    // that it was not added.
    QTest::newRow("assign of an unknown property") << Action_t([] {
        Holder holder;
        QSyncable::assign(&holder, M({{"width", 10}}));
        return QVariant(holder.dynamicPropertyNames().size());
    }) << QVariant(0) << QStringList{"\"QSyncable::assign:assign a non-existed property: width\""};
    // The value starts at 2, so the first assignment signals nothing and the second one signals
    // once: "1 5".
    QTest::newRow("assign of an equal value writes nothing") << Action_t([] {
        Holder holder;
        int changes = 0;
        QObject::connect(&holder, &Holder::valueChanged, [&changes] { ++changes; });
        QSyncable::assign(&holder, M({{"value", 2}}));
        QSyncable::assign(&holder, M({{"value", 5}}));
        return QVariant(QStringLiteral("%1 %2").arg(changes).arg(holder.m_value));
    }) << QVariant("1 5") << QStringList{};
    // A wrong entry is warned of and passed over, and the rest is still assigned.
    QTest::newRow("assign of a number to an object property") << Action_t([] {
        Holder holder;
        QSyncable::assign(&holder, M({{"child", 5}, {"value", 7}}));
        return QVariant(holder.m_value);
    }) << QVariant(7) << QStringList{"\"QSyncable::assign:expect a QVariantMap property but it is not: child\""};
    // A hash is not taken for a map of nested values: it is refused and the child keeps its 1.
    QTest::newRow("assign of a hash to an object property") << Action_t([] {
        Holder holder;
        QSyncable::assign(&holder, M({{"child", QVariantHash{{"value", 3}}}}));
        return QVariant(holder.child.m_value);
    }) << QVariant(1) << QStringList{"\"QSyncable::assign:expect a QVariantMap property but it is not: child\""};
    // The entry for the null pointer is dropped without a warning.
    QTest::newRow("assign of a nested map") << Action_t([] {
        Holder holder;
        QSyncable::assign(&holder, M({{"child", M({{"value", 3}})}, {"empty", M({{"value", 3}})}}));
        return QVariant(holder.child.m_value);
    }) << QVariant(3) << QStringList{};
    QTest::newRow("assign of a script object") << Action_t([] {
        Holder holder;
        QJSEngine engine;
        const QJSValue source =
            engine.evaluate(QStringLiteral("({value: 4, nothing: 1, child: 3, self: {value: 6}, empty: {value: 1}})"));
        QSyncable::assign(&holder, source);
        // A script value that is no object and a null destination both change nothing and warn of
        // nothing: the two warnings expected come from the first call.
        QSyncable::assign(&holder, QJSValue(5));
        QSyncable::assign(nullptr, source);
        return QVariant(holder.m_value);
    }) << QVariant(4)
                                              << QStringList{"\"QSyncable::assign:assign a non-existed property: nothing\"",
                                                             "\"QSyncable::assign:expect a object property but it is not: child\""};
    // Entries already in the map stay. A null pointer becomes an empty map, while the pointer back
    // to the holder becomes an invalid variant instead of recursing without end.
    QTest::newRow("object to map, cycles end in null") << Action_t([] {
        Holder holder;
        QVariantMap map{{"kept", 1}};
        QSyncable::assign(map, &holder);
        return QVariant(map);
    }) << QVariant(M({{"kept", 1},
                      {"objectName", QString()},
                      {"value", 2},
                      {"child", M({{"objectName", QString()}, {"value", 1}, {"name", "c"}})},
                      {"empty", QVariantMap()},
                      {"self", QVariant()}}))
                                                    << QStringList{};
    QTest::newRow("object to map of a plain object") << Action_t([] {
        QObject object;
        QVariantMap map;
        QSyncable::assign(map, &object);
        QSyncable::assign(map, static_cast<const QObject *>(nullptr));
        return QVariant(map);
    }) << QVariant(M({{"objectName", QString()}})) << QStringList{};
    // In turn: a value found; a path through the number 5, which has no keys; a stored null,
    // returned as it is; a path that ends on a map; and an empty path, which gives the default.
    QTest::newRow("get through maps") << Action_t([] {
        return QVariant(QVariantList{QSyncable::get(M({{"a", M({{"b", 1}})}}), QStringLiteral("a.b"), "d"),
                                     QSyncable::get(M({{"a", 5}}), QStringLiteral("a.b"), "d"),
                                     QSyncable::get(M({{"a", M({{"b", s_null}})}}), QStringLiteral("a.b"), "d"),
                                     QSyncable::get(M({{"a", M({{"b", 1}})}}), QStringLiteral("a"), "d"),
                                     QSyncable::get(M({{"a", 1}}), QStringList{}, "d")});
    }) << QVariant(QVariantList{1, "d", s_null, M({{"b", 1}}), "d"}) << QStringList{};
    // The default is returned for an unknown property, for a step beyond a plain number and for a
    // null object.
    QTest::newRow("get through objects") << Action_t([] {
        Holder holder;
        return QVariant(QVariantList{QSyncable::get(&holder, QStringLiteral("child.value"), "d"),
                                     QSyncable::get(&holder, QStringLiteral("child.width"), "d"),
                                     QSyncable::get(&holder, QStringLiteral("value.x"), "d"),
                                     QSyncable::get(static_cast<QObject *>(nullptr), QStringLiteral("value"), "d")});
    }) << QVariant(QVariantList{1, "d", "d", "d"}) << QStringList{};
    // Missing levels are created, and the 5 in the way is replaced by a map while its neighbour k
    // stays. An empty path changes nothing.
    QTest::newRow("set creates and replaces nested maps") << Action_t([] {
        QVariantMap empty;
        QSyncable::set(empty, QStringLiteral("a.b.c"), 1);
        QVariantMap five{{"a", 5}, {"k", 0}};
        QSyncable::set(five, QStringLiteral("a.b.c"), 1);
        QVariantMap untouched{{"a", 1}};
        QSyncable::set(untouched, QStringList{}, 2);
        return QVariant(QVariantList{empty, five, untouched});
    }) << QVariant(QVariantList{M({{"a", M({{"b", M({{"c", 1}})}})}}), M({{"a", M({{"b", M({{"c", 1}})}})}, {"k", 0}}),
                                M({{"a", 1}})})
                                                          << QStringList{};
    // A null object and an unknown name leave no entry, and a whole object is picked as a map.
    // When the paths come as a map, only its keys count, not its values.
    QTest::newRow("pick mirrors the paths") << Action_t([] {
        Holder holder;
        return QVariant(QVariantList{
            QSyncable::pick(&holder, QStringList{"value", "child.name", "empty", "missing"}),
            QSyncable::pick(&holder, QStringList{"child"}),
            QSyncable::pick(M({{"x", 1}, {"y", M({{"z", 2}, {"w", 3}})}}), QStringList{"x", "y.z", "q"}),
            QSyncable::pick(M({{"x", 1}, {"y", 2}}), M({{"y", "anything"}})),
            QSyncable::pick(static_cast<QObject *>(nullptr), QStringList{"x"})});
    }) << QVariant(QVariantList{M({{"value", 2}, {"child", M({{"name", "c"}})}}),
                                M({{"child", M({{"objectName", QString()}, {"value", 1}, {"name", "c"}})}}),
                                M({{"x", 1}, {"y", M({{"z", 2}})}}), M({{"y", 2}}), QVariantMap()})
                                             << QStringList{};
    // Keys are compared whole and not as paths, so omitting c leaves "c.d" in place.
    QTest::newRow("omit drops top-level keys") << Action_t([] {
        return QVariant(QSyncable::omit(M({{"a", 1}, {"b", 2}, {"c.d", 3}}), M({{"a", "anything"}, {"c", 0}})));
    }) << QVariant(M({{"b", 2}, {"c.d", 3}})) << QStringList{};
}

void TestQSyncable::utilities()
{
    QFETCH(Action_t, action);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, warnings);
    // Made just before the action runs, so that it holds the action's messages and no earlier
    // ones.
    TestSupport::LogCapture capture;
    const QVariant result = action();
    QCOMPARE(result, expected);
    QCOMPARE(TestSupport::LogCapture::RawTexts(), warnings);
}

QTEST_GUILESS_MAIN(TestQSyncable)
#include "tst_qsyncable.moc"
