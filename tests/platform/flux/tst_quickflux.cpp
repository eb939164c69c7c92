/*
 * Checks the path of an action from a C++ signal to the stores. Emitting a signal of the action
 * creator makes one message object, which goes through the dispatcher of the QML engine, then
 * through the QML middlewares if a list is hooked in, and at last to the bound store tree,
 * children before parents. The stores write what they receive to a shared log, and the tests
 * compare its order and contents. A creator must be registered with an engine and a root store
 * bound before anything arrives; init does the first for every test, while each test binds its own
 * stores.
 */
#include "QFActionCreator.h"
#include "QFAppDispatcher.h"
#include "QFStore.h"
#include "QuickFluxQmlTypes.h"

#include <QJSValueIterator>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
/// Three actions of the application's vocabulary, with its parameter names.
class TestActions : public QFActionCreator
{
    Q_OBJECT

public:
    using QFActionCreator::QFActionCreator;

signals:
    // The parameter names become the keys of the message object, in the order declared here.
    // Renaming or reordering a parameter therefore changes what stores and middlewares receive,
    // and the expected key lists must follow.
    void SaveAsSession(QString fileUrlString);
    void SetStoreConfigRequest(QString szStoreId, QVariantMap nestedItems, QString szItem, QVariant value);
    void ToggleTransmitterSelection(QString szDeviceId, bool fNewValue);
};

// One log entry per store and action, so an action that reaches three stores leaves three entries,
// all holding the same JS object.
struct Delivery_t
{
    QString store;
    QString type;
    QJSValue message;
};

/// A store that writes every action it receives to a shared log, and may act on it first.
class LoggingStore : public QFStore
{
public:
    // The log belongs to the caller and must outlive the store. The name is read from objectName
    // at each delivery.
    LoggingStore(const QString &name, QList<Delivery_t> *log, QObject *parent = nullptr) : QFStore(parent)
    {
        setObjectName(name);
        connect(this, &QFStore::dispatched, this, [this, log](const QString &type, const QJSValue &message) {
            // The entry is written before the callback runs, so actions raised by the callback can
            // only show up after the one that caused them.
            log->append({objectName(), type, message});
            if (onAction)
                onAction(type, message);
        });
    }
    std::function<void(const QString &, const QJSValue &)> onAction;
};

// Lists the object's own properties in iteration order, without those of its prototype, so a
// comparison also covers the order of the keys.
QStringList Keys(const QJSValue &object)
{
    QStringList keys;
    QJSValueIterator it(object);
    while (it.hasNext())
    {
        it.next();
        keys.append(it.name());
    }
    return keys;
}

// Reduces the log to entries such as "c1:SaveAsSession", so one list comparison checks which
// stores were reached and in what order.
QStringList Trace(const QList<Delivery_t> &log)
{
    QStringList lines;
    for (const auto &delivery : log)
        lines.append(delivery.store + QLatin1Char(':') + delivery.type);
    return lines;
}
} // namespace

class TestQuickFlux : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void relaysOneActionPerEmissionWithTheDeclaredKeys_data();
    void relaysOneActionPerEmissionWithTheDeclaredKeys();
    void childStoresReceiveBeforeTheirParent();
    void actionsRaisedDuringADispatchFollowInOrder();
    void storesReceiveNothingBeforeBind();
    void registeringSignalsTwiceStillDispatchesOnce();

    void typesAreRegisteredBeforeAnyEngineAndOnlyOnce();
    void middlewaresPassChangeDropHoldAndRepeatActions();
    void middlewaresAreEnteredAtOnceWhileStoreEmissionsQueue();
    void destroyedMiddlewareListUnhooks();

private:
    QObject *CreateMiddlewares();
    /// The message object the first middleware last saw, as the JS object itself.
    QJSValue LastMessage(QObject *list) const { return m_engine->toScriptValue(list).property("lastMessage"); }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<TestActions> m_actions;
    QList<Delivery_t> m_log;
};

