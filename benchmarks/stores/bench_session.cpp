// Saving and loading a large session through the root store and its domain stores: 1000 channels,
// 50 scenes, 1000 frequencies and the 17 groups, entered through the same actions the user interface
// raises. Prints the file size and the median of several saves and loads, and the peak resident memory.
// Then loads of sessions of 1,000, 10,000 and 100,000 channels written as files: the time per channel
// stays within 1.5 times that at 1,000, and the memory the load takes within 10 times the file's size.
#include "AppActionCreator.h"
#include "AppStore.h"
#include "ChannelStore.h"
#include "QQmlSortFilterProxyModel.h"
#include "RoleSorter.h"
#include "QuietControllers.h"
#include "UtilsJson.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <malloc.h>

namespace
{
constexpr int s_nChannels = 1000;
constexpr int s_nScenes = 50;
constexpr int s_nFrequencies = 1000;
// An odd count, so the median is one measured round: of seven sorted values, index 3 is the
// fourth.
constexpr int s_nRounds = 7;

// Takes the list by value, so sorting leaves the caller's measurements in the order they were
// made. The list must not be empty, as the middle element is read without a check.
qint64 Median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's resident memory now and at its peak, in KB.
qint64 StatusKb(const QByteArray &key)
{
    // The whole file is read at once because files under /proc report a size of zero. After the
    // key, a line holds padding, a number and a unit; simplified() collapses the padding so that
    // the first word is the number. The key has to include its colon. The result is -1 if the file
    // cannot be opened or no line starts with the key.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
    {
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak the kernel reports to the memory in use now.
void ResetPeakRss()
{
    // The write is buffered and reaches the kernel when the file object closes at the end of this
    // function, so the peak is reset by the time the caller goes on. If the file cannot be opened,
    // the peak keeps counting from the start of the process.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Unlike StatusKb, this keeps the unit, because the text is only printed; a question mark stands
// for a value that could not be read.
QString PeakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    }
    return QStringLiteral("?");
}
} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared.
// Each benchmark builds its own store, so neither depends on what the other left behind.
class BenchSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveAndLoadALargeSession();
    void loadTimeGrowsWithTheChannels();

private:
    // Lives as long as the test object, so the data directory exists for both benchmarks and is
    // removed after the last one.
    QTemporaryDir m_dataHome;
};

void BenchSession::initTestCase()
{
    // Set before any store is built, so that data paths Qt resolves from this variable lie in the
    // temporary directory and not in the user's own.
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    AppStoreTestSupport::InstallQuietControllers();
}

