// The steps that turn one order of rows into another: what they are for small cases, and that they
// always lead to the new order, moving only the rows outside one longest run that keeps its order.

#include "OrderChange.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <random>

using namespace qqsfpm;

// Checks OrderChangeSteps in two ways: a table of small cases compares the step list itself, and
// seeded random lists check the result by replay. In both, Apply performs the steps one after
// another and returns a one-entry negative list when a step breaks an index rule, so the
// comparison with the wanted order fails. Each step's positions count the rows as the steps before
// it left them. RowsOutOfTheLongestKeptRun works out the fewest moved rows independently, as a
// bound for the random cases. The metatype declaration lets a list of steps be a column of test
// data.
Q_DECLARE_METATYPE(QList<qqsfpm::OrderStep>)

namespace
{
OrderStep Remove(int first, int last)
{
    return {OrderStep::Remove, first, last, 0};
}

OrderStep Move(int first, int last, int destination)
{
    return {OrderStep::Move, first, last, destination};
}

OrderStep Insert(int first, int last)
{
    return {OrderStep::Insert, first, last, 0};
}

// Turns the steps into text, so a failed comparison prints both lists readably and no equality
// operator for OrderStep is needed.
QString Describe(const QList<OrderStep> &steps)
{
    QStringList parts;
    for (const OrderStep &step : steps)
    {
        switch (step.kind)
        {
        case OrderStep::Remove:
            parts << QStringLiteral("remove %1..%2").arg(step.first).arg(step.last);
            break;
        case OrderStep::Move:
            parts << QStringLiteral("move %1..%2 to %3").arg(step.first).arg(step.last).arg(step.destination);
            break;
        case OrderStep::Insert:
            parts << QStringLiteral("insert %1..%2").arg(step.first).arg(step.last);
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

/// How many of the rows in both lists lie outside a longest run of them that keeps its order: the
/// fewest rows any steps must move (patience sorting over their places in `after`).
qsizetype RowsOutOfTheLongestKeptRun(const QList<int> &before, const QList<int> &after)
{
    // Relies on distinct row values: a repeated value would overwrite the place of the earlier
    // one.
    QHash<int, qsizetype> placeAfter;
    for (qsizetype n = 0; n < after.size(); ++n)
        placeAfter.insert(after.at(n), n);
    // Entry k is the smallest place in `after` at which a kept run of k + 1 rows can end. The
    // entries stay ascending, which the binary search below needs.
    QList<qsizetype> pileTops;
    qsizetype nKept = 0;
    for (const int row : before)
    {
        const auto it = placeAfter.constFind(row);
        // A row missing from `after` is removed, not moved, so it does not count.
        if (it == placeAfter.cend())
            continue;
        ++nKept;
        // For 1 2 3 4 becoming 4 1 2 3 the places are 1, 2, 3, 0. The first three open piles and 0
        // replaces the 1, so three piles remain and 4 - 3 = 1 row must move.
        const auto pile = std::lower_bound(pileTops.begin(), pileTops.end(), *it);
        if (pile == pileTops.end())
            pileTops.append(*it);
        else
            *pile = *it;
    }
    return nKept - pileTops.size();
}

/// Applies the steps, checking each against the rules of the item model's notifications.
QList<int> Apply(QList<int> rows, const QList<OrderStep> &steps, const QList<int> &after)
{
    for (const OrderStep &step : steps)
    {
        // The rows under test are not negative, so an error list cannot equal a wanted order; its
        // number tells which rule was broken.
        if (step.first < 0 || step.last < step.first)
            return {-1};
        if (step.kind != OrderStep::Insert && step.last >= rows.size())
            return {-2};
        // An insertion may start at rows.size(), which appends.
        if (step.kind == OrderStep::Insert && step.first > rows.size())
            return {-3};
        // The destination counts the rows before the move, so first to last + 1 would change
        // nothing and is refused: with two rows, Move(0, 0, 2) swaps them but Move(0, 0, 1) is an
        // error.
        if (step.kind == OrderStep::Move &&
            (step.destination < 0 || step.destination > rows.size() ||
             (step.destination >= step.first && step.destination <= step.last + 1)))
            return {-4};
        ApplyOrderStep(rows, step, after);
    }
    return rows;
}
} // namespace

class tst_OrderChange : public QObject
{
    Q_OBJECT

private slots:
    void stepsForSmallChanges_data();
    void stepsForSmallChanges();
    void stepsLeadToTheNewOrder_data();
    void stepsLeadToTheNewOrder();
};

void tst_OrderChange::stepsForSmallChanges_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QList<OrderStep>>("steps");

    QTest::newRow("same") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << QList<OrderStep>{};
    QTest::newRow("empty to rows") << QList<int>{} << QList<int>{4, 5} << QList<OrderStep>{Insert(0, 1)};
    QTest::newRow("rows to empty") << QList<int>{4, 5} << QList<int>{} << QList<OrderStep>{Remove(0, 1)};
    QTest::newRow("one removed") << QList<int>{1, 2, 3} << QList<int>{1, 3} << QList<OrderStep>{Remove(1, 1)};
    // Removing from the back keeps the earlier positions true: after 4..5 goes, the other run is
    // still at 1..2.
    QTest::newRow("two runs removed, last first")
        << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{1, 4} << QList<OrderStep>{Remove(4, 5), Remove(1, 2)};
    // Insertions run from the front, so their positions are the final ones.
    QTest::newRow("inserted in two runs, first first")
        << QList<int>{1, 4} << QList<int>{1, 2, 3, 4, 5} << QList<OrderStep>{Insert(1, 2), Insert(4, 4)};
    QTest::newRow("one row up") << QList<int>{1, 2, 3, 4} << QList<int>{4, 1, 2, 3}
                                << QList<OrderStep>{Move(3, 3, 0)};
    QTest::newRow("one row down") << QList<int>{1, 2, 3, 4} << QList<int>{2, 3, 4, 1}
                                  << QList<OrderStep>{Move(0, 0, 4)};
    QTest::newRow("neighbours swap") << QList<int>{1, 2} << QList<int>{2, 1} << QList<OrderStep>{Move(0, 0, 2)};
    QTest::newRow("a block moves together") << QList<int>{1, 2, 3, 4, 5} << QList<int>{4, 5, 1, 2, 3}
                                            << QList<OrderStep>{Move(3, 4, 0)};
    // The first move gives 1 3 2, the second 3 2 1.
    QTest::newRow("reversal") << QList<int>{1, 2, 3} << QList<int>{3, 2, 1}
                              << QList<OrderStep>{Move(1, 1, 3), Move(0, 0, 3)};
    // The list goes through 1 3 4, then 4 1 3, then 4 9 1 3.
    QTest::newRow("removed, moved and inserted")
        << QList<int>{1, 2, 3, 4} << QList<int>{4, 9, 1, 3}
        << QList<OrderStep>{Remove(1, 1), Move(2, 2, 0), Insert(1, 1)};
}

void tst_OrderChange::stepsForSmallChanges()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QList<OrderStep>, steps);
    const QList<OrderStep> found = OrderChangeSteps(before, after);
    QCOMPARE(Describe(found), Describe(steps));
    QVERIFY(SameOrder(Apply(before, found, after), after));
}

