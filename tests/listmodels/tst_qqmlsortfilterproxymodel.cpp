// The sort and filter proxy model over a keyed list model of attribute-map rows, watched by a fatal
// model tester through source edits and filter, sorter and proxy-role changes.

#include "JoinRole.h"
#include "LogCapture.h"
#include "QQmlSortFilterProxyModel.h"
#include "QSListModel.h"
#include "RegExpFilter.h"
#include "RoleSorter.h"
#include "StringSorter.h"
#include "ValueFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace qqsfpm;

namespace
{
QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("requestedValue"), QVariant()}};
}

QVariantMap Row(const QString &uuid, const QString &name, bool active, int frequency)
{
    return {{QStringLiteral("modelUuid"), uuid},
            {QStringLiteral("name"), Attribute(name)},
            {QStringLiteral("active"), Attribute(active)},
            {QStringLiteral("frequency"), Attribute(frequency)}};
}

/// The proxy's rows by their uuid.
QStringList Uuids(const QQmlSortFilterProxyModel &proxy)
{
    QStringList uuids;
    for (int row = 0; row < proxy.count(); ++row)
        uuids.append(proxy.get(row, QStringLiteral("modelUuid")).toString());
    return uuids;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
} // namespace

class TestQQmlSortFilterProxyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testerStaysQuietThroughEdits_data();
    void testerStaysQuietThroughEdits();
    void rowsKeepSourceOrderBeforeCompletion();
    void delayedChangesSortOnce();
    void compareVariantsOrdersNumbersAndWarnsOtherwise();
    void destroyedFilterLeavesItsContainer();
    void proxyRolesTakeNumbersAboveTheSourceRoles();
    void invalidPatternShowsNoRowQuietly_data();
    void invalidPatternShowsNoRowQuietly();
};

void TestQQmlSortFilterProxyModel::testerStaysQuietThroughEdits_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::newRow("direct") << false;
    QTest::newRow("delayed") << true;
}

void TestQQmlSortFilterProxyModel::testerStaysQuietThroughEdits()
{
    QFETCH(bool, delayed);
    TestSupport::LogCapture capture;
    QSListModel source;
    source.append(Row("a", "Mic 10", true, 3));
    source.append(Row("b", "Mic 2", false, 1));
    source.append(Row("c", "Guitar", true, 2));
    source.append(Row("d", "mic 1", true, 4));

    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDelayed(delayed);
    proxy.setSourceModel(&source);
    ValueFilter active;
    active.setRoleName("active");
    active.setSubKey("value");
    active.setValue(true);
    RegExpFilter search;
    search.setRoleName("name");
    search.setSubKey("value");
    search.setCaseSensitivity(Qt::CaseInsensitive);
    StringSorter byName;
    byName.setRoleName("name");
    byName.setSubKey("value");
    byName.setNumericMode(true);
    RoleSorter byFrequency;
    byFrequency.setRoleName("frequency");
    byFrequency.setSubKey("value");
    proxy.appendFilter(&active);
    proxy.appendFilter(&search);
    proxy.appendSorter(&byName);
    proxy.classBegin();
    proxy.componentComplete();
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"c", "d", "a"}));

    search.setPattern("MIC");
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"d", "a"}));

    source.append(Row("e", "Mic 3", true, 0));
    source.setProperty(1, "active", Attribute(true));
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"d", "b", "e", "a"}));

    byName.setSortOrder(Qt::DescendingOrder);
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"a", "e", "b", "d"}));

    proxy.appendSorter(&byFrequency);
    byFrequency.setPriority(1);
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"e", "b", "a", "d"}));

    JoinRole label;
    label.setName("label");
    label.setRoleNames({"modelUuid", "modelUuid"});
    label.setSeparator("-");
    proxy.appendProxyRole(&label);
    Settle();
    QCOMPARE(proxy.get(0).value("label"), QVariant("e-e"));
    label.setSeparator("+");
    label.setName("caption");
    Settle();
    QCOMPARE(proxy.get(0, "caption"), QVariant("e+e"));

    source.move(0, 3, 1);
    source.remove(1, 2);
    active.setEnabled(false);
    search.setInverted(true);
    Settle();
    QCOMPARE(Uuids(proxy), QStringList{});
    search.setPattern("2");
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"e", "a"}));

    proxy.removeFilter(&search);
    proxy.clearSorters();
    proxy.clearProxyRoles();
    source.clear();
    Settle();
    QCOMPARE(proxy.count(), 0);
    source.setStorage({Row("x", "X", true, 1)});
    Settle();
    QCOMPARE(Uuids(proxy), QStringList{"x"});
    QVERIFY2(TestSupport::LogCapture::Taken().isEmpty(), qPrintable(TestSupport::LogCapture::Dump()));
}

