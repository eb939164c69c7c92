// One transmitter heard by G gateways: every heartbeat reaches its device G times, once through
// each gateway, with that gateway's RSSI and RF channel. The device books each relay's RSSI and
// applies the heartbeat once. Prints the time per relay at G = 1, 4, 16 and 32 (thread CPU time,
// best of several repetitions), for all relays and for the relays of a heartbeat already applied.
// Target: a relay at 32 gateways costs at most 1.5 times a relay at 1 gateway, in both columns.

#include "../../tests/mivo/TransmitterDeviceTestSupport.h"
#include "DevicePayload.h"
#include "DummyConnector.h"
#include "MivoTransmitterDevice.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using K7V::Mivo::TransmitterDevice;

namespace
{
constexpr int s_nHeartbeats = 500;
constexpr int s_nRelaysPerRepetition = 64000;
constexpr int s_nRepetitions = 5;
constexpr double s_dTargetRatio = 1.5;

qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The relay of heartbeat `counter` by gateway `gateway`: the RSSI moves a little from one heartbeat
// to the next, so the best gateway changes now and then, as it does in a room.
K7V::DevicePayload::Ptr_t Relay(int gateway, quint16 counter)
{
    auto heartbeat = TxTest::SampleHeartbeat(3, counter);
    heartbeat.batteryVoltage = quint16(3600 + counter % 50);
    const auto rssi = qint8(-45 - (gateway * 5) % 40 - (counter * 7 + gateway * 3) % 9);
    return TxTest::Relay(QString::number(9001 + gateway), rssi, TxTest::HeartbeatFrame(heartbeat, 0x1234, true),
                         uint(11 + gateway % 4));
}

struct Result_t
{
    double allNs = 0;
    double repeatNs = 0;
};

// Best thread CPU time per relay, over all relays and over the relays after the first of each
// heartbeat.
Result_t Measure(int nGateways)
{
    std::vector<std::vector<K7V::DevicePayload::Ptr_t>> relays(s_nHeartbeats);
    for (int h = 0; h < s_nHeartbeats; ++h)
        for (int g = 0; g < nGateways; ++g)
            relays[size_t(h)].push_back(Relay(g, quint16(h + 1)));

    auto pDevice = QSharedPointer<TransmitterDevice>::create(
        QSharedPointer<K7V::DummyConnector>::create(QString::number(TxTest::s_wTransmitterId)));
    int nReports = 0;
    QObject::connect(pDevice.data(), &K7V::Device::AttributesUpdated, [&nReports] { ++nReports; });
    // Every gateway has its entry before the clock starts.
    for (const auto &pRelay : relays.back())
        pDevice->RequestSendDevicePayload(pRelay);
    QCoreApplication::processEvents();

    const int nRounds = std::max(1, s_nRelaysPerRepetition / (nGateways * s_nHeartbeats));
    const double nRelays = double(nRounds) * s_nHeartbeats * nGateways;
    Result_t best{1e18, 1e18};
    for (int rep = 0; rep < s_nRepetitions; ++rep)
    {
        // All relays in the order the gateways deliver them.
        qint64 start = ThreadCpuNs();
        for (int r = 0; r < nRounds; ++r)
            for (const auto &heartbeat : relays)
                for (const auto &pRelay : heartbeat)
                    pDevice->RequestSendDevicePayload(pRelay);
        best.allNs = std::min(best.allNs, double(ThreadCpuNs() - start) / nRelays);
        QCoreApplication::processEvents();

        // The same relays again: every heartbeat is now a repeat, so only the RSSI is booked.
        start = ThreadCpuNs();
        for (int r = 0; r < nRounds; ++r)
            for (int h = 0; h < s_nHeartbeats; ++h)
                for (const auto &pRelay : relays.back())
                    pDevice->RequestSendDevicePayload(pRelay);
        best.repeatNs = std::min(best.repeatNs, double(ThreadCpuNs() - start) / nRelays);
        QCoreApplication::processEvents();
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    K7V::AttributeItem::RegisterMetaTypes();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    std::printf("%8s %18s %12s %22s %12s\n", "gateways", "us per relay", "vs 1", "us per repeat relay", "vs 1");
    double oneAll = 0;
    double oneRepeat = 0;
    double worstRatio = 0;
    for (int nGateways : {1, 4, 16, 32})
    {
        const Result_t result = Measure(nGateways);
        if (nGateways == 1)
        {
            oneAll = result.allNs;
            oneRepeat = result.repeatNs;
        }
        const double ratio = result.allNs / oneAll;
        const double repeatRatio = result.repeatNs / oneRepeat;
        worstRatio = std::max({worstRatio, ratio, repeatRatio});
        std::printf("%8d %18.3f %11.2fx %22.3f %11.2fx\n", nGateways, result.allNs / 1000.0, ratio,
                    result.repeatNs / 1000.0, repeatRatio);
        std::fflush(stdout);
    }
    qInstallMessageHandler(nullptr);
    std::printf("worst ratio of a relay to a relay at 1 gateway: %.2f (target <= %.1f)\n", worstRatio,
                s_dTargetRatio);
    if (worstRatio > s_dTargetRatio)
    {
        std::printf("a relay at many gateways misses its target\n");
        return 1;
    }
    return 0;
}
