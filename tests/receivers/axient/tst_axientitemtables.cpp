/*
 * Checks the device, channel, antenna and slot tables, which map an item name such as CHAN_QUALITY
 * to a row holding its key, channelQuality, and flags about reading it. The first test looks items
 * up by key through GetAxientItem, the second checks the table sizes and finds each row again by
 * its own key, and the third walks the tables as a load does. The tables are only read, so the
 * tests do not depend on one another.
 */
#include "AxientItemTables.h"

#include <QtTest>

using namespace K7V::Axient;

namespace
{
// The items the loading asks for, in its order: readable rows, second-frequency rows left out
// where the level skips them.
QStringList Walk(const ItemTable_t &table, bool fSkipSecondFrequency)
{
    QStringList items;
    // The order is the table's own; nothing is sorted here, so the tests see the order a load
    // would follow.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        if (it->fReadable && !(fSkipSecondFrequency && it->fSecondFrequencyOnly))
            items.append(it.key());
    }
    return items;
}
} // namespace

class TestAxientItemTables : public QObject
{
    Q_OBJECT

private slots:
    void getAxientItemFindsTheItemOfAKey_data()
    {
        // An index into the array of tables in the test: 0 device, 1 channel, 2 antenna, 3 slot.
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("item");
        QTest::newRow("device model") << 0 << "deviceModel"
                                      << "MODEL";
        QTest::newRow("firmware") << 0 << "firmwareVersion"
                                  << "FW_VER";
        // The lookup must find a row even when a load would pass it over.
        QTest::newRow("device flash, not readable") << 0 << "flash"
                                                    << "FLASH";
        QTest::newRow("device id") << 0 << "deviceId"
                                   << "DEVICE_ID";
        QTest::newRow("channel name") << 1 << "channelName"
                                      << "CHAN_NAME";
        QTest::newRow("channel quality") << 1 << "channelQuality"
                                         << "CHAN_QUALITY";
        QTest::newRow("channel flash") << 1 << "flash"
                                       << "FLASH";
        QTest::newRow("second frequency") << 1 << "frequency2"
                                          << "FREQUENCY2";
        QTest::newRow("antenna") << 2 << "rssiLedBitmapF2"
                                 << "RSSI_LED_BITMAPF2";
        QTest::newRow("slot") << 3 << "slotTxDeviceId"
                              << "SLOT_TX_DEVICE_ID";
        // The device table has this key, but a lookup stays within the table it is given.
        QTest::newRow("deviceId on channels") << 1 << "deviceId" << QString();
        QTest::newRow("connected") << 0 << "connected" << QString();
        QTest::newRow("wrong case") << 1 << "AudioGain" << QString();
        // The lookup compares row keys, not the item names the table is ordered by.
        QTest::newRow("item name is no key") << 1 << "AUDIO_GAIN" << QString();
    }

    void getAxientItemFindsTheItemOfAKey()
    {
        QFETCH(int, table);
        QFETCH(QString, key);
        QFETCH(QString, item);
        // The order must match the numbers in the rows above.
        const ItemTable_t *tables[] = {&DeviceItems(), &ChannelItems(), &AntennaItems(), &SlotItems()};
        const QString found = GetAxientItem(*tables[table], key);
        QCOMPARE(found, item);
        // QCOMPARE treats a null and an empty QString as equal, so this line makes sure that a
        // miss returns null.
        QCOMPARE(found.isNull(), item.isNull());
    }

    void tablesHoldEveryRowOnce()
    {
        // The sizes are exact: adding or dropping a row means changing its count here.
        QCOMPARE(DeviceItems().size(), 8);
        QCOMPARE(ChannelItems().size(), 37);
        QCOMPARE(AntennaItems().size(), 4);
        QCOMPARE(SlotItems().size(), 16);
        // Keys are unique within a table, so the reverse lookup finds each row's own item.
        for (const ItemTable_t *table : {&DeviceItems(), &ChannelItems(), &AntennaItems(), &SlotItems()})
        {
            for (auto it = table->cbegin(); it != table->cend(); ++it)
                QCOMPARE(GetAxientItem(*table, it->sKey), it.key());
        }
    }

    void loadingWalksTheReadableItemsInNameOrder()
    {
        // Seven of the eight rows remain, as FLASH is not readable.
        const QStringList device = Walk(DeviceItems(), false);
        QCOMPARE(device, (QStringList{"DEVICE_ID", "ENCRYPTION_MODE", "FW_VER", "MODEL", "QUADVERSITY_MODE", "RF_BAND",
                                      "TRANSMISSION_MODE"}));

        const QStringList channel = Walk(ChannelItems(), true);
        // 37 rows less the five named below leave 32.
        QCOMPARE(channel.size(), 32);
        QCOMPARE(channel.first(), QStringLiteral("ANTENNA_STATUS"));
        QCOMPARE(channel.last(), QStringLiteral("UNREGISTERED_TX_STATUS"));
        for (const char *skipped :
             {"FLASH", "FREQUENCY2", "GROUP_CHANNEL2", "INTERFERENCE_STATUS2", "ANTENNA_STATUSF2"})
            QVERIFY2(!channel.contains(QLatin1String(skipped)), skipped);

        // Two of the four antenna rows are for the second frequency and drop out.
        QCOMPARE(Walk(AntennaItems(), true), (QStringList{"RSSI", "RSSI_LED_BITMAP"}));
        // "_" sorts after capital letters and digits.
        QCOMPARE(AntennaItems().keys(), (QStringList{"RSSI", "RSSIF2", "RSSI_LED_BITMAP", "RSSI_LED_BITMAPF2"}));
    }
};

QTEST_GUILESS_MAIN(TestAxientItemTables)
#include "tst_axientitemtables.moc"