void TestQQmlSortFilterProxyModel::rowsKeepSourceOrderBeforeCompletion()
{
    QSListModel source;
    source.append(Row("b", "B", false, 2));
    source.append(Row("a", "A", false, 1));
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    ValueFilter active;
    active.setRoleName("active");
    active.setSubKey("value");
    active.setValue(true);
    RoleSorter byName;
    byName.setRoleName("name");
    byName.setSubKey("value");
    proxy.appendFilter(&active);
    proxy.appendSorter(&byName);
    QCOMPARE(Uuids(proxy), QStringList({"b", "a"}));
    proxy.componentComplete();
    QCOMPARE(Uuids(proxy), QStringList{});
    active.setEnabled(false);
    QCOMPARE(Uuids(proxy), QStringList({"a", "b"}));
    QCOMPARE(proxy.mapToSource(0), 1);
    QCOMPARE(proxy.mapFromSource(0), 1);
    QCOMPARE(proxy.mapToSource(5), -1);
    QQmlSortFilterProxyModel empty;
    QCOMPARE(empty.mapFromSource(0), -1);
    QCOMPARE(empty.data(QModelIndex(), 256), QVariant());
    QCOMPARE(empty.get(0, "name"), QVariant());
}

void TestQQmlSortFilterProxyModel::delayedChangesSortOnce()
{
    QSListModel source;
    for (int i = 0; i < 20; ++i)
        source.append(Row(QString::number(i), QStringLiteral("Mic %1").arg(i), i % 2 == 0, 100 - i));
    QQmlSortFilterProxyModel proxy;
    proxy.setDelayed(true);
    proxy.setSourceModel(&source);
    ValueFilter active;
    active.setRoleName("active");
    active.setSubKey("value");
    RoleSorter byFrequency;
    byFrequency.setRoleName("frequency");
    byFrequency.setSubKey("value");
    proxy.appendFilter(&active);
    proxy.appendSorter(&byFrequency);
    proxy.componentComplete();
    Settle();
    QSignalSpy layouts(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy removals(&proxy, &QAbstractItemModel::rowsRemoved);

    active.setValue(false);
    active.setValue(true);
    active.setValue(false);
    byFrequency.setSortOrder(Qt::DescendingOrder);
    QCOMPARE(layouts.size(), 0);
    Settle();
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(removals.size(), 0);
    QCOMPARE(proxy.count(), 10);
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("1"));

    // 1 000 property writes in one pass: one re-sort.
    layouts.clear();
    for (int i = 0; i < 1000; ++i)
        byFrequency.setPriority(i + 1);
    Settle();
    QCOMPARE(layouts.size(), 1);

    // A burst of store writes in one pass: one re-filter and re-sort, in the next pass.
    layouts.clear();
    for (int i = 0; i < 1000; ++i)
        source.setProperty(i % 20, "frequency", Attribute(i));
    QCOMPARE(layouts.size(), 0);
    Settle();
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("19"));

    // Without delay each change acts at once.
    proxy.setDelayed(false);
    layouts.clear();
    byFrequency.setSortOrder(Qt::AscendingOrder);
    byFrequency.setSortOrder(Qt::DescendingOrder);
    QCOMPARE(layouts.size(), 2);
}