void BenchSession::saveAndLoadALargeSession()
{
    AppStoreTestSupport::BoundAppStore bound;
    auto &creator = bound.creator;
    auto &store = bound.store;

    // Four channels share a receiver id: i = 5 gives RX1, receiver channel 2, transmitter 100005
    // and frequency 470.125.
    for (int i = 0; i < s_nChannels; ++i)
    {
        emit creator.AddChannelToInventory({{"name", QStringLiteral("Channel %1").arg(i + 1)},
                                            {"rxId", QStringLiteral("RX%1").arg(i / 4)},
                                            {"rxChannelNumber", QString::number(i % 4 + 1)},
                                            {"txId", QStringLiteral("%1").arg(100000 + i)},
                                            {"frequency", 470.0 + i * 0.025}},
                                           {});
    }
    for (int i = 0; i < s_nScenes; ++i)
        emit creator.AddSceneToInventory({{"name", QStringLiteral("Scene %1").arg(i + 1)}, {"color", "#336699"}});
    // The same 0.025 grid as the channels, from 470.0 up to 494.975.
    for (int i = 0; i < s_nFrequencies; ++i)
        emit creator.AddFreqToInventory({{"frequency", 470.0 + i * 0.025}});

    QTemporaryDir work;
    const QString path = work.filePath("large.tps");
    QList<qint64> saves;
    QList<qint64> loads;
    // Each round loads the file it has just saved, so from the second round on the save works on
    // restored state rather than on what the actions entered. Times are kept in microseconds.
    for (int round = 0; round < s_nRounds; ++round)
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(store.SaveSession(path));
        saves.append(timer.nsecsElapsed() / 1000);
        timer.restart();
        QVERIFY(store.LoadSession(path));
        loads.append(timer.nsecsElapsed() / 1000);
    }
    const qint64 size = QFileInfo(path).size();
    // Ids for which the root store has no store are left out; the breakdown below relies on this
    // and uses the pointers unchecked.
    QStringList stores;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        if (store.GetSessionStore(id))
            stores.append(id);
    }
    qInfo("session of %d channels, %d scenes, %d frequencies (stores: %s): %lld bytes; save median %lld us, "
          "load median %lld us over %d rounds; peak RSS %s",
          s_nChannels, s_nScenes, s_nFrequencies, qPrintable(stores.join(',')), size, Median(saves), Median(loads),
          s_nRounds, qPrintable(PeakRss()));

    // Where the time goes: each store's saved form and restore, and the JSON conversions.
    QStringList parts;
    QVariantMap content;
    for (const QString &id : stores)
    {
        K7V::Store *pStore = store.GetSessionStore(id);
        QElapsedTimer timer;
        timer.start();
        const QVariant form = pStore->Dehydrate();
        const qint64 dehydrateUs = timer.nsecsElapsed() / 1000;
        timer.restart();
        // A store gets back the form it has just given, so its content stays the same for whatever
        // is measured next.
        pStore->Rehydrate(form);
        const qint64 rehydrateUs = timer.nsecsElapsed() / 1000;
        content.insert(id, form);
        parts.append(QStringLiteral("%1 dehydrate %2 us, rehydrate %3 us").arg(id).arg(dehydrateUs).arg(rehydrateUs));
    }
    QElapsedTimer timer;
    timer.start();
    // Two routes to the same kind of text are timed: here straight from the variants, further down
    // through a QJsonObject and then its writer.
    const QByteArray json = K7V::Utils::CompactJsonBytes(content);
    const qint64 toJsonUs = timer.nsecsElapsed() / 1000;
    timer.restart();
    // This time covers both parsing and turning the result into variants; the later parse of json2
    // stops at the document, so the gap between the two is roughly the cost of the conversion.
    const QVariantMap parsed = QJsonDocument::fromJson(json).object().toVariantMap();
    const qint64 fromJsonUs = timer.nsecsElapsed() / 1000;
    timer.restart();
    const QJsonObject object = QJsonObject::fromVariantMap(content);
    const qint64 toObjectUs = timer.nsecsElapsed() / 1000;
    timer.restart();
    const QByteArray json2 = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const qint64 writeUs = timer.nsecsElapsed() / 1000;
    timer.restart();
    const QJsonDocument doc = QJsonDocument::fromJson(json2);
    const qint64 parseUs = timer.nsecsElapsed() / 1000;
    parts.append(QStringLiteral("(map to object %1 us, write %2 us, parse %3 us)").arg(toObjectUs).arg(writeUs).arg(parseUs));
    parts.append(QStringLiteral("to JSON (written from the variants) %1 us, from JSON %2 us (%3 keys)").arg(toJsonUs).arg(fromJsonUs).arg(parsed.size()));
    qInfo("%s", qPrintable(parts.join(QStringLiteral("; "))));

    // Medians are in microseconds, so 200000 is 200 ms. The limits come last because a failed
    // check leaves the function, and the figures should be printed by then.
    QVERIFY2(Median(loads) < 200000, "loading takes 200 ms or more");
    QVERIFY2(Median(saves) < 100000, "saving takes 100 ms or more");
}

// A session file of `nChannels` channels like those of the first benchmark, written directly from the
// saved form of one channel.
QByteArray SessionOfChannels(const QVariantMap &oneChannelSession, int nChannels)
{
    // The session passed in must hold at least one channel, since the first record serves as the
    // template. Everything outside the channel inventory is carried over unchanged.
    QJsonObject content = QJsonObject::fromVariantMap(oneChannelSession);
    QJsonObject channelStore = content.value("channelStore").toObject();
    const QJsonObject channels = channelStore.value("channelInventory").toObject();
    const QJsonObject record = channels.begin().value().toObject();
    QJsonObject many;
    // Frequencies repeat after 10000 channels: i = 9999 gives 719.975 and i = 10000 is back at
    // 470.0.
    for (int i = 0; i < nChannels; ++i)
    {
        // The index fills the first eight hex digits, so every channel has its own key: i = 255
        // gives {000000ff-0000-4000-8000-000000000000}.
        const QString uuid = QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QLatin1Char('0'));
        QJsonObject channel = record;
        // Only the leaf's "value" is replaced; its other members stay as the store saved them.
        // Qt's JSON objects are copied by value, so the changed leaf has to be inserted again.
        const auto set = [&channel](const QString &key, const QJsonValue &value) {
            QJsonObject leaf = channel.value(key).toObject();
            leaf.insert("value", value);
            channel.insert(key, leaf);
        };
        set("id", uuid);
        set("name", QStringLiteral("Channel %1").arg(i + 1));
        set("rxId", QStringLiteral("RX%1").arg(i / 4));
        set("txId", QString::number(100000 + i));
        set("slotIndex", i + 1);
        set("frequency", 470.0 + (i % 10000) * 0.025);
        many.insert(uuid, channel);
    }
    // These are copies too, so they go back from the inside out: channels into the store, then the
    // store into the session.
    channelStore.insert("channelInventory", many);
    content.insert("channelStore", channelStore);
    return QJsonDocument(content).toJson(QJsonDocument::Compact);
}

