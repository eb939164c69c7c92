// The sort and filter proxy model over 10 000 attribute-map rows: sorting with two string sorters,
// re-filtering after a search-text change, a burst of store writes in delayed mode, and the reversal
// of 4 000 rows with and without 4 000 persistent indexes on the proxy; and the connected
// transmitters' list at its heartbeat: 1 000 rows sorted by id under a search box, whose live
// values (signal, last heard) change in every pass.

#include "FilterContainerFilter.h"
#include "QQmlSortFilterProxyModel.h"
#include "QSListModel.h"
#include "RegExpFilter.h"
#include "RoleSorter.h"
#include "StringSorter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace qqsfpm;

namespace
{
QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("requestedValue"), QVariant()}};
}

QVariantList Rows(int count)
{
    QRandomGenerator random(7);
    const QStringList words{"Lead", "Backing", "Guitar", "Bass", "Drums", "Keys", "Choir", "Host"};
    QVariantList rows;
    for (int i = 0; i < count; ++i)
    {
        const QString word = words.at(int(random.bounded(int(words.size()))));
        rows.append(
            QVariantMap{{QStringLiteral("modelUuid"), QString::number(i)},
                        {QStringLiteral("name"), Attribute(QStringLiteral("%1 %2").arg(word).arg(random.bounded(200)))},
                        {QStringLiteral("group"), Attribute(QStringLiteral("Group %1").arg(random.bounded(40)))},
                        {QStringLiteral("channel"), Attribute(QString::number(random.bounded(1000)))},
                        {QStringLiteral("frequency"), Attribute(int(470000 + random.bounded(200000)))}});
    }
    return rows;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// A string sorter that counts the comparisons it is asked for.
class CountingSorter : public StringSorter
{
public:
    using StringSorter::StringSorter;
    mutable qint64 comparisons = 0;

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override
    {
        ++comparisons;
        return StringSorter::compare(sourceLeft, sourceRight, proxyModel);
    }
};

/// `rows` under a delayed proxy, as the list windows run theirs.
struct DelayedList_t
{
    explicit DelayedList_t(const QVariantList &rows)
    {
        source.setStorage(rows);
        proxy.setDelayed(true);
        proxy.setSourceModel(&source);
    }

    QSListModel source;
    QQmlSortFilterProxyModel proxy;
};

/// A search box's filter as the list windows have it: any of `roles` holds the pattern, whatever
/// its case. The filters are appended to `proxy`'s and returned, for the patterns.
QList<RegExpFilter *> SearchFilters(QQmlSortFilterProxyModel &proxy, const QStringList &roles)
{
    auto *anyOf = new AnyOfFilter(&proxy);
    QList<RegExpFilter *> searches;
    for (const QString &role : roles)
    {
        auto *filter = new RegExpFilter(&proxy);
        filter->setRoleName(role);
        filter->setSubKey(QStringLiteral("value"));
        filter->setCaseSensitivity(Qt::CaseInsensitive);
        anyOf->appendFilter(filter);
        searches.append(filter);
    }
    proxy.appendFilter(anyOf);
    return searches;
}

StringSorter *NumericSorter(const QString &role, QObject *parent)
{
    auto *sorter = new CountingSorter(parent);
    sorter->setRoleName(role);
    sorter->setSubKey(QStringLiteral("value"));
    sorter->setNumericMode(true);
    return sorter;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    const QVariantList rows = Rows(10000);

    {
        QSListModel source;
        source.setStorage(rows);
        QQmlSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        proxy.appendSorter(NumericSorter(QStringLiteral("group"), &proxy));
        proxy.appendSorter(NumericSorter(QStringLiteral("name"), &proxy));
        QElapsedTimer timer;
        timer.start();
        proxy.componentComplete();
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("sort of 10 000 rows by two numeric string sorters: %7.1f ms (limit 400)\n", ms);
        failures += ms > 400;
    }

    {
        // The searchable list windows run their proxies delayed: the three patterns change in one pass.
        DelayedList_t list(rows);
        QQmlSortFilterProxyModel &proxy = list.proxy;
        const QList<RegExpFilter *> searches =
            SearchFilters(proxy, {QStringLiteral("name"), QStringLiteral("group"), QStringLiteral("channel")});
        proxy.componentComplete();
        Settle();
        double worst = 0;
        for (const QString &text :
             {QStringLiteral("gui"), QStringLiteral("group 1"), QStringLiteral("7"), QStringLiteral("zzz"), QString()})
        {
            QElapsedTimer timer;
            timer.start();
            for (RegExpFilter *filter : searches)
                filter->setPattern(text);
            Settle();
            const double ms = timer.nsecsElapsed() / 1e6;
            worst = std::max(worst, ms);
            std::printf("re-filter after search text \"%s\": %6.1f ms, %d rows\n", qPrintable(text), ms, proxy.count());
        }
        std::printf("slowest re-filter through AnyOf of three RegExpFilters: %.1f ms (limit 60)\n", worst);
        failures += worst > 60;
    }

    {
        DelayedList_t list(rows);
        QSListModel &source = list.source;
        QQmlSortFilterProxyModel &proxy = list.proxy;
        auto *byName = static_cast<CountingSorter *>(NumericSorter(QStringLiteral("name"), &proxy));
        proxy.appendSorter(byName);
        proxy.componentComplete();
        Settle();
        // The comparisons of one sort of all rows, the measure of a re-sort.
        const qint64 oneSort = byName->comparisons;
        int layouts = 0;
        int moves = 0;
        QObject::connect(&proxy, &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });
        QObject::connect(&proxy, &QAbstractItemModel::modelReset, [&layouts] { ++layouts; });
        QObject::connect(&proxy, &QAbstractItemModel::rowsMoved, [&moves] { ++moves; });
        byName->comparisons = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i)
            source.setProperties(i * 7, {{QStringLiteral("name"), Attribute(QStringLiteral("Renamed %1").arg(i))}});
        Settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        const double sorts = double(byName->comparisons) / double(std::max<qint64>(oneSort, 1));
        // A thousand rows sorted elsewhere among 10,000 are more moves than a view merges cheaply:
        // the new order reaches the views in one layout change.
        std::printf("1 000 setProperties in one pass, delayed: %.2f re-sorts (%lld comparisons, one sort %lld), "
                    "%d moves, %d layout changes or resets, %.1f ms\n",
                    sorts, static_cast<long long>(byName->comparisons), static_cast<long long>(oneSort), moves, layouts,
                    ms);
        failures += sorts > 1.5 || layouts != 1 || moves != 0;
    }

    {
        // 1 000 transmitters sorted by id behind an empty search box over id and name, delayed, as
        // the connected transmitters' window shows them. Each pass, 200 rows report a new signal
        // and time heard, roles that neither the sorter nor the search reads.
        QVariantList transmitters;
        for (int i = 0; i < 1000; ++i)
        {
            transmitters.append(
                QVariantMap{{QStringLiteral("modelUuid"), QString::number(i)},
                            {QStringLiteral("deviceId"), Attribute(QString::number(4000000 + (i * 7919) % 1000))},
                            {QStringLiteral("name"), Attribute(QStringLiteral("TX %1").arg(i))},
                            {QStringLiteral("rssi"), Attribute(-60)},
                            {QStringLiteral("lastHeartbeat"), Attribute(0)}});
        }
        DelayedList_t list(transmitters);
        QSListModel &source = list.source;
        QQmlSortFilterProxyModel &proxy = list.proxy;
        auto *byId = static_cast<CountingSorter *>(NumericSorter(QStringLiteral("deviceId"), &proxy));
        byId->setNumericMode(false);
        proxy.appendSorter(byId);
        SearchFilters(proxy, {QStringLiteral("deviceId"), QStringLiteral("name")});
        proxy.componentComplete();
        Settle();
        byId->comparisons = 0;
        constexpr int passes = 100;
        QElapsedTimer timer;
        timer.start();
        for (int pass = 0; pass < passes; ++pass)
        {
            for (int i = 0; i < 200; ++i)
            {
                const int row = (pass * 200 + i) % 1000;
                source.setProperties(row, {{QStringLiteral("rssi"), Attribute(-60 - pass % 30)},
                                           {QStringLiteral("lastHeartbeat"), Attribute(pass)}});
            }
            Settle();
        }
        const double ms = timer.nsecsElapsed() / 1e6 / passes;
        std::printf("heartbeat pass over 1 000 transmitters sorted by id, 200 rows of live values: %.3f ms, "
                    "%lld comparisons a pass\n",
                    ms, static_cast<long long>(byId->comparisons / passes));
    }

    {
        // Reversing 4 000 sorted rows, once with no persistent index and once with one per row (a
        // selection model or a widget view holds them): the cost of keeping them should stay within
        // a small factor, not grow with rows times indexes.
        double reversal[2] = {0, 0};
        for (const bool persistent : {false, true})
        {
            DelayedList_t list(Rows(4000));
            QQmlSortFilterProxyModel &proxy = list.proxy;
            auto *byFrequency = new RoleSorter(&proxy);
            byFrequency->setRoleName(QStringLiteral("frequency"));
            byFrequency->setSubKey(QStringLiteral("value"));
            proxy.appendSorter(byFrequency);
            proxy.componentComplete();
            Settle();
            QList<QPersistentModelIndex> indexes;
            if (persistent)
            {
                for (int row = 0; row < proxy.rowCount(); ++row)
                    indexes.append(QPersistentModelIndex(proxy.index(row, 0)));
            }
            QElapsedTimer timer;
            timer.start();
            byFrequency->setSortOrder(Qt::DescendingOrder);
            Settle();
            reversal[persistent] = timer.nsecsElapsed() / 1e6;
            std::printf("reversal of 4 000 rows, delayed, %s persistent indexes: %7.1f ms\n",
                        persistent ? "4 000" : "no", reversal[persistent]);
        }
        const double factor = reversal[1] / std::max(reversal[0], 0.001);
        std::printf("reversal with 4 000 persistent indexes costs %.1f times the one without (limit 3)\n", factor);
        failures += factor > 3;
    }
    return failures ? 1 : 0;
}
