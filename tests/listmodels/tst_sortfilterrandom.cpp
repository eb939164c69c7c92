// The sort and filter proxy model under random mixes of every kind of source change (layout changes
// included) with filter, sorter, proxy-role and role changes, delayed and direct, with
// dynamicSortFilter on and off, watched by a fatal model tester and by a view that knows only what
// the notifications told it. Seeded: TESS_SORTFILTER_SEED repeats a run.

#include "FilterContainerFilter.h"
#include "JoinRole.h"
#include "OrderChange.h"
#include "QQmlSortFilterProxyModel.h"
#include "RangeFilter.h"
#include "ReorderableRows.h"
#include "RoleSorter.h"
#include "ValueFilter.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace qqsfpm;

namespace
{
// The roles by which the proxy, its sorters and its filters see an Item_t. The uid is read only by
// the test, to tell rows apart through data().
enum Role_e
{
    UidRole = Qt::UserRole + 1,
    RankRole,
    ShownRole,
    KeyRole,
    GroupRole
};

// A source row. The uid is unique and stays with the item for good, so it serves as the row's
// identity; the other values are drawn anew at will and may tie.
struct Item_t
{
    int uid = 0;
    int rank = 0;
    bool shown = true;
    int key = 0;
    int group = 0;
};

/// A list of items that changes in every way a source model can: rows in, out and moved (several
/// at a time), values of several rows in one notification, layout changes and resets.
class SourceModel : public ReorderableRows<QAbstractListModel, Item_t>
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        const Item_t &item = items.at(index.row());
        switch (role)
        {
        case UidRole:
            return item.uid;
        case RankRole:
            return item.rank;
        case ShownRole:
            return item.shown;
        case KeyRole:
            return item.key;
        case GroupRole:
            return item.group;
        default:
            return QVariant();
        }
    }

    // The sorters, the filters and the proxy role are given these names, so the strings must match
    // theirs.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{UidRole, "uid"}, {RankRole, "rank"}, {ShownRole, "shown"}, {KeyRole, "key"}, {GroupRole, "group"}};
    }

    // Rows go in before row `at`, or at the end where `at` is the row count. The added list must
    // not be empty: beginInsertRows() would get a last row before its first.
    void insertItems(int at, const QList<Item_t> &added)
    {
        beginInsertRows(QModelIndex(), at, at + int(added.size()) - 1);
        for (int i = 0; i < added.size(); ++i)
            items.insert(at + i, added.at(i));
        endInsertRows();
    }

    void removeItems(int first, int count)
    {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        items.remove(first, count);
        endRemoveRows();
    }

    /// Rows first .. first + count - 1 go before row `destination` (numbered before the move).
    void moveItems(int first, int count, int destination)
    {
        // Qt refuses a destination inside the block or right behind it, as nothing would move; the
        // items are then left alone too.
        if (!beginMoveRows(QModelIndex(), first, first + count - 1, QModelIndex(), destination))
            return;
        const QList<Item_t> block = items.mid(first, count);
        items.remove(first, count);
        // Taking the block out shifts the rows behind it. Moving rows 1 and 2 before row 5 puts
        // them at 5 - 2 = 3, which turns 0 1 2 3 4 5 into 0 3 4 1 2 5.
        const int at = destination > first ? destination - count : destination;
        for (int i = 0; i < count; ++i)
            items.insert(at + i, block.at(i));
        endMoveRows();
    }

    void resetItems(const QList<Item_t> &all)
    {
        beginResetModel();
        items = all;
        endResetModel();
    }

    /// Changes rows first .. last and tells it in one notification.
    template <typename Change> void changeItems(int first, int last, QList<int> roles, Change change)
    {
        // Every row is changed before the one signal goes out, so a listener sees the final
        // values. An empty list of roles means, by Qt's rule, that any role may have changed.
        for (int row = first; row <= last; ++row)
            change(items[row]);
        emit dataChanged(index(first), index(last), roles);
    }
};

/// What a view knows of the proxy: only what its notifications said. After each one it compares
/// that with the rows the proxy holds, and notes the first difference.
class Mirror : public QObject
{
public:
    // The uid of each row as told, in the proxy's order.
    QList<int> uids;
    // The first difference alone is kept: those after it may be mere consequences.
    QString failure;
    /// The rows whose removal was told during the current round.
    QSet<int> removed;
    // Set by the test around a reset of the source; the proxy may reset at no other time.
    bool sourceResetting = false;
    /// The hint of the source's layout change under way; the proxy must pass it on.
    std::optional<QAbstractItemModel::LayoutChangeHint> sourceLayoutHint;
    /// Layout changes of the proxy's own, outside a source's.
    int ownLayoutChanges = 0;

