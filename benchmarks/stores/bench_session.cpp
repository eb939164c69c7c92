// Saving and loading a large session through the root store and its domain stores: 1000 channels,
// 50 scenes, 1000 frequencies and the 17 groups, entered through the same actions the user interface
// raises. Prints the file size and the median of several saves and loads, and the peak resident memory.
#include "AppActionCreator.h"
#include "AppStore.h"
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

namespace
{
constexpr int s_nChannels = 1000;
constexpr int s_nScenes = 50;
constexpr int s_nFrequencies = 1000;
constexpr int s_nRounds = 7;

qint64 Median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

class BenchSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveAndLoadALargeSession();

private:
    QTemporaryDir m_dataHome;
};

void BenchSession::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    AppStoreTestSupport::InstallQuietControllers();
}

void BenchSession::saveAndLoadALargeSession()
{
    QQmlEngine engine;
    K7V::AppActionCreator creator;
    creator.registerSignals(&engine);
    K7V::AppStore store;
    store.bind(&creator);
    store.InitializeApplication();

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
    for (int i = 0; i < s_nFrequencies; ++i)
        emit creator.AddFreqToInventory({{"frequency", 470.0 + i * 0.025}});

    QTemporaryDir work;
    const QString path = work.filePath("large.tps");
    QList<qint64> saves;
    QList<qint64> loads;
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
        pStore->Rehydrate(form);
        const qint64 rehydrateUs = timer.nsecsElapsed() / 1000;
        content.insert(id, form);
        parts.append(QStringLiteral("%1 dehydrate %2 us, rehydrate %3 us").arg(id).arg(dehydrateUs).arg(rehydrateUs));
    }
    QElapsedTimer timer;
    timer.start();
    const QByteArray json = K7V::Utils::CompactJsonBytes(content);
    const qint64 toJsonUs = timer.nsecsElapsed() / 1000;
    timer.restart();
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

    QVERIFY2(Median(loads) < 200000, "loading takes 200 ms or more");
    QVERIFY2(Median(saves) < 100000, "saving takes 100 ms or more");
}

QTEST_MAIN(BenchSession)
#include "bench_session.moc"
