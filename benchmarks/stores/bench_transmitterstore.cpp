// The transmitter store's share of the transmitter road, over fake family controllers:
// - its cost per transmitter change report (one heartbeat's report: counter, time, battery, RSSI and
//   the whole "rssiList", crossing the queued hop from the controller into the row of a transmitter
//   whose list a view watches, the dearer case), printed with
//   the share it takes of the road's budget of 10 us per relayed heartbeat (100k heartbeats/s);
// - heartbeat logs of 1000 transmitters at one heartbeat per second each: the CPU time of one
//   second's 1000 lines read, written and flushed, as a share of one core (budget 1 %), and the
//   same second with the change reports that set the lines off.
// Each figure is the best of several runs (thread CPU time).

#include "FakeMivoControllers.h"
#include "MapListAttributeItem.h"
#include "QSListModel.h"
#include "TransmitterClock.h"
#include "TransmitterStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJSEngine>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

using namespace K7V;
using namespace StoreTest;
using TxItem = TransmitterDevice::Attributes::Item;

namespace
{
constexpr int s_nTransmitters = 1000;
constexpr int s_nRuns = 5;
constexpr int s_nReportsPerRun = 20000;
constexpr double s_fRoadBudgetNs = 1e9 / 100000.0;

qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// One heartbeat's change report as a transmitter device makes it (its time carries the zone offset): every changed
/// leaf with its whole sub-item map, and the RSSI list as one root-level item.
AttributeItem::ItemViewList_t HeartbeatReport(DeviceAttributes &tree, int counter)
{
    tree.SetValues(
        {{TxItem::sHeartbeatCounter, counter},
         {TxItem::sLastHeartbeat, Mivo::TransmitterClock::LocalDateTime(QDateTime::currentMSecsSinceEpoch())},
         {TxItem::sBatteryVoltage, 3600 + counter % 100},
         {TxItem::sMaxRssi, -40 - counter % 20},
         {TxItem::sInMivoRange, true}},
        false);
    AttributeItem::ItemViewList_t report;
    for (const QString &item :
         {TxItem::sHeartbeatCounter, TxItem::sLastHeartbeat, TxItem::sBatteryVoltage, TxItem::sMaxRssi})
        report.append({item, tree.GetSubItemMap(item)});
    report.append({TxItem::sRssiList, tree.GetMapList(TxItem::sRssiList)->Convert()});
    return report;
}

struct Bench_t
{
    FakeMivoFamilies fakes;
    TransmitterStore *pStore = nullptr;
    QList<QSharedPointer<DeviceAttributes>> trees;
    QStringList ids;
    /// One view per transmitter watching its "rssiList".
    std::vector<std::unique_ptr<QObject>> watchers;

    Bench_t()
    {
        fakes.Install();
        pStore = new TransmitterStore(nullptr);
        for (int i = 0; i < s_nTransmitters; ++i)
        {
            ids.append(QString::number(0x0100 + i));
            auto pTree = fakes.pTransmitters->Add(ids.last());
            for (const char *gateway : {"4660", "4661"})
            {
                const QString sGateway = QString::fromLatin1(gateway);
                pTree->GetMapList(TxItem::sRssiList)->AddNestedMap(sGateway);
                const AttributeItem::NestedItems_t entry{{TxItem::sRssiList, sGateway}};
                pTree->AddStatus(entry, TxItem::RssiMap::sRssi, AttributeItem::SignedInteger, -50);
                pTree->AddStatus(entry, TxItem::RssiMap::sTimestamp, AttributeItem::DateTime,
                                 QDateTime::currentDateTime());
            }
            trees.append(pTree);
        }
        Drain();
        for (const QString &sId : std::as_const(ids))
        {
            watchers.push_back(std::make_unique<QObject>());
            pStore->watchRssiList(sId, watchers.back().get());
        }
    }
    ~Bench_t()
    {
        delete pStore;
        ControllerFactory::Reset();
    }