    // Copies the rows once and from then on follows the notifications, so it has to be made when
    // the proxy is settled. It keeps references to the proxy and the source and must not outlive
    // them.
    Mirror(QQmlSortFilterProxyModel &proxy, const SourceModel &source) : m_proxy(proxy), m_source(source)
    {
        uids = held();
        // The notice has to come while the proxy still has its old count. A first row equal to the
        // count is allowed and means an insertion at the end.
        connect(&proxy, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first) {
            expect(m_proxy.rowCount() == uids.size(), "rowsAboutToBeInserted: the count moved before the notice");
            expect(first >= 0 && first <= uids.size(),
                   QStringLiteral("insertion at %1 of %2").arg(first).arg(uids.size()));
        });
        // The new rows are read from the proxy in rising order, so each lands at its final place.
        // The comparison then shows whether the rows around them stayed as they were.
        connect(&proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                uids.insert(row, uidAt(row));
            compare("rowsInserted");
        });
        // The uids have to be noted now, while they are still in the list. The loop has its own
        // bound because expect() only records a bad range and lets the code go on.
        connect(
            &proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
                expect(m_proxy.rowCount() == uids.size(), "rowsAboutToBeRemoved: the count moved before the notice");
                expect(first >= 0 && last < uids.size(),
                       QStringLiteral("removal of %1 .. %2 of %3").arg(first).arg(last).arg(uids.size()));
                compare("rowsAboutToBeRemoved");
                for (int row = first; row <= last && row < uids.size(); ++row)
                    removed.insert(uids.at(row));
            });
        // A range that does not fit is not applied to the list; the notice before the removal has
        // already recorded it as a failure.
        connect(&proxy, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            if (first >= 0 && last < uids.size())
                uids.remove(first, last - first + 1);
            compare("rowsRemoved");
        });
        connect(&proxy, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [this](const QModelIndex &, int first, int last) {
                    expect(first >= 0 && last < uids.size(),
                           QStringLiteral("move of %1 .. %2 of %3").arg(first).arg(last).arg(uids.size()));
                    compare("rowsAboutToBeMoved");
                });
        // The destination is numbered before the move, as in moveItems(), so it drops by the size
        // of the block when the block came from above it.
        connect(&proxy, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                    const int count = last - first + 1;
                    const QList<int> block = uids.mid(first, count);
                    uids.remove(first, count);
                    const int at = destination > first ? destination - count : destination;
                    for (int i = 0; i < count; ++i)
                        uids.insert(at + i, block.at(i));
                    compare("rowsMoved");
                });
        // Keeps a persistent index for every row, in step with the uids: entry i belongs to
        // uids[i]. Qt requires the proxy to update these indexes during the change, and
        // layoutChanged reads the new places from them.
        connect(&proxy, &QAbstractItemModel::layoutAboutToBeChanged, this,
                [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                    // During a source's layout change the hint must be the source's; a re-sort by
                    // the proxy itself must say that only the rows were sorted.
                    expect(hint == sourceLayoutHint.value_or(QAbstractItemModel::VerticalSortHint),
                           QStringLiteral("layoutAboutToBeChanged with hint %1").arg(int(hint)));
                    compare("layoutAboutToBeChanged");
                    m_beforeLayout.clear();
                    for (int row = 0; row < uids.size(); ++row)
                        m_beforeLayout.append(QPersistentModelIndex(m_proxy.index(row, 0)));
                });
        connect(&proxy, &QAbstractItemModel::layoutChanged, this,
                [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                    expect(hint == sourceLayoutHint.value_or(QAbstractItemModel::VerticalSortHint),
                           QStringLiteral("layoutChanged with hint %1").arg(int(hint)));
                    // The first one during a source's layout change is the source's, passed on.
                    if (sourceLayoutHint)
                        sourceLayoutHint.reset();
                    else
                        ++ownLayoutChanges;
                    // The rows keep their identities; only their places change.
                    QList<int> placed(m_proxy.rowCount(), 0);
                    // With uids 7 8 9 whose indexes now stand at rows 2, 0 and 1, the new order
                    // becomes 8 9 7.
                    for (int i = 0; i < m_beforeLayout.size(); ++i)
                    {
                        const QPersistentModelIndex &index = m_beforeLayout.at(i);
                        if (!index.isValid())
                        {
                            fail(QStringLiteral("layoutChanged lost the row of %1").arg(uids.value(i)));
                            continue;
                        }
                        placed[index.row()] = uids.value(i);
                    }
                    expect(m_beforeLayout.size() == m_proxy.rowCount(), "layoutChanged changed the count");
                    uids = placed;
                    m_beforeLayout.clear();
                    compare("layoutChanged");
                });
        connect(&proxy, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { expect(sourceResetting, "the proxy reset while its source did not"); });
        // A reset ends all persistent indexes, so every row shown counts as removed. The new rows
        // are then copied from the proxy, as the notification tells nothing about them.
        connect(&proxy, &QAbstractItemModel::modelReset, this, [this] {
            for (int uid : std::as_const(uids))
                removed.insert(uid);
            uids = held();
        });
        // A change of data may not come with a silent change of place, so the whole order is
        // compared as well.
        connect(&proxy, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    expect(topLeft.row() >= 0 && bottomRight.row() < uids.size(),
                           QStringLiteral("dataChanged %1 .. %2 of %3")
                               .arg(topLeft.row())
                               .arg(bottomRight.row())
                               .arg(uids.size()));
                    compare("dataChanged");
                });
    }

    // The uids the proxy holds at this moment, read row by row, independent of what the
    // notifications told.
    QList<int> held() const
    {
        QList<int> result;
        for (int row = 0; row < m_proxy.rowCount(); ++row)
            result.append(uidAt(row));
        return result;
    }

    void expect(bool condition, const QString &what)
    {
        if (!condition)
            fail(what);
    }

    // A failure is recorded and not raised: most calls come from slots, where a QFAIL would leave
    // only the slot and not the test function. The test looks at the text later, through check().
    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure = what;
    }

