// CRC-16 throughput over a short packet (64 B) and a full USB transfer (4 KiB).
#include "Utils.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace
{
constexpr double s_dTargetBytesPerSecond = 500e6;

double MeasureBytesPerSecond(const QByteArray &buffer)
{
    // Each result feeds the next call as its start value, and the volatile variable forces every
    // store, so the compiler cannot drop the loop as unused work.
    volatile unsigned short sink = 0;
    qint64 iterations = 0;
    QElapsedTimer timer;
    timer.start();
    // Batches between clock reads keep the timer out of the figure.
    while (timer.nsecsElapsed() < 1'000'000'000)
    {
        for (int i = 0; i < 1000; ++i)
            sink = K7V::Utils::Crc16(buffer.constData(), static_cast<unsigned short>(buffer.size()), sink);
        iterations += 1000;
    }
    // The last batch ends past the one-second mark, so the elapsed time is read again instead of
    // being taken as one second.
    const double seconds = timer.nsecsElapsed() / 1e9;
    return double(iterations) * double(buffer.size()) / seconds;
}
} // namespace

int main()
{
    bool allMet = true;
    // Sizes must stay at or below 65535, because the length is cast to unsigned short for Crc16.
    for (const int size : {64, 4096})
    {
        QByteArray buffer(size, Qt::Uninitialized);
        for (char &c : buffer)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        const double rate = MeasureBytesPerSecond(buffer);
        const bool met = rate >= s_dTargetBytesPerSecond;
        allMet = allMet && met;
        std::printf("Crc16 over %4d B: %8.1f MB/s (%.0f bytes/s; target >= 500 MB/s: %s)\n", size, rate / 1e6, rate,
                    met ? "met" : "NOT MET");
    }
    std::printf("Crc16 target %s\n", allMet ? "met" : "NOT MET");
    // A missed target shows only in the printed text; the exit code is 0 either way.
    return 0;
}