void TestQQmlSortFilterProxyModel::compareVariantsOrdersNumbersAndWarnsOtherwise()
{
    TestSupport::LogCapture capture;
    QCOMPARE(compareVariants(1, 2.5), -1);
    QCOMPARE(compareVariants(QStringLiteral("b"), QStringLiteral("a")), 1);
    QCOMPARE(compareVariants(2, QStringLiteral("2")), 0);
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{});
    QCOMPARE(compareVariants(1, QStringLiteral("a")), 0);
    QCOMPARE(compareVariants(QVariantMap{{"v", 1}}, QVariantMap{{"v", 1}}), 0);
    QCOMPARE(TestSupport::LogCapture::RawTexts(),
             QStringList({"Don't know how to compare QVariant(int, 1) against QVariant(QString, \"a\") - returning 0",
                          "Don't know how to compare QVariant(QVariantMap, QMap((\"v\", QVariant(int, 1)))) against "
                          "QVariant(QVariantMap, QMap((\"v\", QVariant(int, 1)))) - returning 0"}));
}

void TestQQmlSortFilterProxyModel::destroyedFilterLeavesItsContainer()
{
    QSListModel source;
    source.append(Row("a", "A", false, 1));
    source.append(Row("b", "B", true, 2));
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.componentComplete();
    auto *active = new ValueFilter;
    active->setRoleName("active");
    active->setSubKey("value");
    active->setValue(true);
    proxy.appendFilter(active);
    QCOMPARE(proxy.count(), 1);
    delete active;
    QCOMPARE(proxy.filters().size(), 0);
    QCOMPARE(proxy.count(), 2);

    // Removing what is not listed still tells the container, and changes nothing.
    ValueFilter stranger;
    proxy.removeFilter(&stranger);
    QCOMPARE(proxy.count(), 2);
}

void TestQQmlSortFilterProxyModel::proxyRolesTakeNumbersAboveTheSourceRoles()
{
    QSListModel source;
    source.append(Row("a", "A", true, 1));
    source.setProperty(0, "extra", 1); // one more role: the highest is now 260
    QCOMPARE(source.getRole("extra"), 260);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    JoinRole first, second;
    first.setName("first");
    second.setName("second");
    proxy.appendProxyRole(&first);
    proxy.appendProxyRole(&second);
    proxy.componentComplete();
    QCOMPARE(proxy.roleForName("first"), 261);
    QCOMPARE(proxy.roleForName("second"), 262);
    QCOMPARE(proxy.roleForName("nothing"), -1);
    QVERIFY(proxy.get(0).contains("second"));

    // A change of one source role re-announces the proxy roles of that row.
    QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);
    source.setProperty(0, "extra", 2);
    QCOMPARE(changes.size(), 2);
    // The re-announcement is emitted from within the first notification, so the spy sees it first.
    QCOMPARE(changes.at(0).at(2).value<QList<int>>(), (QList<int>{261, 262}));
    QCOMPARE(changes.at(1).at(2).value<QList<int>>(), (QList<int>{260}));
    changes.clear();
    source.set(0, source.get(0));
    QCOMPARE(changes.size(), 1);
}


void TestQQmlSortFilterProxyModel::invalidPatternShowsNoRowQuietly_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("count");
    QTest::newRow("unclosed group") << "(" << 0;
    QTest::newRow("unclosed class") << "[a" << 0;
    QTest::newRow("empty") << "" << 3;
    QTest::newRow("valid") << "^mic" << 2;
}

void TestQQmlSortFilterProxyModel::invalidPatternShowsNoRowQuietly()
{
    QFETCH(QString, pattern);
    QFETCH(int, count);
    TestSupport::LogCapture capture;
    QSListModel source;
    source.append(Row("a", "Mic 10", true, 3));
    source.append(Row("b", "Guitar", true, 1));
    source.append(Row("c", "mic 1", true, 2));
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    RegExpFilter search;
    search.setRoleName("name");
    search.setSubKey("value");
    search.setCaseSensitivity(Qt::CaseInsensitive);
    search.setPattern(pattern);
    proxy.appendFilter(&search);
    proxy.componentComplete();
    Settle();
    QCOMPARE(proxy.count(), count);
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{});
}

QTEST_GUILESS_MAIN(TestQQmlSortFilterProxyModel)
#include "tst_qqmlsortfilterproxymodel.moc"
