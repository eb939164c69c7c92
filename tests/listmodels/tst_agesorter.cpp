// The age sorter: the step of an age that a person reads ("<1 min", "3 mins", "2 hours", "1 day"),
// and a proxy sorted by it, then by id, under a fatal model tester: rows heard in the same step keep
// their id order whatever their exact times, a newer heartbeat in the same step moves nothing, and the
// order follows the steps as the present moves on.

#include "AgeSorter.h"
#include "QQmlSortFilterProxyModel.h"
#include "QSListModel.h"
#include "StringSorter.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using namespace qqsfpm;

namespace
{
constexpr qint64 s_nSecondMs = 1000;
constexpr qint64 s_nMinuteMs = 60 * s_nSecondMs;
constexpr qint64 s_nHourMs = 60 * s_nMinuteMs;
constexpr qint64 s_nDayMs = 24 * s_nHourMs;
const qint64 s_nNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("requestedValue"), QVariant()}};
}

/// A transmitter row heard `ageMs` before the present; never heard with a negative age.
QVariantMap Row(const QString &id, qint64 ageMs)
{
    const QVariant heard = ageMs < 0 ? QVariant() : QVariant(QDateTime::fromMSecsSinceEpoch(s_nNow - ageMs, Qt::UTC));
    return {{QStringLiteral("modelUuid"), id},
            {QStringLiteral("deviceId"), Attribute(id)},
            {QStringLiteral("lastHeartbeat"), Attribute(heard)}};
}

QStringList Ids(const QQmlSortFilterProxyModel &proxy)
{
    QStringList ids;
    for (int row = 0; row < proxy.count(); ++row)
        ids.append(proxy.get(row, QStringLiteral("modelUuid")).toString());
    return ids;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// A delayed proxy over `source`, sorted by age and then by id, as the transmitter list is.
struct ByAgeThenId
{
    AgeSorter byAge;
    StringSorter byId;

    ByAgeThenId(QQmlSortFilterProxyModel &proxy, QSListModel &source, Qt::SortOrder order)
    {
        proxy.setDelayed(true);
        proxy.setSourceModel(&source);
        byAge.setRoleName(QStringLiteral("lastHeartbeat"));
        byAge.setSubKey(QStringLiteral("value"));
        byAge.setSortOrder(order);
        byAge.setNow(double(s_nNow));
        byId.setRoleName(QStringLiteral("deviceId"));
        byId.setSubKey(QStringLiteral("value"));
        proxy.appendSorter(&byAge);
        proxy.appendSorter(&byId);
        proxy.componentComplete();
        Settle();
    }
};
} // namespace

class TestAgeSorter : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void stepOfValues_data();
    void stepOfValues();
    void order_data();
    void order();
    void heartbeatInTheSameStepMovesNothing();
    void orderFollowsThePresent();
};

void TestAgeSorter::step_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("now") << qint64(0) << qint64(0);
    QTest::newRow("in the future") << -5 * s_nSecondMs << qint64(0);
    QTest::newRow("59 s") << 59 * s_nSecondMs << qint64(0);
    QTest::newRow("60 s") << s_nMinuteMs << qint64(1);
    QTest::newRow("5 min 59 s") << 5 * s_nMinuteMs + 59 * s_nSecondMs << qint64(5);
    QTest::newRow("59 min") << 59 * s_nMinuteMs << qint64(59);
    QTest::newRow("60 min") << s_nHourMs << qint64(60);
    QTest::newRow("119 min") << 119 * s_nMinuteMs << qint64(60);
    QTest::newRow("120 min") << 2 * s_nHourMs << qint64(120);
    QTest::newRow("23 h 59 min") << s_nDayMs - s_nMinuteMs << qint64(23 * 60);
    QTest::newRow("24 h") << s_nDayMs << qint64(24 * 60);
    QTest::newRow("50 h") << 50 * s_nHourMs << qint64(2 * 24 * 60);
}

void TestAgeSorter::step()
{
    QFETCH(qint64, ageMs);
    QFETCH(qint64, minutes);
    QCOMPARE(AgeSorter::StepMinutes(ageMs), minutes);
}

