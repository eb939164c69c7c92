// Comparing and patching two 10 000-row lists into a keyed list model, and the uuid look-up that
// every store update takes, at growing row counts.

#include "QSDiffRunner.h"
#include "QSListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace
{
// The id is stored as a string under modelUuid, the key for both the comparison and the look-ups;
// version is the one field that Changed updates.
QVariantMap Row(int id, int version)
{
    return {{QStringLiteral("modelUuid"), QString::number(id)},
            {QStringLiteral("name"), QStringLiteral("Channel %1").arg(id)},
            {QStringLiteral("frequency"), 470000 + id},
            {QStringLiteral("version"), version}};
}

/// `to` from `from`: 100 single-row moves, 500 removals, 500 insertions and 1000 updated rows.
QVariantList Changed(const QVariantList &from, QRandomGenerator &random)
{
    // The edits go to a copy, so `from` stays as it was and every round starts from the same rows.
    QVariantList to = from;
    for (int i = 0; i < 500; ++i)
        to.removeAt(int(random.bounded(int(to.size()))));
    // The upper bound is exclusive, so adding 1 lets a row land at the very end. Ids from 100000
    // up cannot collide with the 0 to 9999 of the starting list, which keeps the keys unique.
    for (int i = 0; i < 500; ++i)
        to.insert(int(random.bounded(int(to.size()) + 1)), Row(100000 + i, 0));
    for (int i = 0; i < 100; ++i)
    {
        // Taking the row out first shortens the list by one, and the target position is then drawn
        // from the shorter list.
        const int a = int(random.bounded(int(to.size())));
        const QVariant row = to.takeAt(a);
        to.insert(int(random.bounded(int(to.size()) + 1)), row);
    }
    for (int i = 0; i < 1000; ++i)
    {
        // A row can be drawn more than once, and its version then rises again; 1000 updates may
        // therefore touch fewer than 1000 rows.
        const int a = int(random.bounded(int(to.size())));
        QVariantMap row = to.at(a).toMap();
        row.insert(QStringLiteral("version"), row.value(QStringLiteral("version")).toInt() + 1);
        to[a] = row;
    }
    return to;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The fixed seed gives the same edits on each run, so that timings from different runs
    // compare.
    QRandomGenerator random(12);
    int failures = 0;

    QVariantList from;
    for (int i = 0; i < 10000; ++i)
        from.append(Row(i, 0));
    QList<double> compareTimes;
    QList<double> bothTimes;
    for (int round = 0; round < 7; ++round)
    {
        const QVariantList to = Changed(from, random);
        // Patching changes the model, so each round needs a new one loaded with the starting rows.
        QSListModel model;
        model.setStorage(from);
        QSDiffRunner runner;
        runner.setKeyField(QStringLiteral("modelUuid"));
        QElapsedTimer timer;
        timer.start();
        const QList<QSPatch> patches = runner.compare(from, to);
        const double compareMs = timer.nsecsElapsed() / 1e6;
        runner.patch(&model, patches);
        // The timer has not been restarted, so this time covers compare and patch together. The
        // check of the result below falls outside it.
        const double bothMs = timer.nsecsElapsed() / 1e6;
        if (model.storage() != to)
        {
            std::printf("  unexpected: the model does not hold the wanted rows\n");
            ++failures;
        }
        std::printf("compare + patch of 10 000 rows, round %d: %4lld patches  compare %6.2f ms  both %6.2f ms\n",
                    round, static_cast<long long>(patches.size()), compareMs, bothMs);
        compareTimes.append(compareMs);
        bothTimes.append(bothMs);
    }
    // The median: the machine is shared, and one slow round says little about the code.
    std::sort(compareTimes.begin(), compareTimes.end());
    std::sort(bothTimes.begin(), bothTimes.end());
    // With seven sorted times the index is 7 / 2 = 3, the middle one.
    const double compareMedian = compareTimes.at(compareTimes.size() / 2);
    const double bothMedian = bothTimes.at(bothTimes.size() / 2);
    std::printf("median: compare %.2f ms (limit 30), compare + patch %.2f ms (limit 100); slowest %.2f / %.2f ms\n",
                compareMedian, bothMedian, compareTimes.last(), bothTimes.last());
    // Both limits count as one failure at most, and any failure makes the exit code 1.
    if (compareMedian > 30 || bothMedian > 100)
        ++failures;

    // Look-up times at three sizes show whether the cost grows with the row count; no limit
    // applies here.
    for (int rows : {1000, 10000, 100000})
    {
        QVariantList storage;
        for (int i = 0; i < rows; ++i)
            storage.append(Row(i, 0));
        QSListModel model;
        model.setStorage(storage);
        constexpr int lookups = 200000;
        QVariantList ids;
        // Multiplying by 7919 scatters the ids: over 10,000 rows they start 0, 7919, 5838. It
        // shares no factor with the row counts, so the 1000 ids are distinct, and the largest
        // product, 7,911,081, fits an int.
        for (int i = 0; i < 1000; ++i)
            ids.append(QString::number((i * 7919) % rows));
        const QString key = QStringLiteral("modelUuid");
        // Ids equal row numbers here, so the sum can be checked: over 1000 rows, look-ups that
        // each return their row add up to 200 * 499,500 = 99,900,000.
        long long found = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lookups; ++i)
            found += model.indexOf(key, ids.at(i % 1000));
        std::printf("indexOf(\"modelUuid\", id) over %6d rows: %7.1f ns/lookup  (checksum %lld)\n", rows,
                    double(timer.nsecsElapsed()) / lookups, found);
    }
    return failures ? 1 : 0;
}
