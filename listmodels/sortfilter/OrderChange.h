#pragma once

#include <QList>

namespace qqsfpm
{
/// One step that turns a list of rows into another, told to views in the item model's terms.
struct OrderStep
{
    enum Kind_e
    {
        Remove, ///< rows first .. last of the list as it is go away
        Move,   ///< rows first .. last go before row `destination` (numbered before the move)
        Insert  ///< the rows of the new order at first .. last come in, at those places
    };
    Kind_e kind = Remove;
    int first = 0;
    int last = 0;
    int destination = 0;

    bool operator==(const OrderStep &other) const = default;
};

/// How many steps of each kind turn one list of rows into another, counted without taking them.
struct OrderChangeCount
{
    qsizetype removals = 0;   ///< runs of adjacent rows that go
    qsizetype insertions = 0; ///< runs of adjacent rows that come
    /// Rows that stay but lie outside one longest run of them that keeps its order: the most moves
    /// OrderChangeSteps takes (it moves adjacent rows together).
    qsizetype moves = 0;

    qsizetype steps() const { return removals + insertions + moves; }
};

/// Whether the two lists hold the same rows in the same order (QList's own comparison hands a null
/// pointer to memcmp for an empty list).
bool SameOrder(const QList<int> &left, const QList<int> &right);

/// The steps that turn `before` into `after` (each a list of distinct row ids, numbers from 0 up as
/// source rows are): first the removals, from the last row up, then the moves, then the insertions,
/// from the first row down. The rows that keep their relative order (one longest run of them) stay
/// put; every other row moves once, right behind the row that precedes it in `after`. Consecutive rows that go the same way are
/// removed, moved or inserted together.
QList<OrderStep> OrderChangeSteps(const QList<int> &before, const QList<int> &after);

/// The steps OrderChangeSteps would take, counted in O(n log n) whatever their number.
OrderChangeCount CountOrderChange(const QList<int> &before, const QList<int> &after);

/// Applies one step to `rows`; an insertion takes its rows from `after`, the order the steps lead to.
void ApplyOrderStep(QList<int> &rows, const OrderStep &step, const QList<int> &after);
} // namespace qqsfpm