private:
    /// The uid of the source row that the proxy maps its row to (what its data() reads), read
    /// without a variant: the comparison after every notice is the bulk of the test's own work.
    int uidAt(int row) const
    {
        // A row without a source row gives -1, which is no item's uid since they count up from 0.
        const int sourceRow = m_proxy.mapToSource(row);
        return sourceRow >= 0 && sourceRow < m_source.items.size() ? m_source.items.at(sourceRow).uid : -1;
    }

    /// The rows told against the rows held.
    void compare(const char *when)
    {
        // The counts are compared first, and the loop runs only where they agree. The lists for
        // the message are built on a difference alone, as this runs after nearly every notice.
        bool same = m_proxy.rowCount() == uids.size();
        for (int row = 0; same && row < uids.size(); ++row)
            same = uidAt(row) == uids.at(row);
        if (!same)
        {
            const QList<int> now = held();
            QStringList told, hold;
            for (int uid : std::as_const(uids))
                told << QString::number(uid);
            for (int uid : now)
                hold << QString::number(uid);
            fail(QStringLiteral("after %1 the views were told [%2] but the proxy holds [%3]")
                     .arg(QLatin1String(when), told.join(' '), hold.join(' ')));
        }
    }

    QQmlSortFilterProxyModel &m_proxy;
    const SourceModel &m_source;
    QList<QPersistentModelIndex> m_beforeLayout;
};
} // namespace

class tst_SortFilterRandom : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void randomChangesKeepTheViewsTrue_data();
    void randomChangesKeepTheViewsTrue();
};

// Runs before each data row, as the setting lasts for one test function only. From here on any
// warning fails the row.
void tst_SortFilterRandom::init()
{
    // The proxy warns when what it holds is not what it worked out, or not sorted where it counts on
    // that.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// `fewest` and `most` bound the number of source rows; `ranks` and `keys` are how many different
// values there are to draw from, so small numbers make many ties.
void tst_SortFilterRandom::randomChangesKeepTheViewsTrue_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("rounds");
    // Small lists with few distinct values: many ties, many kinds of change per row.
    QTest::newRow("delayed") << true << 40 << 80 << 20 << 6 << 1800;
    QTest::newRow("direct") << false << 40 << 80 << 20 << 6 << 1800;
    // Lists long enough, with values distinct enough, that a re-sort is told as one layout change
    // rather than row by row: past about 250 rows shown, with a fifth of the rows filtered out.
    QTest::newRow("delayed, long") << true << 400 << 500 << 1000 << 1000 << 80;
    QTest::newRow("direct, long") << false << 400 << 500 << 1000 << 1000 << 80;
}

