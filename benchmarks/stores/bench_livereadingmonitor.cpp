// What judging the readings on view costs the GUI thread at a large installation: 16,000
// transmitters report, and the views of 300 channel strips hold 600 live objects (a transmitter
// and a receiver channel each). Measured: the time a report adds (the store tells the monitor its
// source was heard), with every object current and with a tenth of them stale; and the time of
// one look at every held object, which the monitor's timer takes four times a second. Best of
// several runs, on a manual clock.

#include "Clock.h"
#include "LiveReadingMonitor.h"
#include "QSListModel.h"
#include "StatusLeaf.h"
#include "UiModelObjectVault.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
constexpr int s_nSources = 16000;
constexpr int s_nHeld = 600;
constexpr int s_nReports = 200000;
constexpr int s_nChecks = 200;
constexpr int s_nRuns = 5;

QString SourceId(int i)
{
    return QString::number(100000 + i);
}

struct Bench_t
{
    double fReportNs = 0;
    double fStaleReportNs = 0;
    double fCheckUs = 0;
};

Bench_t Run()
{
    const auto pClock = K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
    K7V::LiveReadingMonitor monitor(pClock);
    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    const QStringList keys{"modelUuid", "sourceUuid", "interval", "level"};
    for (int i = 0; i < s_nHeld; ++i)
        model.append({{"modelUuid", QString::number(i)},
                      {"sourceUuid", StatusLeaf(SourceId(i * (s_nSources / s_nHeld)))},
                      {"interval", StatusLeaf(i % 2 ? 100 : 1500)},
                      {"level", StatusLeaf(i)}});
    auto *pVault = new K7V::UiModelObjectVault(&model, keys, QStringLiteral("modelUuid"));
    pVault->SetReadingMonitor(&monitor, {"sourceUuid", "interval", 100});
    QStringList ids;
    for (int i = 0; i < s_nSources; ++i)
    {
        ids.append(SourceId(i));
        monitor.NoteHeard(ids.last());
    }
    for (int i = 0; i < s_nHeld; ++i)
        pVault->CheckOut(QString::number(i));

    Bench_t best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::max()};
    for (int run = 0; run < s_nRuns; ++run)
    {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < s_nReports; ++r)
            monitor.NoteHeard(ids.at(r % s_nSources));
        best.fReportNs = std::min(best.fReportNs, double(timer.nsecsElapsed()) / s_nReports);

        timer.start();
        for (int c = 0; c < s_nChecks; ++c)
            pClock->Advance(K7V::LiveReadingMonitor::s_nCheckPeriodMs);
        best.fCheckUs = std::min(best.fCheckUs, timer.nsecsElapsed() / 1000.0 / s_nChecks);

        // Every tenth source falls silent past any window; the others keep reporting.
        for (int i = 0; i < s_nSources; ++i)
        {
            if (i % 10 != 0)
                monitor.NoteHeard(ids.at(i));
        }
        pClock->Advance(K7V::LiveReadingMonitor::s_nCheckPeriodMs);
        timer.start();
        for (int r = 0; r < s_nReports; ++r)
        {
            if (r % 10 != 0)
                monitor.NoteHeard(ids.at(r % s_nSources));
        }
        best.fStaleReportNs = std::min(best.fStaleReportNs, double(timer.nsecsElapsed()) / (s_nReports * 0.9));
        for (const QString &id : std::as_const(ids))
            monitor.NoteHeard(id);
    }
    for (int i = 0; i < s_nHeld; ++i)
        pVault->CheckIn(QString::number(i));
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Bench_t result = Run();
    std::printf("%-66s %8.1f ns\n", "A report heard, 16000 sources, every held reading current", result.fReportNs);
    std::printf("%-66s %8.1f ns\n", "A report heard, a tenth of the 600 held readings stale", result.fStaleReportNs);
    std::printf("%-66s %8.1f us\n", "One look at 600 held readings (4 a second)", result.fCheckUs);
    return 0;
}
