/*
 * Finds the patches between two lists of rows by walking both at once. The common prefix is
 * settled first, then a hash of the remaining keys tells where each row sits in either list. The
 * from-phase passes removed and already moved rows until it meets one that stays; the to-phase
 * then marks inserts and moves up to that same row. Neighbouring rows are gathered into runs. Not
 * all members are reset at the start, so an object serves one comparison.
 */
#include "QSDiffRunnerAlgo.h"

#include <QDebug>

#include <algorithm>

QList<QSPatch> QSDiffRunnerAlgo::compare(const QVariantList &from, const QVariantList &to)
{
    m_patches.clear();
    m_updatePatches.clear();
    m_from = from;
    m_to = to;
    if (m_keyField.isEmpty())
        return compareWithoutKey(from, to);

    const int n = int(m_from.size());
    const int m = int(m_to.size());
    preprocess();
    // When one list is a prefix of the other, preprocess() has already written the closing Insert
    // or Remove and set the skip count to the longer length, so that this test holds.
    if (m_skipped >= n && m_skipped >= m)
        return combine();

    if (!buildHashTable())
    {
        // A repeated key: replace what follows the common prefix as a whole, which always ends and
        // always turns a plain list into `to`.
        if (m_skipped < n)
            appendPatch(QSPatch::createRemove(m_skipped, n - 1), false);
        if (m_skipped < m)
            appendPatch(createInsertPatch(m_skipped, m - 1, m_to), false);
        return combine();
    }

    m_indexF = m_indexT = m_skipped;
    for (;;)
    {
        bool stoppedOnRow = false;
        while (m_indexF < n)
        {
            m_fromKey = m_fromKeys.at(m_indexF - m_skipped);
            QSAlgoTypes::State state = m_hash.value(m_fromKey);
            if (state.posT < 0)
            {
                markItemAtFromList(QSAlgoTypes::Remove, state);
                state.posF = m_indexF;
                m_hash.insert(m_fromKey, state);
                ++m_indexF;
            }
            else if (state.isMoved)
            {
                if (m_removeStart >= 0)
                    appendRemovePatches();
                updateTree();
                state.posF = m_indexF;
                m_hash.insert(m_fromKey, state);
                ++m_indexF;
            }
            else
            {
                if (m_removeStart >= 0)
                    appendRemovePatches();
                state.posF = m_indexF;
                m_hash.insert(m_fromKey, state);
                stoppedOnRow = true;
                break;
            }
        }
        if (!stoppedOnRow)
        {
            // With `from` used up, the rows left in `to` are all new: a row known to both lists
            // was either matched or marked as moved before this point.
            if (m_indexT < m)
            {
                appendPatch(createInsertPatch(m_indexT, m - 1, m_to), false);
                return combine();
            }
            break;
        }

        bool matched = false;
        while (m_indexT < m)
        {
            m_toKey = m_toKeys.at(m_indexT - m_skipped);
            QSAlgoTypes::State state = m_hash.value(m_toKey);
            if (state.posF < 0)
            {
                markItemAtToList(QSAlgoTypes::Insert, state);
                ++m_indexT;
            }
            else if (m_toKey == m_fromKey)
            {
                markItemAtToList(QSAlgoTypes::NoMove, state);
                ++m_indexT;
                ++m_indexF;
                matched = true;
                break;
            }
            else
            {
                markItemAtToList(QSAlgoTypes::Move, state);
                ++m_indexT;
            }
        }
        // With unique keys `to` always reaches the row that stopped the from-phase; should it run out
        // all the same, the walk ends here rather than loop.
        if (!matched)
            break;
    }

    QSAlgoTypes::State none;
    // The index past the end lets the last call close open runs without comparing items; `none`
    // has no row in `from` to read.
    m_indexT = m;
    markItemAtToList(QSAlgoTypes::NoMove, none);
    if (m_removeStart >= 0)
        appendRemovePatches();
    return combine();
}