void TestQuickFlux::init()
{
    m_log.clear();
    m_engine = std::make_unique<QQmlEngine>();
    m_actions = std::make_unique<TestActions>();
    // The dispatcher belongs to the engine, so a new engine gives each test a dispatcher with no
    // stores or middlewares left from the previous one.
    m_actions->registerSignals(m_engine.get());
}

void TestQuickFlux::cleanup()
{
    m_engine.reset();
    m_actions.reset();
}

void TestQuickFlux::relaysOneActionPerEmissionWithTheDeclaredKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("keys");
    // A JavaScript expression over the message "m". It is evaluated in the engine, so it sees the
    // types a QML handler would see, such as a real number for 1.5 and not a wrapped variant.
    QTest::addColumn<QString>("check");

    QTest::newRow("one text") << "SaveAsSession" << QStringList{"fileUrlString"}
                              << "m.fileUrlString === 'file:///tmp/a.tps'";
    QTest::newRow("map, text and number")
        << "SetStoreConfigRequest" << QStringList{"szStoreId", "nestedItems", "szItem", "value"}
        << "m.szStoreId === 'appStore' && typeof m.nestedItems === 'object' && m.nestedItems.channels === '7'"
           " && m.szItem === 'scaleFactor' && typeof m.value === 'number' && m.value === 1.5";
    QTest::newRow("text and boolean") << "ToggleTransmitterSelection" << QStringList{"szDeviceId", "fNewValue"}
                                      << "m.szDeviceId === 'tx-1' && m.fNewValue === true";
}

void TestQuickFlux::relaysOneActionPerEmissionWithTheDeclaredKeys()
{
    QFETCH(QString, type);
    QFETCH(QStringList, keys);
    QFETCH(QString, check);

    QCOMPARE(m_actions->dispatcher(), QFAppDispatcher::instance(m_engine.get()));
    QList<std::pair<QString, QJSValue>> received;
    // Listens to the dispatcher directly, without a store. The list is a local captured by
    // reference, which works because the action is delivered before the emit returns.
    connect(m_actions->dispatcher(), &QFAppDispatcher::dispatched, this,
            [&received](const QString &t, const QJSValue &m) {
                received.append({t, m});
            });

    // The arguments are fixed here and must agree with the check column. A new row needs its own
    // branch, or it falls through to the last one and emits the wrong action.
    if (type == "SaveAsSession")
        emit m_actions->SaveAsSession("file:///tmp/a.tps");
    else if (type == "SetStoreConfigRequest")
        emit m_actions->SetStoreConfigRequest("appStore", QVariantMap{{"channels", "7"}}, "scaleFactor", 1.5);
    else
        emit m_actions->ToggleTransmitterSelection("tx-1", true);

    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].first, type);
    QVERIFY(received[0].second.isObject());
    QCOMPARE(Keys(received[0].second), keys);
    // The outer parentheses turn the text into a function expression, so that evaluate returns the
    // function itself to be called with the message.
    QJSValue test = m_engine->evaluate("(function(m) { return " + check + "; })");
    QVERIFY(test.call({received[0].second}).toBool());
}

void TestQuickFlux::childStoresReceiveBeforeTheirParent()
{
    // The tree is root with c1 and c2, and c1 with c1a. Each store follows its own children, and
    // siblings keep their order of creation: c1a, c1, c2, root. The stores made with new are owned
    // by their parent and go with the root.
    LoggingStore root("root", &m_log);
    auto *c1 = new LoggingStore("c1", &m_log, &root);
    new QObject(&root); // not a store: skipped
    auto *c2 = new LoggingStore("c2", &m_log, &root);
    new LoggingStore("c1a", &m_log, c1);
    Q_UNUSED(c2);
    // Only the root is bound; the children get their actions through it.
    root.bind(m_actions.get());

    emit m_actions->SaveAsSession("x");
    QCOMPARE(Trace(m_log),
             (QStringList{"c1a:SaveAsSession", "c1:SaveAsSession", "c2:SaveAsSession", "root:SaveAsSession"}));
    // Every store sees the one message object the creator made.
    QVERIFY(m_log[0].message.strictlyEquals(m_log[3].message));
}

