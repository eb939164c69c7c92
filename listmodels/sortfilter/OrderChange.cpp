#include "OrderChange.h"

#include <algorithm>

namespace qqsfpm
{
namespace
{
/// Marks the members of one longest strictly rising run of `keys` (not necessarily adjacent).
QList<bool> LongestRisingRun(const QList<int> &keys)
{
    QList<int> tails; // positions in `keys` of the smallest tail of each run length
    QList<int> previous(keys.size(), -1);
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto at = std::lower_bound(tails.begin(), tails.end(), keys.at(i),
                                         [&keys](int position, int key) { return keys.at(position) < key; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> members(keys.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        members[i] = true;
    return members;
}
/// The place in `after` of each row, -1 for none, indexed by row (numbers from 0 up, as source rows are).
QList<int> PlacesIn(const QList<int> &before, const QList<int> &after)
{
    int highest = -1;
    for (const QList<int> *rows : {&before, &after})
    {
        for (int row : *rows)
            highest = std::max(highest, row);
    }
    QList<int> places(highest + 1, -1);
    for (int i = 0; i < after.size(); ++i)
        places[after.at(i)] = i;
    return places;
}
} // namespace

OrderChangeCount CountOrderChange(const QList<int> &before, const QList<int> &after)
{
    OrderChangeCount count;
    if (SameOrder(before, after))
        return count;
    const QList<int> afterPositions = PlacesIn(before, after);
    QList<bool> inBefore(afterPositions.size(), false);
    QList<int> kept; // for each row that stays, in the order it has: its place in `after`
    kept.reserve(before.size());
    bool previousGone = false;
    for (int row : before)
    {
        inBefore[row] = true;
        const int place = afterPositions.at(row);
        const bool gone = place < 0;
        count.removals += gone && !previousGone;
        previousGone = gone;
        if (!gone)
            kept.append(place);
    }
    bool previousNew = false;
    for (int row : after)
    {
        const bool isNew = !inBefore.at(row);
        count.insertions += isNew && !previousNew;
        previousNew = isNew;
    }
    // The rows that stay keep their order (rows coming in or going, the common change): no moves.
    if (std::is_sorted(kept.cbegin(), kept.cend()))
        return count;
    // The length of a longest rising run of `kept` (patience sorting).
    QList<int> tails;
    for (int place : std::as_const(kept))
    {
        const auto at = std::lower_bound(tails.begin(), tails.end(), place);
        if (at == tails.end())
            tails.append(place);
        else
            *at = place;
    }
    count.moves = kept.size() - tails.size();
    return count;
}

bool SameOrder(const QList<int> &left, const QList<int> &right)
{
    return std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

QList<OrderStep> OrderChangeSteps(const QList<int> &before, const QList<int> &after)
{
    QList<OrderStep> steps;
    if (SameOrder(before, after))
        return steps;
    // The place of each row in `after`: a proxy works this out at every row a source inserts, so it
    // stays a few passes over plain lists.
    const QList<int> afterPositions = PlacesIn(before, after);

    // Removals, from the last row up, so that the rows above keep their numbers.
    QList<int> kept; // for each row that stays, in the order it has: its place in `after`
    kept.reserve(before.size());
    QList<bool> gone(before.size(), false);
    for (int i = 0; i < before.size(); ++i)
        gone[i] = afterPositions.at(before.at(i)) < 0;
    for (int i = int(before.size()) - 1; i >= 0; --i)
    {
        if (!gone.at(i))
            continue;
        int first = i;
        while (first > 0 && gone.at(first - 1))
            --first;
        steps.append({OrderStep::Remove, first, i, 0});
        i = first;
    }
    for (int i = 0; i < before.size(); ++i)
    {
        if (!gone.at(i))
            kept.append(afterPositions.at(before.at(i)));
    }

    // Moves. Rows are named here by their place in `after`; `shown` is what the views have.
    QList<int> shown = kept;
    // (Rows only added or taken away keep their order: all of them stay.)
    const QList<bool> staying = std::is_sorted(kept.cbegin(), kept.cend()) ? QList<bool>(kept.size(), true)
                                                                          : LongestRisingRun(kept);
    QList<bool> settled(after.size(), false);
    QList<int> shownAt(after.size(), -1);
    for (int i = 0; i < shown.size(); ++i)
    {
        settled[shown.at(i)] = staying.at(i);
        shownAt[shown.at(i)] = i;
    }
    int previous = -1; // the last row of `after` that the views have, in `after`'s order
    for (int row = 0; row < after.size(); ++row)
    {
        if (shownAt.at(row) < 0)
            continue;
        if (settled.at(row))
        {
            previous = row;
            continue;
        }
        // This row and the ones after it in `after` that stand right behind it in the views and are
        // not settled either go together.
        const int from = shownAt.at(row);
        int last = from;
        int lastRow = row;
        while (last + 1 < shown.size() && shown.at(last + 1) == lastRow + 1 && !settled.at(lastRow + 1))
        {
            ++last;
            ++lastRow;
        }
        const int to = previous < 0 ? 0 : shownAt.at(previous) + 1;
        if (to < from || to > last + 1)
        {
            steps.append({OrderStep::Move, from, last, to});
            const int count = last - from + 1;
            QList<int> block = shown.mid(from, count);
            shown.remove(from, count);
            const int at = to > from ? to - count : to;
            shown.insert(at, count, 0);
            std::copy(block.cbegin(), block.cend(), shown.begin() + at);
            for (int i = std::min(from, at); i < std::max(last + 1, to); ++i)
                shownAt[shown.at(i)] = i;
        }
        for (int moved = row; moved <= lastRow; ++moved)
            settled[moved] = true;
        previous = lastRow;
        row = lastRow;
    }

    // Insertions, from the first row down: all rows before them are in place.
    for (int i = 0; i < after.size(); ++i)
    {
        if (shownAt.at(i) >= 0)
            continue;
        int last = i;
        while (last + 1 < after.size() && shownAt.at(last + 1) < 0)
            ++last;
        steps.append({OrderStep::Insert, i, last, 0});
        i = last;
    }
    return steps;
}

void ApplyOrderStep(QList<int> &rows, const OrderStep &step, const QList<int> &after)
{
    const int count = step.last - step.first + 1;
    switch (step.kind)
    {
    case OrderStep::Remove:
        rows.remove(step.first, count);
        break;
    case OrderStep::Move:
    {
        const QList<int> block = rows.mid(step.first, count);
        rows.remove(step.first, count);
        const int at = step.destination > step.first ? step.destination - count : step.destination;
        rows.insert(at, count, 0);
        std::copy(block.cbegin(), block.cend(), rows.begin() + at);
        break;
    }
    case OrderStep::Insert:
        rows.insert(step.first, count, 0);
        std::copy(after.cbegin() + step.first, after.cbegin() + step.last + 1, rows.begin() + step.first);
        break;
    }
}
} // namespace qqsfpm
