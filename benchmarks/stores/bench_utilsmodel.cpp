// Writing one record's change report into its row: SetModelValue with a report of 10 root-level
// items on a 1000-row list model, the time per call as the mean over many calls (each call finds
// the row through the uuid index, builds one map and makes one setProperties call). Measured bare
// and with live objects of the vault held on every written row, as the views hold them.

#include "DeviceLiveData.h"
#include "QSListModel.h"
#include "UiModelObjectVault.h"
#include "UtilsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
constexpr int s_nRows = 1000;
constexpr int s_nItems = 10;
constexpr int s_nCalls = 20000;
constexpr int s_nRuns = 5;

QString RowId(int i)
{
    return QStringLiteral("%1-row").arg(i, 8, 10, QLatin1Char('0'));
}

QString ItemName(int n)
{
    return QStringLiteral("item%1").arg(n, 2, 10, QLatin1Char('0'));
}

QVariantMap Leaf(const QVariant &value)
{
    return {{"attributeType", "config"}, {"valueType", "Real"}, {"value", value}, {"requestedValue", QVariant()},
            {"failedRequestValue", QVariant()}, {"valueMin", 0.0}, {"valueMax", 1000.0}, {"valueStep", 0.025}};
}

void Fill(QSListModel &model)
{
    for (int i = 0; i < s_nRows; ++i)
    {
        QVariantMap row{{"modelUuid", RowId(i)}, {"id", Leaf(RowId(i))}};
        for (int n = 0; n < s_nItems + 2; ++n)
            row.insert(ItemName(n), Leaf(double(n)));
        model.append(row);
    }
}

/// Mean microseconds per call, best of the runs; every call writes new values into a row spread
/// over the model.
double MeanMicrosPerCall(QSListModel &model)
{
    QList<K7V::AttributeItem::ItemViewList_t> reports;
    for (int k = 0; k < 16; ++k)
    {
        K7V::AttributeItem::ItemViewList_t report;
        for (int n = 0; n < s_nItems; ++n)
            report.append({ItemName(n), Leaf(double(k * 100 + n))});
        reports.append(report);
    }
    QStringList ids;
    for (int i = 0; i < s_nRows; ++i)
        ids.append(RowId((i * 7919) % s_nRows));

    qint64 best = std::numeric_limits<qint64>::max();
    int nWritten = 0;
    for (int run = 0; run < s_nRuns; ++run)
    {
        QElapsedTimer timer;
        timer.start();
        for (int c = 0; c < s_nCalls; ++c)
            nWritten += K7V::Utils::SetModelValue(&model, ids.at(c % s_nRows), reports.at((c + run) % reports.size()));
        best = std::min(best, timer.nsecsElapsed());
    }
    if (nWritten != s_nRuns * s_nCalls)
        std::printf("  unexpected: %d of %d calls found their row\n", nWritten, s_nRuns * s_nCalls);
    return double(best) / 1e3 / s_nCalls;
}

bool Report(const char *what, double micros, double budgetMicros)
{
    const bool bOk = micros <= budgetMicros;
    std::printf("%-66s %8.2f us/call  (budget %5.1f us)%s\n", what, micros, budgetMicros,
                bOk ? "" : "  OVER BUDGET");
    return bOk;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool bOk = true;

    QSListModel bare(QStringLiteral("modelUuid"), nullptr);
    Fill(bare);
    bOk &= Report("SetModelValue, 10-item report, 1000-row model", MeanMicrosPerCall(bare), 25.0);

    QSListModel held(QStringLiteral("modelUuid"), nullptr);
    Fill(held);
    QStringList keys;
    for (int n = 0; n < s_nItems; ++n)
        keys.append(ItemName(n));
    auto *vault = new K7V::UiModelObjectVault(&held, keys, QStringLiteral("modelUuid"));
    for (int i = 0; i < s_nRows; ++i)
        vault->CheckOut(RowId(i));
    bOk &= Report("SetModelValue, 10-item report, 1000-row model, every row held live", MeanMicrosPerCall(held),
                  75.0);
    for (int i = 0; i < s_nRows; ++i)
        vault->CheckIn(RowId(i));
    QCoreApplication::processEvents();

    return bOk ? 0 : 1;
}