void tst_SortFilterRandom::randomChangesKeepTheViewsTrue()
{
    QFETCH(bool, delayed);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(int, ranks);
    QFETCH(int, keys);
    QFETCH(int, rounds);
    // The seed is printed before anything else happens, so that even a run aborted by a fatal
    // tester can be repeated. Every choice below comes from this one generator: an added or moved
    // draw makes an old seed give another run.
    const QByteArray given = qgetenv("TESS_SORTFILTER_SEED");
    const quint32 seed = given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
    qInfo("seed %u (TESS_SORTFILTER_SEED=%u repeats this run)", seed, seed);
    QRandomGenerator random(seed);

    int nextUid = 0;
    // The uid counter is never set back, not even for a reset, so no uid returns with another row.
    // About one item in five is not shown.
    auto newItem = [&] {
        Item_t item;
        item.uid = nextUid++;
        item.rank = int(random.bounded(ranks));
        item.shown = random.bounded(5) != 0;
        item.key = int(random.bounded(keys));
        item.group = int(random.bounded(3));
        return item;
    };
    auto newItems = [&](int count) {
        QList<Item_t> items;
        for (int i = 0; i < count; ++i)
            items.append(newItem());
        return items;
    };

    SourceModel source;
    // Set without a notification, as nothing listens yet. The long lists start with 450 rows, of
    // which about 360 are shown.
    source.items = newItems((fewest + most) / 2);
    QAbstractItemModelTester sourceTester(&source, QAbstractItemModelTester::FailureReportingMode::Fatal);

    QQmlSortFilterProxyModel proxy;
    proxy.setDelayed(delayed);
    proxy.setSourceModel(&source);
    auto *byRank = new RoleSorter(&proxy);
    byRank->setRoleName(QStringLiteral("rank"));
    auto *byKey = new RoleSorter(&proxy);
    byKey->setRoleName(QStringLiteral("key"));
    // A proxy role, "group-key", and a sorter on it.
    auto *tier = new JoinRole(&proxy);
    tier->setName(QStringLiteral("tier"));
    tier->setRoleNames({QStringLiteral("group"), QStringLiteral("key")});
    tier->setSeparator(QStringLiteral("-"));
    auto *byTier = new RoleSorter(&proxy);
    byTier->setRoleName(QStringLiteral("tier"));
    byTier->setEnabled(false);
    auto *shownOnly = new ValueFilter(&proxy);
    shownOnly->setRoleName(QStringLiteral("shown"));
    shownOnly->setValue(true);
    auto *rankRange = new RangeFilter(&proxy);
    rankRange->setRoleName(QStringLiteral("rank"));
    rankRange->setEnabled(false);
    // With equal priorities the sorters count in the order they are appended, which expected()
    // repeats in its own list.
    proxy.appendSorter(byRank);
    proxy.appendSorter(byKey);
    proxy.appendSorter(byTier);
    proxy.appendProxyRole(tier);
    // The range sits in a container, as a search box's filters do: whether a change of a row's roles
    // can show or hide it is asked through the container.
    auto *rankRangeHolder = new AllOfFilter(&proxy);
    rankRangeHolder->appendFilter(rankRange);
    proxy.appendFilter(shownOnly);
    proxy.appendFilter(rankRangeHolder);
    proxy.componentComplete();
    // The work put off by a delayed proxy is done before the tester and the mirror are attached,
    // so both start from a settled model.
    QCoreApplication::processEvents();
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror mirror(proxy, source);

    // What the proxy should show, worked out here from the source and the settings.
    auto accepts = [&](const Item_t &item) {
        // No filter value means no such filter. The filter role is only ever set to group, so only
        // the group is compared.
        if (proxy.filterValue().isValid() && proxy.filterValue().toInt() != item.group)
            return false;
        // The first comparison is true where the item fails the filter. Inversion turns that
        // round: a shown item, against a value of true, passes normally and is refused when
        // inverted.
        if (shownOnly->enabled() && (item.shown != shownOnly->value().toBool()) != shownOnly->inverted())
            return false;
        if (rankRange->enabled())
        {
            // An unset bound is open and a set one belongs to the range: from 5 to 12, a rank of
            // 12 is inside.
            const bool inside =
                (!rankRange->minimumValue().isValid() || item.rank >= rankRange->minimumValue().toInt()) &&
                (!rankRange->maximumValue().isValid() || item.rank <= rankRange->maximumValue().toInt());
            if (inside == rankRange->inverted())
                return false;
        }
        return true;
    };
    // The uids in the order the proxy should show them, worked out from nothing but the source
    // items and the settings, with a full sort each time. `rows` holds source row numbers until
    // the end.
    auto expected = [&] {
        QList<int> rows;
        for (int row = 0; row < source.items.size(); ++row)
        {
            if (accepts(source.items.at(row)))
                rows.append(row);
        }
        QList<RoleSorter *> ordered{byRank, byKey, byTier};
        // A higher priority is compared earlier; a stable sort keeps equal ones in the order of
        // the list.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Sorter *a, const Sorter *b) { return a->priority() > b->priority(); });
        // The settings are read once, not at every comparison.
        struct Level_t
        {
            const RoleSorter *sorter = nullptr;
            bool ascending = true;
        };
        QList<Level_t> levels;
        for (const RoleSorter *sorter : ordered)
        {
            if (sorter->enabled())
                levels.append({sorter, sorter->sortOrder() == Qt::AscendingOrder});
        }
        const bool groupFirst = tier->roleNames().constFirst() == QStringLiteral("group");
        const QString separator = tier->separator();
        // The proxy role is text and sorts as text: "2-10" comes before "2-9".
        auto tierOf = [&](const Item_t &item) {
            return groupFirst ? QStringLiteral("%1%2%3").arg(item.group).arg(separator).arg(item.key)
                              : QStringLiteral("%1%2%3").arg(item.key).arg(separator).arg(item.group);
        };
        // The sort role, where one is set, goes ahead of all sorters. Until a round sets it, both
        // of these are false.
        const bool byGroup = proxy.sortRoleName() == QStringLiteral("group");
        const bool byKey = proxy.sortRoleName() == QStringLiteral("key");
        const bool ascending = proxy.ascendingSortOrder();
        std::stable_sort(rows.begin(), rows.end(), [&](int left, int right) {
            const Item_t &l = source.items.at(left);
            const Item_t &r = source.items.at(right);
            // Equal values have to be ruled out first: with a descending order the comparison of
            // two equal ones would be true both ways, which std::stable_sort does not allow.
            if (byGroup && l.group != r.group)
                return (l.group < r.group) == ascending;
            if (byKey && l.key != r.key)
                return (l.key < r.key) == ascending;
            for (const Level_t &level : std::as_const(levels))
            {
                if (level.sorter == byTier)
                {
                    const QString lt = tierOf(l);
                    const QString rt = tierOf(r);
                    if (lt != rt)
                        return (lt < rt) == level.ascending;
                    continue;
                }
                const int lv = level.sorter == byRank ? l.rank : l.key;
                const int rv = level.sorter == byRank ? r.rank : r.key;
                if (lv != rv)
                    return (lv < rv) == level.ascending;
            }
            // Rows that tie on every level stay in source order, which leaves a single right
            // answer.
            return left < right;
        });
        // A descending proxy turns the whole list round, ties included, so tied rows then run from
        // the last source row to the first. A sorter's own order turns only its level.
        if (proxy.sortOrder() == Qt::DescendingOrder)
            std::reverse(rows.begin(), rows.end());
        QList<int> uids;
        for (int row : rows)
            uids.append(source.items.at(row).uid);
        return uids;
    };
    // The whole order the other way round: every row but one moves.
    auto reverseAll = [&] {
        proxy.sort(0, proxy.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    };

    // QFAIL returns from the lambda alone, so each caller asks currentTestFailed() and leaves by
    // itself.
    auto check = [&](int round, const QString &when) {
        if (!mirror.failure.isEmpty())
            QFAIL(
                qPrintable(QStringLiteral("seed %1, round %2, %3: %4").arg(seed).arg(round).arg(when, mirror.failure)));
    };

    QVERIFY(SameOrder(mirror.uids, expected()));
    for (int round = 0; round < rounds; ++round)
    {
        // Cleared together with the making of new persistent indexes, so that it covers the same
        // span of changes as they do.
        mirror.removed.clear();
        // The persistent index of every row shown must follow its row.
        QHash<int, QPersistentModelIndex> persistent;
        // The mirror agreed with the proxy at the end of the last round, so its uids name the
        // proxy's rows here.
        for (int row = 0; row < proxy.rowCount(); ++row)
            persistent.insert(mirror.uids.at(row), QPersistentModelIndex(proxy.index(row, 0)));

        const int changes = 1 + int(random.bounded(4));
        QStringList done;
        // In a long list, now and then, a reordering past the point where it is told as one layout
        // change, applied before the other changes of the round (they may filter out too many rows
        // for it: the first round's is one layout change whatever the seed).
        if (ranks > 100 && round % 10 == 0)
        {
            reverseAll();
            QCoreApplication::processEvents();
            done << QStringLiteral("reversed");
        }
        for (int change = 0; change < changes; ++change)
        {
            const int rows = int(source.items.size());
            // Cases 3 and 4 share a body, which makes rank changes twice as likely; 11 has no
            // label and lands in the default.
            switch (random.bounded(15))
            {
            case 0: {
                if (rows >= most)
                    break;
                // One to three rows, and no more than fit: bounded() excludes its limit, so 79
                // rows with a `most` of 80 give bounded(1) = 0 and a count of 1.
                const int count = 1 + int(random.bounded(std::min(3, most - rows)));
                const int at = int(random.bounded(rows + 1));
                source.insertItems(at, newItems(count));
                done << QStringLiteral("insert %1 at %2").arg(count).arg(at);
                break;
            }
            case 1: {
                // The source keeps at least `fewest` rows, so the draws of a row in the other
                // cases never get an empty range.
                if (rows <= fewest)
                    break;
                const int count = 1 + int(random.bounded(std::min(3, rows - fewest)));
                const int first = int(random.bounded(rows - count + 1));
                source.removeItems(first, count);
                done << QStringLiteral("remove %1 at %2").arg(count).arg(first);
                break;
            }
            case 2: {
                const int count = 1 + int(random.bounded(3));
                const int first = int(random.bounded(rows - count + 1));
                int destination = int(random.bounded(rows + 1));
                // A destination within the block or right behind it is no move, so it goes to the
                // front or the end instead. That still fails for a block already there: of 40
                // rows, rows 38 and 39 with destination 39 get 40, and the move is dropped.
                if (destination >= first && destination <= first + count)
                    destination = destination <= first ? 0 : rows;
                if (destination >= first && destination <= first + count)
                    break;
                source.moveItems(first, count, destination);
                done << QStringLiteral("move %1 at %2 to %3").arg(count).arg(first).arg(destination);
                break;
            }
            case 3:
            case 4: {
                const int first = int(random.bounded(rows));
                const int last = std::min(rows - 1, first + int(random.bounded(4)));
                source.changeItems(first, last, {RankRole},
                                   [&](Item_t &item) { item.rank = int(random.bounded(ranks)); });
                done << QStringLiteral("ranks of %1 .. %2").arg(first).arg(last);
                break;
            }
            case 5: {
                const int row = int(random.bounded(rows));
                // Both roles in one notification: the row may enter or leave the filter and need
                // another place at the same time.
                source.changeItems(row, row, {ShownRole, KeyRole}, [&](Item_t &item) {
                    item.shown = !item.shown;
                    item.key = int(random.bounded(keys));
                });
                done << QStringLiteral("shown and key of %1").arg(row);
                break;
            }
            case 6: {
                // A reset gives up all rows and indexes, so it is kept rare: one in twenty of
                // these draws.
                if (random.bounded(20) != 0)
                    break;
                // The flag covers just the call, so the proxy has to pass the reset on at once,
                // even when delayed.
                mirror.sourceResetting = true;
                source.resetItems(newItems(fewest + int(random.bounded(most - fewest + 1))));
                mirror.sourceResetting = false;
                done << QStringLiteral("reset");
                break;
            }
            case 7: {
                RoleSorter *sorter = QList<RoleSorter *>{byRank, byKey, byTier}.at(int(random.bounded(3)));
                switch (random.bounded(3))
                {
                case 0:
                    sorter->setSortOrder(sorter->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder);
                    break;
                case 1:
                    sorter->setEnabled(!sorter->enabled());
                    break;
                default:
                    // Priorities from 0 to 2 for three sorters tie often, which brings the order
                    // of appending into play.
                    sorter->setPriority(int(random.bounded(3)));
                    break;
                }
                done << QStringLiteral("sorter %1").arg(sorter->roleName());
                break;
            }
            case 8: {
                switch (random.bounded(4))
                {
                case 0:
                    shownOnly->setInverted(!shownOnly->inverted());
                    break;
                case 1:
                    shownOnly->setEnabled(!shownOnly->enabled());
                    break;
                case 2:
                    rankRange->setEnabled(!rankRange->enabled());
                    break;
                default:
                    // The minimum comes from the lower half and the maximum from the upper, so the
                    // range is never empty: with 20 ranks, 0 to 9 and 10 to 19.
                    rankRange->setMinimumValue(int(random.bounded(ranks / 2)));
                    rankRange->setMaximumValue(int(ranks / 2 + random.bounded(ranks / 2)));
                    rankRange->setInverted(random.bounded(4) == 0);
                    break;
                }
                done << QStringLiteral("filter");
                break;
            }
            case 9: {
                switch (random.bounded(3))
                {
                case 0:
                    // A name that names no role would change nothing until the next re-sort: the
                    // sort role goes between two that exist.
                    proxy.setSortRoleName(proxy.sortRoleName() == QStringLiteral("group") ? QStringLiteral("key")
                                                                                          : QStringLiteral("group"));
                    break;
                case 1:
                    proxy.setAscendingSortOrder(!proxy.ascendingSortOrder());
                    break;
                default:
                    proxy.setFilterRoleName(QStringLiteral("group"));
                    proxy.setFilterValue(random.bounded(3) ? QVariant() : QVariant(int(random.bounded(3))));
                    break;
                }
                done << QStringLiteral("roles");
                break;
            }
            case 10: {
                // Settle in the middle of a round: part of the changes are applied, part queued.
                QCoreApplication::processEvents();
                done << QStringLiteral("settle");
                break;
            }
            case 12: {
                // The source orders its rows anew (shuffled, or by uid) and tells it as a layout change.
                QList<int> order(rows);
                std::iota(order.begin(), order.end(), 0);
                const bool byUid = random.bounded(2) == 0;
                if (byUid)
                    std::sort(order.begin(), order.end(), [&](int left, int right) {
                        return source.items.at(left).uid > source.items.at(right).uid;
                    });
                else
                    std::shuffle(order.begin(), order.end(), random);
                const auto hint =
                    random.bounded(2) ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint;
                // The mirror checks the hint against this one and clears it at the first
                // layoutChanged. A value still there after the call means that the proxy told
                // nothing; it is then cleared so that later layout changes count as the proxy's
                // own.
                mirror.sourceLayoutHint = hint;
                source.reorder(order, hint);
                mirror.expect(!mirror.sourceLayoutHint, "the source's layout change was not passed on");
                mirror.sourceLayoutHint.reset();
                done << QStringLiteral("source layout %1 (hint %2)")
                            .arg(byUid ? QStringLiteral("by uid") : QStringLiteral("shuffled"))
                            .arg(int(hint));
                break;
            }
            case 13: {
                const int what = int(random.bounded(3));
                if (what == 0)
                {
                    // Off, the rows stay where they are when their data changes, until turned on again.
                    proxy.setDynamicSortFilter(!proxy.dynamicSortFilter());
                    done << QStringLiteral("dynamicSortFilter %1").arg(proxy.dynamicSortFilter());
                }
                else if (what == 1)
                {
                    reverseAll();
                    done << QStringLiteral("reversed");
                }
                else
                {
                    QStringList names = tier->roleNames();
                    std::reverse(names.begin(), names.end());
                    // From "group-key" to "key-group" or back: group 2 and key 10 turn from "2-10"
                    // into "10-2". The lambda tierOf follows by looking at the first name.
                    tier->setRoleNames(names);
                    done << QStringLiteral("proxy role %1").arg(names.join(' '));
                }
                break;
            }
            case 14: {
                // The group, read only by the proxy role, the sort role and the filter role when
                // they are in use; now and then told without roles (any may have changed).
                const int first = int(random.bounded(rows));
                const int last = std::min(rows - 1, first + int(random.bounded(3)));
                const bool unnamed = random.bounded(4) == 0;
                source.changeItems(first, last, unnamed ? QList<int>() : QList<int>{GroupRole},
                                   [&](Item_t &item) { item.group = int(random.bounded(3)); });
                done << QStringLiteral("groups of %1 .. %2%3")
                            .arg(first)
                            .arg(last)
                            .arg(unnamed ? QStringLiteral(", roles untold") : QString());
                break;
            }
            default: {
                // Unlike case 3, each row has a notification of its own, and the same row may be
                // drawn twice.
                for (int i = 0; i < 3; ++i)
                {
                    const int row = int(random.bounded(rows));
                    source.changeItems(row, row, {RankRole},
                                       [&](Item_t &item) { item.rank = int(random.bounded(ranks)); });
                }
                done << QStringLiteral("three single ranks");
                break;
            }
            }
            // Only the mirror's record is looked at here: a delayed proxy may still have changes
            // queued, so the order is compared with expected() at the end of the round.
            check(round, done.join(", "));
            if (QTest::currentTestFailed())
                return;
        }
        QCoreApplication::processEvents();
        const QString what = done.join(", ");
        check(round, what);
        if (QTest::currentTestFailed())
            return;
        if (!proxy.dynamicSortFilter())
        {
            // The rows may be out of order and out of the filter: what the views were told is all
            // there is to check, and that every persistent index still shows its row.
            if (!SameOrder(mirror.uids, mirror.held()))
                QFAIL(qPrintable(QStringLiteral("seed %1, round %2, %3: the views were told other rows")
                                     .arg(seed)
                                     .arg(round)
                                     .arg(what)));
            for (auto it = persistent.cbegin(); it != persistent.cend(); ++it)
            {
                // An index still valid must be on the row with its uid; one that was lost is right
                // only if the removal of its row was told in this round.
                if (it.value().isValid() ? it.value().data(UidRole).toInt() != it.key()
                                         : !mirror.removed.contains(it.key()))
                    QFAIL(qPrintable(QStringLiteral("seed %1, round %2, %3: the persistent index of %4 went astray")
                                         .arg(seed)
                                         .arg(round)
                                         .arg(what)
                                         .arg(it.key())));
            }
            continue;
        }
        const QList<int> wanted = expected();
        // Both lists are needed: the mirror shows what was told, held() what is there, and a
        // change without a notification would make them differ.
        if (!SameOrder(mirror.uids, wanted) || !SameOrder(mirror.held(), wanted))
        {
            QFAIL(qPrintable(QStringLiteral("seed %1, round %2, %3: the proxy holds %4 rows, the views were told %5, "
                                            "%6 should be shown")
                                 .arg(seed)
                                 .arg(round)
                                 .arg(what)
                                 .arg(mirror.held().size())
                                 .arg(mirror.uids.size())
                                 .arg(wanted.size())));
        }
        QCOMPARE(proxy.count(), int(wanted.size()));
        for (auto it = persistent.cbegin(); it != persistent.cend(); ++it)
        {
            const QPersistentModelIndex &index = it.value();
            if (index.isValid())
            {
                // The index has to follow its uid, and the row must be one that passes the filters
                // now.
                if (index.data(UidRole).toInt() != it.key() || !wanted.contains(it.key()))
                    QFAIL(qPrintable(QStringLiteral("seed %1, round %2, %3: the persistent index of %4 is on the row "
                                                    "of %5")
                                         .arg(seed)
                                         .arg(round)
                                         .arg(what)
                                         .arg(it.key())
                                         .arg(index.data(UidRole).toInt())));
            }
            else if (!mirror.removed.contains(it.key()))
            {
                // A row that was taken out and shown again within the round loses its index
                // rightly, as its removal was noted.
                QFAIL(qPrintable(QStringLiteral("seed %1, round %2, %3: the persistent index of %4 was lost, but its "
                                                "row was never removed")
                                     .arg(seed)
                                     .arg(round)
                                     .arg(what)
                                     .arg(it.key())));
            }
        }
    }
    // The long lists are there for the re-sort told as one layout change; without this check the
    // run could pass and never reach it.
    if (ranks > 100)
        QVERIFY2(mirror.ownLayoutChanges > 0, "no re-sort was told as one layout change");
}

QTEST_GUILESS_MAIN(tst_SortFilterRandom)
#include "tst_sortfilterrandom.moc"