    /// Thread CPU time of `count` reports (transmitters in turn) from emission to the written row.
    qint64 RunReports(int count, int firstCounter)
    {
        QList<AttributeItem::ItemViewList_t> reports;
        reports.reserve(count);
        for (int i = 0; i < count; ++i)
            reports.append(HeartbeatReport(*trees.at(i % s_nTransmitters), firstCounter + i / s_nTransmitters));
        const qint64 start = ThreadCpuNs();
        for (int i = 0; i < count; ++i)
        {
            emit fakes.pTransmitters->AttributesUpdated(s_szTransmitterFamily, ids.at(i % s_nTransmitters),
                                                        reports.at(i));
            // Drained in bursts, as the event loop takes a burst of relays.
            if (i % 100 == 99)
                Drain();
        }
        Drain();
        return ThreadCpuNs() - start;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool bOk = true;
    Bench_t bench;
    QSListModel *pRows = bench.pStore->GetTxConnectedModel();
    if (pRows->count() != s_nTransmitters)
    {
        std::printf("unexpected: %d rows\n", pRows->count());
        return 1;
    }

    int counter = 1;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < s_nRuns; ++run)
    {
        best = std::min(best, bench.RunReports(s_nReportsPerRun, counter));
        counter += s_nReportsPerRun / s_nTransmitters + 1;
    }
    const double nsPerReport = double(best) / s_nReportsPerRun;
    std::printf("%-66s %8.0f ns  (%.0f reports/s; %.1f %% of the road's 10 us per heartbeat)\n",
                "TransmitterStore, one transmitter change report into its row", nsPerReport, 1e9 / nsPerReport,
                100.0 * nsPerReport / s_fRoadBudgetNs);
    const bool bRoadOk = nsPerReport < s_fRoadBudgetNs;
    if (!bRoadOk)
        std::printf("  OVER BUDGET: the store alone takes more than 10 us per heartbeat\n");
    bOk &= bRoadOk;

    QTemporaryDir dir;
    QJSEngine engine;
    for (const QString &sId : std::as_const(bench.ids))
    {
        emit bench.pStore->dispatched(
            QStringLiteral("StartTransmitterHeartbeatLogRequest"),
            engine.toScriptValue(QVariantMap{
                {"szDeviceId", sId},
                {"szfileUrlString", QUrl::fromLocalFile(dir.filePath(sId + QStringLiteral(".csv"))).toString()}}));
    }
    // The lines alone: one second's heartbeats of the 1000 logged transmitters, each line read from
    // the transmitter's tree, written and flushed.
    qint64 bestLines = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 2 * s_nRuns; ++run)
    {
        for (int i = 0; i < s_nTransmitters; ++i)
            HeartbeatReport(*bench.trees.at(i), counter);
        ++counter;
        const qint64 start = ThreadCpuNs();
        for (const QString &sId : std::as_const(bench.ids))
            QMetaObject::invokeMethod(bench.pStore, "OnMivoTransmitterHeartBeat", Qt::DirectConnection,
                                      Q_ARG(QString, sId));
        bestLines = std::min(bestLines, ThreadCpuNs() - start);
    }
    // The whole road with logging: the reports into their rows and the lines they set off.
    const qint64 bestRoad = bench.RunReports(s_nTransmitters, counter++);
    const double share = 100.0 * double(bestLines) / 1e9;
    std::printf("%-66s %8.3f %% of one core  (budget 1 %%; %.0f ns per line)\n",
                "Heartbeat logs, 1000 transmitters at 1 Hz (lines written and flushed)", share,
                double(bestLines) / s_nTransmitters);
    std::printf("%-66s %8.3f %% of one core  (%.0f ns per heartbeat, report and line)\n",
                "  with the change reports that set them off", 100.0 * double(bestRoad) / 1e9,
                double(bestRoad) / s_nTransmitters);
    QFile sample(dir.filePath(bench.ids.first() + QStringLiteral(".csv")));
    sample.open(QIODevice::ReadOnly);
    const qsizetype nLines = sample.readAll().count('\n');
    if (nLines != 2 + 2 * s_nRuns)
    {
        std::printf("  unexpected: %lld lines in a log\n", static_cast<long long>(nLines));
        bOk = false;
    }
    if (share >= 1.0)
    {
        std::printf("  OVER BUDGET\n");
        bOk = false;
    }
    return bOk ? 0 : 1;
}