void tst_OrderChange::stepsLeadToTheNewOrder_data()
{
    QTest::addColumn<int>("rows");
    // The chance in percent that a row is in a list, drawn separately for each list.
    QTest::addColumn<int>("kept");
    QTest::newRow("10 rows, all kept") << 10 << 100;
    QTest::newRow("10 rows, half kept") << 10 << 50;
    QTest::newRow("60 rows, most kept") << 60 << 90;
    QTest::newRow("200 rows, a third kept") << 200 << 33;
}

void tst_OrderChange::stepsLeadToTheNewOrder()
{
    QFETCH(int, rows);
    QFETCH(int, kept);
    // The seed depends only on the data row, so a failure comes back on the next run.
    QRandomGenerator random(rows * 1000 + kept);
    for (int round = 0; round < 500; ++round)
    {
        QList<int> before;
        QList<int> after;
        for (int row = 0; row < rows; ++row)
        {
            // With two separate draws a row can be in both lists, in one (a removal or an
            // insertion) or in neither.
            if (int(random.bounded(100)) < kept)
                before.append(row);
            if (int(random.bounded(100)) < kept)
                after.append(row);
        }
        std::shuffle(after.begin(), after.end(), std::mt19937(random.generate()));
        if (round % 3 == 0 && !after.isEmpty())
        {
            // A few rows out of place in an otherwise sorted list.
            std::sort(after.begin(), after.end());
            for (int n = 1 + int(random.bounded(3)); n > 0; --n)
                after.move(random.bounded(int(after.size())), random.bounded(int(after.size())));
        }
        const QList<OrderStep> steps = OrderChangeSteps(before, after);
        QVERIFY(SameOrder(Apply(before, steps, after), after));
        // Only the rows outside one longest run that keeps its order move, each once, and each kind
        // comes in its turn.
        qsizetype movedRows = 0;
        int phase = 0;
        for (const OrderStep &step : steps)
        {
            // Takes the numeric order of the step kinds as their turn: removals, then moves, then
            // insertions.
            QVERIFY(int(step.kind) >= phase);
            phase = int(step.kind);
            if (step.kind == OrderStep::Move)
                movedRows += step.last - step.first + 1;
        }
        // Equality shows that no row moves needlessly.
        QCOMPARE(movedRows, RowsOutOfTheLongestKeptRun(before, after));
    }
}

QTEST_GUILESS_MAIN(tst_OrderChange)
#include "tst_orderchange.moc"