void BenchSession::loadTimeGrowsWithTheChannels()
{
    AppStoreTestSupport::BoundAppStore bound;
    auto &creator = bound.creator;
    auto &store = bound.store;
    // One channel entered through the normal action gives SessionOfChannels a record in the form
    // the store itself saves.
    emit creator.AddChannelToInventory({{"name", "One"}, {"rxId", "RX0"}, {"txId", "100000"}, {"frequency", 470.0}}, {});
    QVariantMap oneChannel;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        if (K7V::Store *pStore = store.GetSessionStore(id))
            oneChannel.insert(id, pStore->Dehydrate());
    }

    // The channel list as a window shows it: sorted by name, its re-sorts delayed. A store that
    // entered each restored channel on its own cost such a list a pass over all its rows per channel.
    qqsfpm::QQmlSortFilterProxyModel proxy;
    proxy.setDelayed(true);
    proxy.setSourceModel(store.GetChannelStore()->GetChannelInventoryModel());
    auto *pByName = new qqsfpm::RoleSorter(&proxy);
    pByName->setRoleName(QStringLiteral("name"));
    // A channel's name is a leaf, so the sorter has to compare the text under its "value" key.
    pByName->setSubKey(QStringLiteral("value"));
    proxy.appendSorter(pByName);
    // No QML engine creates this proxy, so the call that ends its setup is made by hand, once
    // source and sorter are in place.
    proxy.componentComplete();

    QTemporaryDir work;
    double dPerChannelAt1000 = 0.0;
    QStringList failures;
    // 1000 has to come first: its time per channel is the base the larger sizes are compared with.
    for (const int nChannels : {1000, 10000, 100000})
    {
        const QString path = work.filePath(QStringLiteral("channels-%1.tps").arg(nChannels));
        {
            // The inner scope closes the file, so all bytes are written before the size is read,
            // and the generated text is freed before memory is measured.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(SessionOfChannels(oneChannel, nChannels));
        }
        const qint64 size = QFileInfo(path).size();
        // Empties the session left by the previous size; the events this posts are handled now so
        // that they do not fall into the timed load.
        emit creator.NewSession();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The memory freed since (the file's making, the previous session) goes back to the
        // system, so that the load cannot reuse it unseen.
        malloc_trim(0);
        const qint64 before = StatusKb("VmRSS:");
        // Counts bytes the allocator has handed out, whereas the resident size also includes pages
        // it merely keeps.
        const qint64 heapBefore = qint64(mallinfo2().uordblks / 1024);
        ResetPeakRss();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(store.LoadSession(path));
        // Work the load leaves to the event loop, such as the list's delayed sort, counts as part
        // of its time.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qint64 elapsedUs = timer.nsecsElapsed() / 1000;
        // Shows that the load reached the list in full, so the time is not that of a partial
        // restore.
        QCOMPARE(proxy.rowCount(), nChannels);
        const qint64 peakKb = StatusKb("VmHWM:");
        const qint64 heldKb = qint64(mallinfo2().uordblks / 1024) - heapBefore;
        const double dPerChannel = double(elapsedUs) / nChannels;
        if (nChannels == 1000)
            dPerChannelAt1000 = dPerChannel;
        // The growth is in KB and the size in bytes: 5000 KB for a file of 1,000,000 bytes gives
        // 5.12.
        const double dMemoryPerByte = double(peakKb - before) * 1024.0 / double(size);
        qInfo("%d channels: %lld bytes; load %lld ms, %.1f us per channel (%.2f x that at 1000); memory taken %lld KB, "
              "%.1f x the file (%lld KB of it in use after it)",
              nChannels, size, elapsedUs / 1000, dPerChannel, dPerChannel / dPerChannelAt1000, peakKb - before,
              dMemoryPerByte, heldKb);
        // Every size is measured before any goal is judged.
        if (dPerChannel > 1.5 * dPerChannelAt1000)
            failures.append(QStringLiteral("%1 channels: %2 us per channel, over 1.5 times the %3 us at 1000")
                                .arg(nChannels)
                                .arg(dPerChannel)
                                .arg(dPerChannelAt1000));
        if (dMemoryPerByte > 10.0)
            failures.append(QStringLiteral("%1 channels: the load took %2 times the file's size in memory")
                                .arg(nChannels)
                                .arg(dMemoryPerByte));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

// Supplies main() with an application object, which the event handling above needs. The moc file
// is included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BenchSession)
#include "bench_session.moc"
