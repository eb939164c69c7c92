// Throughput of the Axient receive path for metering samples: reads of 16 samples each, with values
// that change from sample to sample, decoded, matched, split and written into an AD4Q tree with the
// change reports on (the tree's report and the device's, whose queued hop is delivered after every
// read). Samples per second on one core, for the two-antenna (9 fields) and the four-antenna
// second-frequency (22 fields) layout, by wall clock and by the thread's CPU time.
#include "AxientReceiverDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include <time.h>

using K7V::Axient::ReceiverDevice;

namespace
{
constexpr int s_nSamplesPerRead = 16;

// `reads` reads of 16 samples over the four channels, each with fresh random values.
QList<QByteArray> MakeReads(int nFields, int reads)
{
    std::mt19937 rng(8427);
    QList<QByteArray> all;
    for (int r = 0; r < reads; ++r)
    {
        QByteArray read;
        for (int s = 0; s < s_nSamplesPerRead; ++s)
        {
            read += "< SAMPLE " + QByteArray::number(1 + s % 4) + " ALL ";
            read += QByteArray::number(rng() % 6).rightJustified(3, '0') + ' ' +
                    QByteArray::number(rng() % 256).rightJustified(3, '0') + ' ' +
                    QByteArray::number(rng() % 121).rightJustified(3, '0') + ' ' +
                    QByteArray::number(rng() % 121).rightJustified(3, '0') + ' ' + (rng() % 2 ? "BX" : "AX");
            for (int f = 5; f < nFields; ++f)
                read += ' ' + QByteArray::number(rng() % 128).rightJustified(3, '0');
            read += " >";
        }
        all.append(read);
    }
    return all;
}

QSharedPointer<ReceiverDevice> Ad4qTree()
{
    auto pConnector = QSharedPointer<K7V::TcpSocketConnector>::create(QStringLiteral("bench"));
    auto pDevice = QSharedPointer<ReceiverDevice>::create(pConnector);
    pDevice->ProcessIncomingData("< REP MODEL {AD4Q-A} >< REP QUADVERSITY_MODE OFF >");
    for (const QString &c : pDevice->GetAllChannels())
        pDevice->CreateChannelAttributes(c);
    return pDevice;
}

struct Times_t
{
    qint64 wallNs = std::numeric_limits<qint64>::max();
    qint64 cpuNs = std::numeric_limits<qint64>::max();
};

qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Best wall and best thread CPU time of five runs over the reads, in nanoseconds; on a loaded
// machine the CPU time shows the cost of the path itself.
Times_t Run(ReceiverDevice &device, const QList<QByteArray> &input)
{
    Times_t best;
    for (int run = 0; run < 5; ++run)
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = ThreadCpuNs();
        for (const QByteArray &read : input)
        {
            device.ProcessIncomingData(read);
            QCoreApplication::sendPostedEvents();
        }
        best.cpuNs = std::min(best.cpuNs, ThreadCpuNs() - cpuStart);
        best.wallNs = std::min(best.wallNs, timer.nsecsElapsed());
    }
    return best;
}

void Print(const char *what, int nFields, const Times_t &times, int reads)
{
    const double samples = double(reads) * s_nSamplesPerRead;
    std::printf("%2d-field SAMPLEs, %d per read, %s: %.0f samples/s (%.2f us each), thread CPU %.0f samples/s "
                "(%.2f us each)\n",
                nFields, s_nSamplesPerRead, what, samples / (double(times.wallNs) / 1e9),
                double(times.wallNs) / 1e3 / samples, samples / (double(times.cpuNs) / 1e9),
                double(times.cpuNs) / 1e3 / samples);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int reads = 4000;
    bool ok = true;
    for (int nFields : {9, 22})
    {
        const QList<QByteArray> input = MakeReads(nFields, reads);
        const auto pDevice = Ad4qTree();
        qint64 reports = 0;
        QObject::connect(pDevice.data(), &ReceiverDevice::AttributesUpdated, [&reports]() { ++reports; });
        Print("reports on", nFields, Run(*pDevice, input), reads);
        ok = ok && reports >= qint64(reads) * s_nSamplesPerRead;

        // For comparison: the same with the device's queued relay of the tree's reports cut, so
        // that only the tree's own report is emitted.
        QObject::disconnect(pDevice->GetAttributes().data(), nullptr, pDevice.data(), nullptr);
        Print("tree reports only", nFields, Run(*pDevice, input), reads);
    }
    return ok ? 0 : 1;
}