QList<QSPatch> QSDiffRunnerAlgo::compareWithoutKey(const QVariantList &from, const QVariantList &to)
{
    QList<QSPatch> patches;
    const int n = int(from.size());
    const int m = int(to.size());
    for (int i = 0; i < std::max(n, m); ++i)
    {
        if (i < n && i < m)
        {
            const QVariantMap diff = compareMap(from.at(i).toMap(), to.at(i).toMap());
            if (!diff.isEmpty())
                patches.append(QSPatch(QSPatch::Update, i, i, 1, diff));
        }
        else if (i < n)
        {
            // Each removal pulls the next surplus row down to position m, so the position stays
            // the same: five rows against three give two removals, both at 3.
            patches.append(QSPatch(QSPatch::Remove, m, m, 1));
        }
        else
        {
            patches.append(QSPatch(QSPatch::Insert, i, i, 1, to.at(i).toMap()));
        }
    }
    return patches;
}

QVariantMap QSDiffRunnerAlgo::compareMap(const QVariantMap &before, const QVariantMap &after)
{
    QVariantMap diff;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
    {
        const auto found = before.constFind(it.key());
        if (found == before.cend() || found.value() != it.value())
            diff.insert(it.key(), it.value());
    }
    return diff;
}

QSPatch QSDiffRunnerAlgo::createInsertPatch(int from, int to, const QVariantList &source)
{
    return QSPatch(QSPatch::Insert, from, to, to - from + 1, source.mid(from, to - from + 1));
}

void QSDiffRunnerAlgo::preprocess()
{
    const int n = int(m_from.size());
    const int m = int(m_to.size());
    int p = 0;
    for (; p < std::min(n, m); ++p)
    {
        const QVariantMap before = m_from.at(p).toMap();
        const QVariantMap after = m_to.at(p).toMap();
        if (before.value(m_keyField) != after.value(m_keyField))
            break;
        const QVariantMap diff = compareMap(before, after);
        if (!diff.isEmpty())
            m_updatePatches.append(QSPatch::createUpdate(p, diff));
    }
    if (p == n && p < m)
    {
        appendPatch(createInsertPatch(p, m - 1, m_to), true);
        m_skipped = m;
    }
    else if (p == m && p < n)
    {
        appendPatch(QSPatch::createRemove(p, n - 1), true);
        m_skipped = n;
    }
    else
    {
        m_skipped = p;
    }
}

bool QSDiffRunnerAlgo::buildHashTable()
{
    const int n = int(m_from.size());
    const int m = int(m_to.size());
    m_hash.reserve((std::max(n, m) - m_skipped) * 2 + 100);
    bool unique = true;
    m_fromKeys.reserve(n - m_skipped);
    m_toKeys.reserve(m - m_skipped);
    for (int i = m_skipped; i < n; ++i)
    {
        const QString key = keyOf(m_from.at(i).toMap());
        m_fromKeys.append(key);
        if (m_hash.contains(key))
        {
            qWarning().noquote() << "QSDiffRunner.compare() - Duplicated or missing key.";
            unique = false;
        }
        QSAlgoTypes::State state;
        state.posF = i;
        m_hash.insert(key, state);
    }
    for (int j = m_skipped; j < m; ++j)
    {
        const QString key = keyOf(m_to.at(j).toMap());
        m_toKeys.append(key);
        auto found = m_hash.find(key);
        if (found != m_hash.end())
        {
            if (found->posT >= 0)
                unique = false;
            found->posT = j;
        }
        else
        {
            QSAlgoTypes::State state;
            state.posT = j;
            m_hash.insert(key, state);
        }
    }
    return unique;
}

void QSDiffRunnerAlgo::markItemAtFromList(QSAlgoTypes::Type type, QSAlgoTypes::State &state)
{
    Q_UNUSED(state);
    if (type == QSAlgoTypes::Remove)
    {
        // The start serves as the sign of an open run; the patch takes its position from m_indexT
        // and its length from the count.
        if (m_removeStart < 0)
            m_removeStart = m_indexF;
        ++m_removeCount;
        if (m_indexF == int(m_from.size()) - 1)
            appendRemovePatches();
        return;
    }
    if (m_removeStart >= 0)
        appendRemovePatches();
    if (type == QSAlgoTypes::Move)
        updateTree();
}