void TestQuickFlux::actionsRaisedDuringADispatchFollowInOrder()
{
    LoggingStore root("root", &m_log);
    auto *c1 = new LoggingStore("c1", &m_log, &root);
    new LoggingStore("c2", &m_log, &root);
    root.bind(m_actions.get());
    c1->onAction = [this](const QString &type, const QJSValue &) {
        // Without this guard c1 would raise another toggle for each toggle it receives, and the
        // dispatch would never end.
        if (type != "SaveAsSession")
            return;
        emit m_actions->ToggleTransmitterSelection("a", true);
        emit m_actions->SetStoreConfigRequest("b", {}, "c", 1);
        emit m_actions->ToggleTransmitterSelection("d", false);
    };

    // One action raises three more, and each reaches three stores, which makes twelve entries in
    // blocks of three. A raised action waits until the current one has reached the root, so c2 and
    // root still see SaveAsSession before the first toggle.
    emit m_actions->SaveAsSession("x");
    QCOMPARE(
        Trace(m_log),
        (QStringList{"c1:SaveAsSession", "c2:SaveAsSession", "root:SaveAsSession", "c1:ToggleTransmitterSelection",
                     "c2:ToggleTransmitterSelection", "root:ToggleTransmitterSelection", "c1:SetStoreConfigRequest",
                     "c2:SetStoreConfigRequest", "root:SetStoreConfigRequest", "c1:ToggleTransmitterSelection",
                     "c2:ToggleTransmitterSelection", "root:ToggleTransmitterSelection"}));
    // Index 3 is where the first raised action begins and index 9 the third, so "a" before "d"
    // shows that the queue keeps the order of the emits.
    QCOMPARE(m_log[3].message.property("szDeviceId").toString(), "a");
    QCOMPARE(m_log[9].message.property("szDeviceId").toString(), "d");
}

void TestQuickFlux::storesReceiveNothingBeforeBind()
{
    // A creator without a dispatcher yet: the store follows it once it gets one.
    TestActions late;
    LoggingStore store("store", &m_log);
    // This creator has a dispatcher, but the store is not bound to anything yet.
    emit m_actions->SaveAsSession("before bind");
    store.bind(&late);
    emit late.SaveAsSession("no dispatcher yet");
    QVERIFY(m_log.isEmpty());

    // Registers with the same engine as the fixture's creator, so both now share one dispatcher.
    late.registerSignals(m_engine.get());
    emit late.SaveAsSession("after");
    QCOMPARE(Trace(m_log), QStringList{"store:SaveAsSession"});

    // Binding to the dispatcher itself works too, and replaces the binding to the creator.
    store.bind(QFAppDispatcher::instance(m_engine.get()));
    // One more entry, from 1 to 2. Had the earlier binding stayed in place as well, the store
    // would have received this action twice and the count would be 3.
    emit late.SaveAsSession("again");
    QCOMPARE(m_log.size(), 2);

    // Binding to null detaches the store, and the count stays at 2.
    store.bind(nullptr);
    emit late.SaveAsSession("unbound");
    QCOMPARE(m_log.size(), 2);
}

void TestQuickFlux::registeringSignalsTwiceStillDispatchesOnce()
{
    LoggingStore store("store", &m_log);
    store.bind(m_actions.get());
    // The second registration, as init has already made the first. If the signals were connected
    // again, one emit would leave two entries.
    m_actions->registerSignals(m_engine.get());
    emit m_actions->ToggleTransmitterSelection("tx", false);
    QCOMPARE(m_log.size(), 1);
    // Checks the type, not the value: the property must still be a boolean although the one sent
    // is false.
    QCOMPARE(m_log[0].message.property("fNewValue").isBool(), true);
}

