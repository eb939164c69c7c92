// The sorters of columns whose shown value is not always the role's value: a frequency shown only
// under an authorised link ID (else 0), and a mode shown through a list of names (else "-"). Each
// under a proxy sorted by it and then by id, with a fatal model tester: rows that show the same
// keep their id order, whatever their values behind it.

#include "AuthorisedValueSorter.h"
#include "LookupSorter.h"
#include "QQmlSortFilterProxyModel.h"
#include "QSListModel.h"
#include "StringSorter.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace qqsfpm;

namespace
{
constexpr int s_nSessionLinkId = 2345;
constexpr int s_nUnsecuredLinkId = 0;

QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("requestedValue"), QVariant()}};
}

/// A transmitter row; an invalid frequency, link ID or mode is left out of the row's value.
QVariantMap Row(const QString &id, const QVariant &frequency, const QVariant &linkId, const QVariant &mode)
{
    return {{QStringLiteral("modelUuid"), id},
            {QStringLiteral("deviceId"), Attribute(id)},
            {QStringLiteral("frequency"), Attribute(frequency)},
            {QStringLiteral("linkId"), Attribute(linkId)},
            {QStringLiteral("powerMode"), Attribute(mode)}};
}

QStringList Ids(const QQmlSortFilterProxyModel &proxy)
{
    QStringList ids;
    for (int row = 0; row < proxy.count(); ++row)
        ids.append(proxy.get(row, QStringLiteral("modelUuid")).toString());
    return ids;
}

/// Rows a to f; b, d and f show a frequency of 0 (another session, no link ID, no frequency), a and
/// e show 470000, c 520000. Modes: b is 4 and e has none (both shown "-"), a and d 1, c 0, f 2.
void Fill(QSListModel &source)
{
    source.append(Row("e", 470000, s_nSessionLinkId, QVariant()));
    source.append(Row("d", 999000, QVariant(), 1));
    source.append(Row("c", 520000, s_nUnsecuredLinkId, 0));
    source.append(Row("b", 100000, 77, 4));
    source.append(Row("a", 470000, double(s_nSessionLinkId), 1));
    source.append(Row("f", QVariant(), s_nSessionLinkId, 2));
}

/// The rows of Fill() under a delayed proxy sorted by `sorter` in `order` and then by id, as the
/// transmitter list is, under a fatal model tester.
struct SortedList_t
{
    SortedList_t(RoleSorter &sorter, int order)
    {
        Fill(source);
        proxy.setDelayed(true);
        proxy.setSourceModel(&source);
        sorter.setSubKey(QStringLiteral("value"));
        sorter.setSortOrder(Qt::SortOrder(order));
        byId.setRoleName(QStringLiteral("deviceId"));
        byId.setSubKey(QStringLiteral("value"));
        proxy.appendSorter(&sorter);
        proxy.appendSorter(&byId);
        proxy.componentComplete();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QSListModel source;
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
    StringSorter byId;
};
} // namespace

class TestShownValueSorters : public QObject
{
    Q_OBJECT

private slots:
    void frequencyAsShown_data();
    void frequencyAsShown();
    void modeAsShown_data();
    void modeAsShown();
};

void TestShownValueSorters::frequencyAsShown_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("idsOnceBJoins");
    QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList{"b", "d", "f", "a", "e", "c"}
                               << QStringList{"d", "f", "b", "a", "e", "c"};
    QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList{"c", "a", "e", "b", "d", "f"}
                                << QStringList{"c", "a", "e", "b", "d", "f"};
}

void TestShownValueSorters::frequencyAsShown()
{
    QFETCH(int, order);
    QFETCH(QStringList, ids);
    AuthorisedValueSorter byFrequency;
    byFrequency.setRoleName(QStringLiteral("frequency"));
    byFrequency.setLinkIdRoleName(QStringLiteral("linkId"));
    byFrequency.setLinkIds({s_nUnsecuredLinkId, s_nSessionLinkId});
    SortedList_t list(byFrequency, order);
    QCOMPARE(Ids(list.proxy), ids);

    // b joins the session: a change of its link ID alone shows its frequency, and the row moves.
    QFETCH(QStringList, idsOnceBJoins);
    list.source.setProperty(3, QStringLiteral("linkId"), Attribute(s_nSessionLinkId));
    QTRY_COMPARE(Ids(list.proxy), idsOnceBJoins);
}

void TestShownValueSorters::modeAsShown_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList{"c", "a", "d", "f", "b", "e"};
    QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList{"b", "e", "f", "a", "d", "c"};
}

void TestShownValueSorters::modeAsShown()
{
    QFETCH(int, order);
    QFETCH(QStringList, ids);
    LookupSorter byMode;
    byMode.setRoleName(QStringLiteral("powerMode"));
    byMode.setCount(4);
    SortedList_t list(byMode, order);
    QCOMPARE(Ids(list.proxy), ids);
}

QTEST_GUILESS_MAIN(TestShownValueSorters)
#include "tst_shownvaluesorters.moc"