// At most one run stays open: an insert closes the pending move, and a move or a match closes the
// pending insert. Patches thus leave in the order of `to`, which their positions rely on. For a
// Move the caller must have set m_toKey, under which the state is stored.
void QSDiffRunnerAlgo::markItemAtToList(QSAlgoTypes::Type type, QSAlgoTypes::State &state)
{
    if (type == QSAlgoTypes::Insert)
    {
        if (m_insertStart < 0)
            m_insertStart = m_indexT;
        if (m_pendingMove.posF >= 0)
            appendMovePatch(m_pendingMove);
        return;
    }

    if (m_insertStart >= 0)
    {
        appendPatch(createInsertPatch(m_insertStart, m_indexT - 1, m_to), false);
        m_insertStart = -1;
    }

    if (type == QSAlgoTypes::NoMove)
    {
        if (m_pendingMove.posF >= 0)
            appendMovePatch(m_pendingMove);
    }
    else if (type == QSAlgoTypes::Move)
    {
        auto startRun = [&]() {
            m_pendingMove.posF = state.posF;
            // The rows of `from` still to be walked begin at m_indexT in the patched list, so row
            // posF lies posF - m_indexF places further on. Rows already pulled out ahead of it are
            // subtracted later, in appendMovePatch().
            m_pendingMove.from = state.posF + m_indexT - m_indexF;
            m_pendingMove.to = m_indexT;
            m_pendingMove.count = 1;
        };
        if (m_pendingMove.posF < 0)
        {
            startRun();
        }
        else if (state.posF == m_pendingMove.posF + m_pendingMove.count &&
                 m_indexT == m_pendingMove.to + m_pendingMove.count)
        {
            // From A B C D to C D A B, C opens a run at 2 with target 0; D, next to it in both
            // lists, extends it, giving one move of two rows from 2 to 0.
            ++m_pendingMove.count;
        }
        else
        {
            appendMovePatch(m_pendingMove);
            startRun();
        }
        // The from-phase later meets this row at its old place and must pass over it.
        state.isMoved = true;
        m_hash.insert(m_toKey, state);
    }

    if (m_indexT < int(m_to.size()))
    {
        m_toItem = m_to.at(m_indexT).toMap();
        m_fromItem = m_from.at(state.posF).toMap();
        const QVariantMap diff = compareMap(m_fromItem, m_toItem);
        if (!diff.isEmpty())
            m_updatePatches.append(QSPatch(QSPatch::Update, m_indexT, m_indexT, 1, diff));
    }
}

void QSDiffRunnerAlgo::appendPatch(const QSPatch &patch, bool merge)
{
    if (merge && !m_patches.isEmpty() && m_patches.last().canMerge(patch))
        m_patches.last().merge(patch);
    else
        m_patches.append(patch);
}

void QSDiffRunnerAlgo::appendRemovePatches()
{
    // The patched list begins with m_indexT finished rows and the run comes right after them.
    // Going from A B C to C removes two rows at 0.
    appendPatch(QSPatch::createRemove(m_indexT, m_indexT + m_removeCount - 1), false);
    m_removeStart = -1;
    m_removeCount = 0;
}

// Turns the pending run into a patch and clears it. Earlier moves took rows out from ahead of this
// one, so their number comes off the start position. From A B C D to B D A C, D starts at 3 + 1 -
// 0 = 4; B, once ahead of it, has already moved, so the patch reads 3.
void QSDiffRunnerAlgo::appendMovePatch(QSAlgoTypes::MoveOp &moveOp)
{
    QSPatch patch(QSPatch::Move, moveOp.from, moveOp.to, moveOp.count);
    QSTreeNode *node = m_tree.insert(moveOp.posF, moveOp.count);
    const int earlier = m_tree.countLessThan(node);
    if (earlier > 0)
        patch.setFrom(patch.from() - earlier);
    appendPatch(patch, true);
    moveOp.posF = moveOp.from = moveOp.to = -1;
    moveOp.count = 1;
}

// Drops moved rows that the from-phase has reached. Advancing m_indexF past such a row already
// lowers the computed start of later moves by one, so leaving it in the tree would subtract it
// twice.
void QSDiffRunnerAlgo::updateTree()
{
    while (m_tree.root() && m_tree.min() <= m_indexF)
        m_tree.remove(m_tree.min());
}

// Updates address rows by their final position, so they must follow the structural patches.
QList<QSPatch> QSDiffRunnerAlgo::combine()
{
    return m_patches + m_updatePatches;
}

QString QSDiffRunnerAlgo::keyOf(const QVariantMap &row) const
{
    return row.value(m_keyField).toString();
}