void TestQuickFlux::typesAreRegisteredBeforeAnyEngineAndOnlyOnce()
{
    // The start-up routine ran when the application object was made.
    const int middlewareId = qmlTypeId("QuickFlux", 1, 1, "Middleware");
    const int listId = qmlTypeId("QuickFlux", 1, 1, "MiddlewareList");
    QVERIFY(middlewareId >= 0);
    QVERIFY(listId >= 0);
    // Registering again must not create new types, so both ids have to stay the same.
    registerQuickFluxQmlTypes();
    registerQuickFluxQmlTypes();
    QCOMPARE(qmlTypeId("QuickFlux", 1, 1, "Middleware"), middlewareId);
    QCOMPARE(qmlTypeId("QuickFlux", 1, 1, "MiddlewareList"), listId);
}

QObject *TestQuickFlux::CreateMiddlewares()
{
    // Has to be set before the component is created, because the QML binds applyTarget to this
    // name. The creator stays owned by the fixture.
    m_engine->rootContext()->setContextProperty("AppActions", m_actions.get());
    QQmlComponent component(m_engine.get());
    // Three middlewares in a row. The first records each message, keeps toggles back until release
    // is called and swallows a save of "drop" by returning without calling next. The second
    // changes szItem in place and answers a save of "twice" with two calls of next. The third
    // defines no dispatch and so shows that the default passes actions on. It writes no trace, so
    // only holder and changer lines appear there.
    component.setData(R"(
import QtQml
import QuickFlux 1.1

MiddlewareList {
    id: list
    property var trace: []
    property var held: []
    property var lastMessage: null
    applyTarget: AppActions

    function release() {
        for (var i = 0; i < held.length; ++i)
            holder.next(held[i].type, held[i].message)
        held = []
    }

    Middleware {
        id: holder
        function dispatch(type, message) {
            list.trace.push("holder:" + type)
            list.lastMessage = message
            if (type === "ToggleTransmitterSelection") {
                list.held.push({ "type": type, "message": message })
                return
            }
            if (type === "SaveAsSession" && message.fileUrlString === "drop")
                return
            next(type, message)
        }
    }
    Middleware {
        function dispatch(type, message) {
            list.trace.push("changer:" + type)
            if (type === "SetStoreConfigRequest")
                message.szItem = "changed by middleware"
            if (type === "SaveAsSession" && message.fileUrlString === "twice") {
                next(type, message)
                next("SaveSession", { "note": "second" })
                return
            }
            next(type, message)
        }
    }
    Middleware {
        objectName: "passesOnByDefault"
    }
}
)",
                      QUrl("qrc:/tst_middlewares.qml"));
    // The caller owns the returned object and must delete it before cleanup destroys the engine.
    // On a QML error the result is null and the errors are printed, so callers check it first.
    QObject *list = component.create();
    if (!list)
        qWarning() << component.errors();
    return list;
}

