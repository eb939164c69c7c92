// Batch writes of metering samples into a receiver-shaped attribute tree, and saving and
// rebuilding that tree.

#include "../../tests/core/AttributeTestSupport.h"
#include "Attributes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using K7V::AttributeItem;
using K7V::Attributes;
using VT = AttributeItem::ValueType_e;
using Path = AttributeItem::NestedItems_t;
using ItemView_t = AttributeItem::ItemView_t;

namespace
{
constexpr int s_nChannels = 4;

Path ChannelPath(int nChannel)
{
    return AttributeTestSupport::ChannelPath(QString::number(nChannel));
}

Path AntennaPath(int nChannel, int nAntenna)
{
    return AttributeTestSupport::AntennaPath(QString::number(nChannel), QString::number(nAntenna));
}

// One metering sample of one channel as a receiver family decodes it: 10 leaves, 6 of them two
// levels deep. `nShift` moves every reading, so consecutive samples with different shifts change
// every leaf.
AttributeItem::ItemViewList_t MeteringSample(int nChannel, int nShift)
{
    const QString sOk = nShift % 2 ? QStringLiteral("ok") : QStringLiteral("weak");
    AttributeItem::ItemViewList_t sample{
        ItemView_t(ChannelPath(nChannel), QStringLiteral("audioLevel"), -40 + nShift),
        ItemView_t(ChannelPath(nChannel), QStringLiteral("rfLevel"), -70 + nShift),
        ItemView_t(ChannelPath(nChannel), QStringLiteral("batteryBars"), 1u + unsigned(nShift % 4)),
        ItemView_t(ChannelPath(nChannel), QStringLiteral("active"), nShift % 2 == 1),
    };
    for (int a = 1; a <= 2; ++a)
    {
        sample.append(ItemView_t(AntennaPath(nChannel, a), QStringLiteral("rssi"), -60 - a + nShift));
        sample.append(ItemView_t(AntennaPath(nChannel, a), QStringLiteral("quality"), unsigned(50 + a + nShift)));
        sample.append(ItemView_t(AntennaPath(nChannel, a), QStringLiteral("antennaStatus"), sOk));
    }
    return sample;
}

// Runs `step(i)` for i from 0 to nCount - 1 and returns how long that took, in ns.
template <typename Step_t> qint64 TimeLoop(int nCount, Step_t step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < nCount; ++i)
        step(i);
    return timer.nsecsElapsed();
}

void Report(const char *what, qint64 nNs, int nCount, qint64 nChecksum)
{
    std::printf("%-58s %9.2f us/op  %8.0f ops/s  (checksum %lld)\n", what, double(nNs) / nCount / 1e3,
                nCount * 1e9 / double(nNs), static_cast<long long>(nChecksum));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    Attributes tree;
    AttributeTestSupport::BuildReceiverTree(tree, s_nChannels);
    qint64 nReports = 0;
    qint64 nItems = 0;
    QObject::connect(&tree, &Attributes::AttributesUpdated,
                     [&](const QString &, const AttributeItem::ItemViewList_t &items) {
                         ++nReports;
                         nItems += items.size();
                     });

    // Samples prepared up front: a family builds them while it parses, which is not measured here.
    const AttributeItem::ItemViewList_t samples[2][s_nChannels] = {
        {MeteringSample(1, 0), MeteringSample(2, 0), MeteringSample(3, 0), MeteringSample(4, 0)},
        {MeteringSample(1, 1), MeteringSample(2, 1), MeteringSample(3, 1), MeteringSample(4, 1)}};

    // One round of both samples first, so that every timed batch changes all ten leaves.
    for (const auto &round : samples)
        for (const auto &sample : round)
            tree.SetValues(sample);
    nReports = nItems = 0;

    constexpr int nBatches = 200000;
    {
        const qint64 nNs =
            TimeLoop(nBatches, [&](int i) { tree.SetValues(samples[(i / s_nChannels) % 2][i % s_nChannels]); });
        Report("SetValues, 10-leaf metering sample, every leaf changed", nNs, nBatches, nReports * 1000 + nItems);
        if (nItems != qint64(nBatches) * 10)
            std::printf("  unexpected: %lld items reported, %d expected\n", static_cast<long long>(nItems),
                        nBatches * 10);
    }
    {
        nReports = nItems = 0;
        const qint64 nNs = TimeLoop(nBatches, [&](int i) { tree.SetValues(samples[1][i % s_nChannels]); });
        Report("SetValues, 10-leaf metering sample, nothing changed", nNs, nBatches, nReports * 1000 + nItems);
    }
    {
        constexpr int nSingles = 500000;
        nReports = 0;
        const qint64 nNs = TimeLoop(nSingles, [&](int i) {
            tree.SetValue(AntennaPath(1 + i % s_nChannels, 2), QStringLiteral("rssi"), -60 - i % 7);
        });
        Report("SetValue, one leaf two levels deep, signal connected", nNs, nSingles, nReports);
    }
    {
        constexpr int nRebuilds = 5000;
        qint64 nChecksum = 0;
        const qint64 nNs = TimeLoop(nRebuilds, [&](int) {
            Attributes rebuilt(tree.GetMap());
            nChecksum += rebuilt.GetIdsList(QStringLiteral("channels")).size();
        });
        Report("GetMap and rebuild, 68-leaf receiver tree", nNs, nRebuilds, nChecksum);
    }
    {
        constexpr int nSaves = 20000;
        qint64 nChecksum = 0;
        const qint64 nNs = TimeLoop(nSaves, [&](int) { nChecksum += tree.GetMap().size(); });
        Report("GetMap alone, 68-leaf receiver tree", nNs, nSaves, nChecksum);
    }
    return 0;
}
