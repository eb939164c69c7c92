// The receiver store under a full rack of meters: 64 four-channel receivers, every channel sending
// one meter report 10 times a second, with a live object checked out for every unit and channel
// row as the channel strips hold them. Prints the store's own time per report and the share of one
// core that all reports take (budget: under 5 %), then the same load paced in real time through
// the whole device road (tree, device relay, controller, store), and the resident set size.

#include "FakeReceivers.h"
#include "ReceiverStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

namespace
{
constexpr int s_nReceivers = 64;
constexpr int s_nChannels = 4;
constexpr int s_nRateHz = 10;
constexpr int s_nRounds = 200;
constexpr double s_dBudgetPercent = 5.0;
constexpr int s_nPacedSeconds = 3;

const QString s_sFamily = QStringLiteral("axientReceiver");

struct Receiver_t
{
    QString sUuid;
    QSharedPointer<K7V::DeviceAttributes> pTree;
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray ResidentSetSize()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "unknown";
    for (const QByteArray &line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed();
    }
    return "unknown";
}

/// One meter reading of a channel as an AD4Q sample writes it: audio and quality leaves of the
/// channel and the RSSI leaves of its four antennas.
K7V::AttributeItem::ItemViewList_t MeterReading(const QString &sChannel, int nTick)
{
    using ChannelItem = K7V::ReceiverDevice::Attributes::Item::ChannelItem;
    using AntennaItem = K7V::ReceiverDevice::Attributes::Item::AntennaItem;
    const K7V::AttributeItem::NestedItems_t channel{{QStringLiteral("channels"), sChannel}};
    K7V::AttributeItem::ItemViewList_t items{
        {channel, ChannelItem::s_sAudioLevelRms, 60 + nTick % 30},
        {channel, ChannelItem::s_sAudioLevelPeak, 70 + nTick % 25},
        {channel, ChannelItem::s_sAudioLedBitmap, nTick % 64},
        {channel, ChannelItem::s_sChannelQuality, nTick % 6},
    };
    for (int antenna = 1; antenna <= 4; ++antenna)
    {
        K7V::AttributeItem::NestedItems_t path = channel;
        path.append({ChannelItem::s_sAntennas, QString::number(antenna)});
        items.append({path, AntennaItem::s_sRssi, -60 - (nTick + antenna) % 30});
        items.append({path, AntennaItem::s_sRssiLedBitmap, (nTick + antenna) % 32});
    }
    return items;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QPointer<TestSupport::FakeReceiverController> pController;
    K7V::ControllerFactory::SetCreator(s_sFamily, [&pController] {
        auto pFake = QSharedPointer<TestSupport::FakeReceiverController>::create(s_sFamily, nullptr);
        pController = pFake.data();
        return pFake.staticCast<K7V::DeviceController>();
    });
    K7V::ControllerFactory::SetCreator(QStringLiteral("em373xReceiver"), [] {
        return QSharedPointer<K7V::DeviceController>(
            new TestSupport::FakeReceiverController(QStringLiteral("em373xReceiver"), nullptr));
    });

    const QByteArray rssBefore = ResidentSetSize();
    K7V::ReceiverStore store(nullptr);
    std::vector<Receiver_t> receivers;
    for (int r = 0; r < s_nReceivers; ++r)
    {
        auto spec = TestSupport::AxientSpec(QStringLiteral("ad4q-%1").arg(r, 3, 10, QLatin1Char('0')), s_nChannels);
        spec.antennaIds = {"1", "2", "3", "4"};
        spec.slotIds = {"1", "2", "3", "4", "5", "6", "7", "8"};
        receivers.push_back({spec.sUuid, pController->AddReceiver(spec)});
        store.GetUnitLiveDataVault()->CheckOut(spec.sUuid);
        for (const QString &sChannel : spec.channels)
            store.GetChannelLiveDataVault()->CheckOut(store.GetChannelId(spec.sUuid, sChannel));
    }
    QCoreApplication::processEvents();

    // The reports exactly as the trees make them, taken once, then handed to the store as the
    // controller hands them on.
    std::vector<std::pair<QString, K7V::AttributeItem::ItemViewList_t>> reports;
    for (const auto &receiver : receivers)
    {
        for (int c = 1; c <= s_nChannels; ++c)
        {
            const auto report = receiver.pTree->SetValues(MeterReading(QString::number(c), c), false);
            reports.emplace_back(receiver.sUuid, report);
        }
    }

    // CPU time of this thread per round of every channel's report: the machine may be shared, and
    // time spent descheduled is not the store's. The median round is the figure; the best is shown.
    std::vector<double> roundNs;
    for (int round = 0; round < s_nRounds; ++round)
    {
        const double dStart = ThreadCpuSeconds();
        for (const auto &[sUuid, report] : reports)
            emit pController->AttributesUpdated(s_sFamily, sUuid, report);
        roundNs.push_back((ThreadCpuSeconds() - dStart) * 1e9);
    }
    std::sort(roundNs.begin(), roundNs.end());
    const double dPerReportUs = roundNs.at(roundNs.size() / 2) / double(reports.size()) / 1e3;
    const double dBestPerReportUs = roundNs.front() / double(reports.size()) / 1e3;
    const double dReportsPerSecond = double(s_nReceivers * s_nChannels * s_nRateHz);
    const double dPercent = dPerReportUs * dReportsPerSecond / 1e6 * 100.0;
    const bool bOk = dPercent < s_dBudgetPercent;
    std::printf("receivers x channels                         %d x %d, %d Hz: %.0f reports/s\n", s_nReceivers,
                s_nChannels, s_nRateHz, dReportsPerSecond);
    std::printf("store time per meter report (median, best)   %8.2f us  %8.2f us\n", dPerReportUs,
                dBestPerReportUs);
    std::printf("store share of one core for all reports      %8.2f %%  (budget %.1f %%)%s\n", dPercent,
                s_dBudgetPercent, bOk ? "" : "  OVER BUDGET");

    // The same load paced at 10 Hz through the whole road: each tick writes one reading into every
    // channel of every tree; the devices relay them through the event loop to the controller and
    // the store.
    int nTick = 0;
    QTimer ticker;
    ticker.setInterval(1000 / s_nRateHz);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        ++nTick;
        for (const auto &receiver : receivers)
        {
            for (int c = 1; c <= s_nChannels; ++c)
                receiver.pTree->SetValues(MeterReading(QString::number(c), nTick + c));
        }
    });
    const double dCpuStart = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ticker.start();
    QTimer::singleShot(s_nPacedSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    ticker.stop();
    const double dCpu = ProcessCpuSeconds() - dCpuStart;
    std::printf("whole road paced for %d s (%d ticks)           %8.2f %% of one core\n", s_nPacedSeconds, nTick,
                dCpu / (double(wall.elapsed()) / 1e3) * 100.0);
    std::printf("resident set size                            %s before the store, %s with %d receivers\n",
                rssBefore.constData(), ResidentSetSize().constData(), s_nReceivers);

    for (const auto &receiver : receivers)
    {
        store.GetUnitLiveDataVault()->CheckIn(receiver.sUuid);
        for (int c = 1; c <= s_nChannels; ++c)
            store.GetChannelLiveDataVault()->CheckIn(store.GetChannelId(receiver.sUuid, QString::number(c)));
    }
    K7V::ControllerFactory::Reset();
    return bOk ? 0 : 1;
}