void TestAgeSorter::stepOfValues_data()
{
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<double>("minutes");
    const QDateTime heard = QDateTime::fromMSecsSinceEpoch(s_nNow - 3 * s_nMinuteMs, Qt::UTC);
    QTest::newRow("date and time") << QVariant(heard) << 3.0;
    QTest::newRow("milliseconds") << QVariant(double(s_nNow - 3 * s_nHourMs)) << 180.0;
    QTest::newRow("ISO text") << QVariant(heard.toString(Qt::ISODateWithMs)) << 3.0;
    QTest::newRow("nothing") << QVariant() << -1.0;
    QTest::newRow("invalid date") << QVariant(QDateTime()) << -1.0;
    QTest::newRow("other text") << QVariant(QStringLiteral("soon")) << -1.0;
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << -1.0;
}

void TestAgeSorter::stepOfValues()
{
    QFETCH(QVariant, time);
    QFETCH(double, minutes);
    AgeSorter sorter;
    QCOMPARE(sorter.stepOf(time, double(s_nNow)), minutes);
}

void TestAgeSorter::order_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    // Rows d, b and a are all under a minute old, at different times; e is never heard.
    QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList{"a", "b", "d", "f", "c", "e"};
    QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList{"e", "c", "f", "a", "b", "d"};
}

void TestAgeSorter::order()
{
    QFETCH(int, order);
    QFETCH(QStringList, ids);
    QSListModel source;
    source.append(Row("d", 0));
    source.append(Row("c", 2 * s_nHourMs));
    source.append(Row("b", 40 * s_nSecondMs));
    source.append(Row("e", -1));
    source.append(Row("a", 20 * s_nSecondMs));
    source.append(Row("f", 3 * s_nMinuteMs));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ByAgeThenId sorted(proxy, source, Qt::SortOrder(order));
    QCOMPARE(Ids(proxy), ids);
}

void TestAgeSorter::heartbeatInTheSameStepMovesNothing()
{
    QSListModel source;
    for (const char *id : {"a", "b", "c", "d"})
        source.append(Row(id, 30 * s_nSecondMs));
    source.append(Row("e", 5 * s_nMinuteMs));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ByAgeThenId sorted(proxy, source, Qt::AscendingOrder);
    QCOMPARE(Ids(proxy), (QStringList{"a", "b", "c", "d", "e"}));
    QSignalSpy moved(&proxy, &QAbstractItemModel::rowsMoved);
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    // d is heard again, later than every other row, but still under a minute ago: it stays.
    source.setProperty(3, QStringLiteral("lastHeartbeat"), Row("d", 2 * s_nSecondMs).value("lastHeartbeat"));
    Settle();
    QCOMPARE(Ids(proxy), (QStringList{"a", "b", "c", "d", "e"}));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(layout.count(), 0);
    // e is heard again: it joins the rows under a minute old, in its id's place.
    source.setProperty(4, QStringLiteral("lastHeartbeat"), Row("e", 0).value("lastHeartbeat"));
    Settle();
    QCOMPARE(Ids(proxy), (QStringList{"a", "b", "c", "d", "e"}));
    source.setProperty(0, QStringLiteral("lastHeartbeat"), Row("a", 90 * s_nSecondMs).value("lastHeartbeat"));
    Settle();
    QCOMPARE(Ids(proxy), (QStringList{"b", "c", "d", "e", "a"}));
}

void TestAgeSorter::orderFollowsThePresent()
{
    QSListModel source;
    source.append(Row("a", 50 * s_nSecondMs));
    source.append(Row("b", 10 * s_nSecondMs));
    source.append(Row("c", 30 * s_nSecondMs));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ByAgeThenId sorted(proxy, source, Qt::AscendingOrder);
    QCOMPARE(Ids(proxy), (QStringList{"a", "b", "c"}));
    // 15 s later a is a minute old: the rows still under a minute come first.
    sorted.byAge.setNow(double(s_nNow + 15 * s_nSecondMs));
    Settle();
    QCOMPARE(Ids(proxy), (QStringList{"b", "c", "a"}));
    // 40 s later c is a minute old too, and sorts by its id beside a.
    sorted.byAge.setNow(double(s_nNow + 40 * s_nSecondMs));
    Settle();
    QCOMPARE(Ids(proxy), (QStringList{"b", "a", "c"}));
}

QTEST_GUILESS_MAIN(TestAgeSorter)
#include "tst_agesorter.moc"