void TestQuickFlux::middlewaresPassChangeDropHoldAndRepeatActions()
{
    std::unique_ptr<QObject> list(CreateMiddlewares());
    QVERIFY(list);
    LoggingStore store("store", &m_log);
    store.bind(m_actions.get());

    // Passed on unchanged, through all three.
    emit m_actions->SaveAsSession("file:///a.tps");
    QCOMPARE(Trace(m_log), QStringList{"store:SaveAsSession"});
    QCOMPARE(m_log[0].message.property("fileUrlString").toString(), "file:///a.tps");
    // Strict equality means the same JS object, so the message was handed on and not copied on its
    // way through the middlewares.
    QVERIFY(m_log[0].message.strictlyEquals(LastMessage(list.get())));

    // Changed on the way: the store sees the same object, changed.
    emit m_actions->SetStoreConfigRequest("appStore", {}, "scaleFactor", 2);
    QCOMPARE(m_log.size(), 2);
    QCOMPARE(m_log[1].message.property("szItem").toString(), "changed by middleware");
    QVERIFY(m_log[1].message.strictlyEquals(LastMessage(list.get())));

    // Dropped by the first middleware: neither the others nor the store see it.
    emit m_actions->SaveAsSession("drop");
    QCOMPARE(m_log.size(), 2);
    // The changer would have added a line after this one; holder being last shows that the chain
    // stopped there.
    QCOMPARE(list->property("trace").toStringList().last(), "holder:SaveAsSession");

    // Held, then released later from QML.
    emit m_actions->ToggleTransmitterSelection("tx-9", true);
    QCOMPARE(m_log.size(), 2);
    // Release calls next on the holder, so the action continues with the middleware after it and
    // does not enter the holder again. The full trace below has just one holder line for the
    // toggle.
    QVERIFY(QMetaObject::invokeMethod(list.get(), "release"));
    QCOMPARE(m_log.size(), 3);
    QCOMPARE(m_log[2].type, "ToggleTransmitterSelection");
    QCOMPARE(m_log[2].message.property("szDeviceId").toString(), "tx-9");
    QVERIFY(m_log[2].message.property("fNewValue").toBool());

    // next twice, the second time with another type and message.
    emit m_actions->SaveAsSession("twice");
    // Skips the three earlier deliveries. Both calls of next reach the store in order, the second
    // under a type that the creator has no signal for.
    QCOMPARE(Trace(m_log).mid(3), (QStringList{"store:SaveAsSession", "store:SaveSession"}));
    QCOMPARE(m_log[4].message.property("note").toString(), "second");

    // Five emits give 2 + 2 + 1 + 2 + 2 = 9 lines, the dropped save leaving just one. SaveSession
    // is missing because next moves forward from the changer and never goes back to the holder.
    QCOMPARE(list->property("trace").toStringList(),
             (QStringList{"holder:SaveAsSession", "changer:SaveAsSession", "holder:SetStoreConfigRequest",
                          "changer:SetStoreConfigRequest", "holder:SaveAsSession", "holder:ToggleTransmitterSelection",
                          "changer:ToggleTransmitterSelection", "holder:SaveAsSession", "changer:SaveAsSession"}));
}

void TestQuickFlux::middlewaresAreEnteredAtOnceWhileStoreEmissionsQueue()
{
    std::unique_ptr<QObject> list(CreateMiddlewares());
    QVERIFY(list);
    LoggingStore root("root", &m_log);
    auto *child = new LoggingStore("child", &m_log, &root);
    root.bind(m_actions.get());
    QStringList traceAtRaise;
    child->onAction = [&](const QString &type, const QJSValue &) {
        if (type != "SaveAsSession")
            return;
        emit m_actions->SetStoreConfigRequest("s", {}, "i", 0);
        // Taken right after the nested emit returns, while the first action is still at the child.
        // The first two entries belong to that first action, so the check below starts at index 2.
        traceAtRaise = list->property("trace").toStringList();
    };

    emit m_actions->SaveAsSession("file:///b.tps");
    // The nested action went through the middlewares while the first was still on its way...
    QCOMPARE(traceAtRaise.mid(2), (QStringList{"holder:SetStoreConfigRequest", "changer:SetStoreConfigRequest"}));
    // ...and reached the stores only after the first had reached the root.
    QCOMPARE(Trace(m_log), (QStringList{"child:SaveAsSession", "root:SaveAsSession", "child:SetStoreConfigRequest",
                                        "root:SetStoreConfigRequest"}));
}

void TestQuickFlux::destroyedMiddlewareListUnhooks()
{
    QObject *list = CreateMiddlewares();
    QVERIFY(list);
    LoggingStore store("store", &m_log);
    store.bind(m_actions.get());
    // With the list in place this save is swallowed. Sending the very same action after the delete
    // shows that the middlewares are really out of the path.
    emit m_actions->SaveAsSession("drop");
    QVERIFY(m_log.isEmpty());

    delete list;
    // The dispatcher must forget the deleted list, or the next emit would call into a destroyed
    // object.
    QCOMPARE(m_actions->dispatcher()->hook(), nullptr);
    emit m_actions->SaveAsSession("drop");
    QCOMPARE(Trace(m_log), QStringList{"store:SaveAsSession"});
}

// The core application made here is what triggers the type registration at start-up, before any
// test creates an engine.
QTEST_GUILESS_MAIN(TestQuickFlux)
#include "tst_quickflux.moc"
