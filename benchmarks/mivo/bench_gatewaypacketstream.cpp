// Throughput of the gateway receive path: application-mode packets mixed with noise, parsed whole and
// in chunks, and the cost per byte of a partial packet held while its bytes trickle in (which must not
// grow with the size of what is held).
//
// Random noise costs more than its size: a noise byte 0x02 three bytes before a packet's start byte
// looks like a header, and the length it claims (up to 65535 bytes) is checksummed before the search
// moves on one byte. The second stream, whose noise has no start bytes, shows the cost of the packets
// themselves.
#include "GatewayPacketBuilder.h"
#include "GatewayPacketStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;

namespace
{
struct Mixed_t
{
    QByteArray bytes;
    qsizetype mixedSize = 0;
    int packets = 0;
};

// About 1 MiB of packets of the kinds a gateway sends, with runs of noise between them, then 64 KiB
// of quiet line: noise can look like a header claiming up to 65535 bytes, and the packets behind such
// a claim are only found once that many bytes followed it. `noiseMask` is or-ed into every noise byte
// (0x80 keeps start bytes out of the noise).
Mixed_t MakeMixedStream(qsizetype target, unsigned char noiseMask)
{
    std::mt19937 rng(20789);
    Mixed_t mixed;
    const Config_t config(QStringLiteral("Benchmark gateway"), 11, 3, 2, 100, 0, 60, 30, 1);
    unsigned short transactionId = 0;
    while (mixed.bytes.size() < target)
    {
        const int noise = int(rng() % 24);
        for (int i = 0; i < noise; ++i)
            mixed.bytes.append(char(rng() | noiseMask));
        ++transactionId;
        switch (rng() % 4)
        {
        case 0: {
            const Metrics_t metrics(1, 2, 0x010A, transactionId, uint(rng() % 8), uint(rng() % 50));
            mixed.bytes += GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, transactionId);
            break;
        }
        case 1:
            mixed.bytes += GatewayPacketBuilder::BuildConfigReplyPacket(&config, transactionId);
            break;
        default: {
            QByteArray frame(int(20 + rng() % 40), '\0');
            for (auto &byte : frame)
                byte = char(rng());
            mixed.bytes += GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, transactionId,
                                                                                    static_cast<signed char>(-60));
            break;
        }
        }
        ++mixed.packets;
    }
    mixed.mixedSize = mixed.bytes.size();
    mixed.bytes += QByteArray(65536, '\0');
    return mixed;
}

// Feeds `bytes` in chunks, parsing after each; returns the packets found and the best time of `runs`.
int Feed(const QByteArray &bytes, qsizetype chunkSize, int runs, qint64 &bestNs)
{
    int found = 0;
    bestNs = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run)
    {
        GatewayPacketStream stream;
        OperationMode_e mode = Application;
        found = 0;
        QElapsedTimer timer;
        timer.start();
        for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        {
            stream.Append(QByteArray::fromRawData(bytes.constData() + at, std::min(chunkSize, bytes.size() - at)));
            found += stream.ParseApplicationModePackets(mode, [](auto, unsigned short, const QByteArray &) {});
        }
        bestNs = std::min(bestNs, timer.nsecsElapsed());
    }
    return found;
}

double MegabytesPerSecond(qsizetype bytes, qint64 ns)
{
    return double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;

    qint64 ns = 0;
    for (unsigned char noiseMask : {0x00, 0x80})
    {
        const Mixed_t mixed = MakeMixedStream(1024 * 1024, noiseMask);
        std::printf("%lld bytes of packets and %s, %d packets, then 64 KiB of zeros:\n",
                    static_cast<long long>(mixed.mixedSize),
                    noiseMask ? "noise without start bytes" : "random noise", mixed.packets);
        for (qsizetype chunk : {mixed.bytes.size(), qsizetype(65536), qsizetype(4096), qsizetype(1024), qsizetype(64),
                                qsizetype(16), qsizetype(1)})
        {
            const int runs = chunk >= 64 ? 5 : 2;
            const int found = Feed(mixed.bytes, chunk, runs, ns);
            const double rate = MegabytesPerSecond(mixed.mixedSize, ns);
            std::printf("  chunks of %7lld bytes: %8.1f MB/s (%d packets)\n", static_cast<long long>(chunk), rate,
                        found);
            if (found != mixed.packets)
            {
                std::printf("  FAILED: expected %d packets\n", mixed.packets);
                ok = false;
            }
            if (chunk == mixed.bytes.size() && rate < 100.0)
            {
                std::printf("  FAILED: below the 100 MB/s target\n");
                ok = false;
            }
        }
    }

    // A partial packet held while its bytes arrive one at a time: the cost per byte must not grow with
    // the size already held (up to the 64 KiB limit).
    std::printf("one packet fed byte by byte (the partial packet is held between calls):\n");
    double smallest = 0;
    for (int size : {1024, 4096, 16384, 65000})
    {
        const QByteArray frame(size - 14, '\x5A');
        const QByteArray packet = GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(frame, 1, 30);
        const int found = Feed(packet, 1, 3, ns);
        const double perByte = double(ns) / double(packet.size());
        if (smallest == 0)
            smallest = perByte;
        std::printf("  %6lld-byte packet: %6.1f ns/byte%s\n", static_cast<long long>(packet.size()), perByte,
                    found == 1 ? "" : "  FAILED: packet not found");
        ok = ok && found == 1;
        if (perByte > 4 * smallest)
        {
            std::printf("  FAILED: cost per byte grows with the held size\n");
            ok = false;
        }
    }

    // Noise that claims a 65535-byte packet holds the real packets behind it until that many bytes
    // arrived; meanwhile each byte must still cost the same.
    {
        QByteArray bytes = QByteArray::fromHex("02FFFF0200000000");
        while (bytes.size() < 65535 - 20)
            bytes += GatewayPacketBuilder::BuildMetricsQueryPacket(7);
        bytes += QByteArray(65535 - bytes.size(), '\x55');
        const int found = Feed(bytes, 1, 3, ns);
        std::printf("false 65535-byte claim fed byte by byte: %6.1f ns/byte, %d packets after it\n",
                    double(ns) / double(bytes.size()), found);
    }

    std::printf(ok ? "all figures within their goals\n" : "SOME FIGURES MISSED THEIR GOALS\n");
    return ok ? 0 : 1;
}
