// Log throughput: messages per second from four threads through the logger hub to a log file
// written by the log file writer on its own thread, counted until the last line is on disk.
#include "ILogHandler.h"
#include "LogData.h"
#include "LogFileWriter.h"
#include "LoggerHub.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace
{
constexpr int s_nThreads = 4;
constexpr int s_nMessagesPerThread = 50000;

// Passes each message on to the writer's queue. It holds the writer without owning it, so the
// writer has to outlive the handler's use by the hub.
class QueueingHandler : public K7V::ILogHandler
{
public:
    explicit QueueingHandler(K7V::LogFileWriter *writer) : m_writer(writer) {}
    void LogHandler(const K7V::LogData &data) override { m_writer->QueueLogData(data); }

private:
    K7V::LogFileWriter *m_writer;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.log"));

    QThread writerThread;
    auto *writer = new K7V::LogFileWriter;
    // Only a QObject without a parent can move to another thread, so the writer gets none and main
    // deletes it by hand.
    writer->moveToThread(&writerThread);
    writerThread.start();
    if (!writer->OpenLogFile(path))
    {
        std::printf("cannot open %s\n", qPrintable(path));
        return 1;
    }
    QueueingHandler handler(writer);
    // The handler is in place before the first worker starts, so no timed message precedes it.
    K7V::LoggerHub::Initialize(&handler);

    QElapsedTimer timer;
    timer.start();
    QList<QThread *> workers;
    for (int w = 0; w < s_nThreads; ++w)
    {
        workers.append(QThread::create([w] {
            for (int m = 0; m < s_nMessagesPerThread; ++m)
                K7V::Utils::LogInfo({QStringLiteral("worker"), QString::number(w), QString::number(m)});
        }));
    }
    // Starting begins only once all workers exist, so that their message loops overlap and contend
    // for the hub.
    for (QThread *worker : workers)
        worker->start();
    for (QThread *worker : workers)
        worker->wait();
    // At this point every message has been handed over, but lines may still wait for the writer;
    // this gives the hand-off rate only.
    const double producedSeconds = timer.nsecsElapsed() / 1e9;
    // The empty functor runs in the writer's thread after the events posted to the writer before
    // it, and the call blocks until then. Had the writer stayed in the main thread, this would
    // deadlock.
    QMetaObject::invokeMethod(
        writer, [] {}, Qt::BlockingQueuedConnection); // every queued line written
    const double writtenSeconds = timer.nsecsElapsed() / 1e9;

    K7V::LoggerHub::Reset();
    writerThread.quit();
    writerThread.wait();
    // The writer's thread has ended by now, so main can call and delete the writer directly.
    // Closing comes before the file size is read below.
    writer->CloseLogFile();
    delete writer;
    qDeleteAll(workers);

    const double total = double(s_nThreads) * s_nMessagesPerThread;
    const qint64 bytes = QFileInfo(path).size();
    std::printf("Log throughput, %d threads x %d messages: %.0f messages/s to the file (%.1f MB/s), "
                "%.0f messages/s handed to the hub\n",
                s_nThreads, s_nMessagesPerThread, total / writtenSeconds, bytes / writtenSeconds / 1e6,
                total / producedSeconds);
    return 0;
}
