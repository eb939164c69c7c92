/*
 * Fixes what other code and saved trees rely on in AttributeItem: the numbers of its value types,
 * the names its types are registered under, and how its small view types behave. The views are
 * followed from their constructors through look-up in a list to an update from a plain list, and
 * ViewSender sends them to another thread by a queued signal. A log capture is installed before a
 * test function and removed after it, and the update tests compare what it collected.
 */
#include "AttributeItem.h"
#include "LogCapture.h"

#include <QtTest>

using K7V::AttributeItem;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using NestedItems_t = AttributeItem::NestedItems_t;
using TestSupport::LogCapture;

namespace
{
// Emits an item view list so it can travel through a queued connection to another thread.
class ViewSender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // One emission carries all three alias types that aliasesAreRegisteredUnderTheirNames looks
    // up.
    void Sent(const K7V::AttributeItem::ItemViewList_t &views, const K7V::AttributeItem::NestedItems_t &path,
              const K7V::AttributeItem::SubItemMap_t &subItemMap);
};
} // namespace

class AttributeItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row, not just each function, and cleanup also
    // runs after a failed check, so the capture does not stay installed.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    // The numbers are written out as literals, because a comparison with the enum's own values
    // would follow a renumbering and still pass.
    void valueTypeNumbersNeverChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("Variant") << "Variant" << 0;
        QTest::newRow("SignedInteger") << "SignedInteger" << 1;
        QTest::newRow("UnsignedInteger") << "UnsignedInteger" << 2;
        QTest::newRow("Real") << "Real" << 3;
        QTest::newRow("String") << "String" << 4;
        QTest::newRow("Boolean") << "Boolean" << 5;
        QTest::newRow("DateTime") << "DateTime" << 6;
    }
    void valueTypeNumbersNeverChange()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        const QMetaEnum metaEnum = QMetaEnum::fromType<AttributeItem::ValueType_e>();
        bool ok = false;
        // keyToValue returns -1 for an unknown name, and ok tells that apart from a real value.
        QCOMPARE(metaEnum.keyToValue(name.toLatin1().constData(), &ok), number);
        QVERIFY(ok);
        // A number read back from a saved tree maps to the same type.
        QCOMPARE(QString::fromLatin1(metaEnum.valueToKey(number)), name);
    }

    void valueTypeIsRegisteredUnderItsQualifiedName()
    {
        // The meta type carries the full scope in its name, while the enum's own name comes
        // without it.
        QCOMPARE(QByteArray(QMetaType::fromType<AttributeItem::ValueType_e>().name()),
                 QByteArray("K7V::AttributeItem::ValueType_e"));
        QCOMPARE(QByteArray(QMetaEnum::fromType<AttributeItem::ValueType_e>().name()), QByteArray("ValueType_e"));
        // Equals the number of rows in valueTypeNumbersNeverChange_data, so a value added to the
        // enum fails here until it gets a row and a number there.
        QCOMPARE(QMetaEnum::fromType<AttributeItem::ValueType_e>().keyCount(), 7);
    }

    void aliasesAreRegisteredUnderTheirNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("typeId");
        // This alias stands for QVariantMap itself, so its name has to lead to the id QVariantMap
        // already has, not to a type of its own.
        QTest::newRow("sub-item map") << QByteArray("AttributeItem::SubItemMap_t") << qMetaTypeId<QVariantMap>();
        QTest::newRow("nested items") << QByteArray("AttributeItem::NestedItems_t")
                                      << qMetaTypeId<AttributeItem::NestedItems_t>();
        QTest::newRow("item view list") << QByteArray("AttributeItem::ItemViewList_t")
                                        << qMetaTypeId<AttributeItem::ItemViewList_t>();
    }
    void aliasesAreRegisteredUnderTheirNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, typeId);
        AttributeItem::RegisterMetaTypes();
        AttributeItem::RegisterMetaTypes(); // a second call is harmless
        // fromName resolves a text at run time and gives an invalid type when nothing is
        // registered under it, hence the check before the ids are compared.
        const QMetaType type = QMetaType::fromName(name);
        QVERIFY2(type.isValid(), name.constData());
        QCOMPARE(type.id(), typeId);
    }

    void sharedTypesTravelThroughQueuedConnections()
    {
        AttributeItem::RegisterMetaTypes();
        QThread thread;
        QObject receiver;
        // A receiver that lives in another thread gets the queued call from that thread's event
        // loop, so the arguments have to be copied into the event first.
        receiver.moveToThread(&thread);
        ItemViewList_t received;
        NestedItems_t receivedPath;
        QVariantMap receivedMap;
        // Atomic because this thread polls it while the other one writes it. The plain variables
        // beside it need no lock, as they are read only after thread.wait() has returned.
        std::atomic<bool> done{false};
        ViewSender sender;
        connect(
            &sender, &ViewSender::Sent, &receiver,
            [&](const ItemViewList_t &views, const NestedItems_t &path, const QVariantMap &map) {
                received = views;
                receivedPath = path;
                receivedMap = map;
                done = true;
            },
            Qt::QueuedConnection);
        thread.start();
        const NestedItems_t path{{"channels", "1"}, {"slots", "2"}};
        const ItemViewList_t views{ItemView_t(path, "gain", QVariantMap{{"value", 3}})};
        Q_EMIT sender.Sent(views, path, QVariantMap{{"value", 3}});
        QTRY_VERIFY(done.load());
        // quit() ends the event loop and wait() blocks until the thread is finished. Both must
        // come before thread goes out of scope, since a QThread may not be destroyed while it
        // runs.
        thread.quit();
        thread.wait();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().nestedItems, path);
        QCOMPARE(received.first().sItem, QStringLiteral("gain"));
        // The item's value is itself a map of sub-items, so the number 3 sits one level down under
        // "value".
        QCOMPARE(received.first().value.toMap().value("value").toInt(), 3);
        QCOMPARE(receivedPath, path);
        QCOMPARE(receivedMap.value("value").toInt(), 3);
    }

    // Both view types have a short constructor without a path, which leaves nestedItems empty and
    // so means an item at the root, and a long one that takes the path first.
    void viewConstructorsFillTheirFields()
    {
        const ItemView_t rootView("name", 5);
        QVERIFY(rootView.nestedItems.isEmpty());
        QCOMPARE(rootView.sItem, QStringLiteral("name"));
        QCOMPARE(rootView.value, QVariant(5));

        const NestedItems_t path{{"supportedDevices", "AD4D"}};
        const ItemView_t nested(path, "model", "x");
        QCOMPARE(nested.nestedItems, path);

        const AttributeItem::SubItemView_t sub("gain", "valueMax", 12);
        QVERIFY(sub.nestedItems.isEmpty());
        QCOMPARE(sub.sItem, QStringLiteral("gain"));
        QCOMPARE(sub.sSubItem, QStringLiteral("valueMax"));
        QCOMPARE(sub.value, QVariant(12));
        const AttributeItem::SubItemView_t nestedSub(path, "gain", "valueMin", 1);
        QCOMPARE(nestedSub.nestedItems, path);
    }

    void containsAndGetValueMatchByNameOnly_data()
    {
        QTest::addColumn<ItemViewList_t>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QVariant>("value");

        // The two paths differ only in the channel, so the row that uses both shows whether the
        // path plays a part in the look-up.
        const NestedItems_t pathA{{"channels", "1"}};
        const NestedItems_t pathB{{"channels", "2"}};
        QTest::newRow("empty list") << ItemViewList_t{} << "gain" << false << QVariant("default");
        QTest::newRow("root entry") << ItemViewList_t{ItemView_t("gain", 4)} << "gain" << true << QVariant(4);
        QTest::newRow("other name") << ItemViewList_t{ItemView_t("gain", 4)} << "mute" << false << QVariant("default");
        // It plays none: "gain" of channel 1 answers because it stands first, and the 2 of channel
        // 2 cannot be reached by name.
        QTest::newRow("same name, two paths: the first wins")
            << ItemViewList_t{ItemView_t(pathA, "gain", 1), ItemView_t(pathB, "gain", 2)} << "gain" << true
            << QVariant(1);
        QTest::newRow("names are case-sensitive")
            << ItemViewList_t{ItemView_t("Gain", 4)} << "gain" << false << QVariant("default");
    }
    void containsAndGetValueMatchByNameOnly()
    {
        QFETCH(ItemViewList_t, list);
        QFETCH(QString, item);
        QFETCH(bool, contains);
        QFETCH(QVariant, value);
        QCOMPARE(ItemView_t::Contains(list, item), contains);
        // The fallback is a text that no row stores, so a missing item cannot be mistaken for a
        // found one.
        QCOMPARE(ItemView_t::GetValue(list, item, QVariant("default")), value);
    }

    // The rows vary only the first element, which must have no influence whatever its type, even
    // when it looks like a path.
    void updateFromListTakesNameAndValueOfThreeElements_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::newRow("first element a path-like list") << QVariant(QVariantList{"channels", "1"});
        QTest::newRow("first element null") << QVariant();
        QTest::newRow("first element a number") << QVariant(42);
    }
    void updateFromListTakesNameAndValueOfThreeElements()
    {
        QFETCH(QVariant, first);
        const NestedItems_t path{{"channels", "7"}};
        ItemView_t view(path, "old", 1);
        // The second element becomes the name, with the number 12 turned into the text "12", and
        // the third becomes the value. The path stays the one the view had before.
        QVERIFY(ItemView_t::UpdateFromList(view, QVariantList{first, 12, "on"}));
        QCOMPARE(view.sItem, QStringLiteral("12"));
        QCOMPARE(view.value, QVariant("on"));
        QCOMPARE(view.nestedItems, path);
        QVERIFY(LogCapture::RawTexts().isEmpty());
    }

    // The sizes lie on both sides of three, so a longer list is refused and not cut down to its
    // first three elements.
    void updateFromListRefusesOtherSizes_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::newRow("empty") << QVariantList{};
        QTest::newRow("two") << QVariantList{"a", "b"};
        QTest::newRow("four") << QVariantList{"a", "b", "c", "d"};
    }
    void updateFromListRefusesOtherSizes()
    {
        QFETCH(QVariantList, list);
        const NestedItems_t path{{"channels", "7"}};
        ItemView_t view(path, "old", 1);
        QVERIFY(!ItemView_t::UpdateFromList(view, list));
        // A refused list changes nothing: name, value and path are all as they were, so a caller
        // may go on using the view after false.
        QCOMPARE(view.sItem, QStringLiteral("old"));
        QCOMPARE(view.value, QVariant(1));
        QCOMPARE(view.nestedItems, path);
        // Exactly one warning per refused list; the quotation marks inside the text belong to the
        // message as it was logged.
        QCOMPARE(LogCapture::RawTexts(),
                 QStringList{"\"[WRN] Failed to update ItemView_t from list - invalid list size\""});
    }
};

// An application object without a GUI is enough, as the tests need just an event loop for the
// queued signal and the timed wait.
QTEST_GUILESS_MAIN(AttributeItemTest)
#include "tst_attributeitem.moc"
