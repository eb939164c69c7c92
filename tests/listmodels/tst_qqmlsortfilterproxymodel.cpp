// The sort and filter proxy model over a keyed list model of attribute-map rows, watched by a fatal
// model tester through source edits and filter, sorter and proxy-role changes.

#include "FilterContainerFilter.h"
#include "JoinRole.h"
#include "LogCapture.h"
#include "QQmlSortFilterProxyModel.h"
#include "QSListModel.h"
#include "RangeFilter.h"
#include "RegExpFilter.h"
#include "ReorderableRows.h"
#include "RoleSorter.h"
#include "StringSorter.h"
#include "ValueFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace qqsfpm;

namespace
{
// Puts the proxy in front of a small source model, edits the source or the proxy's settings, and
// compares the rows shown and the notifications sent with what is expected. Row values are wrapped
// by Attribute in a map, which is why the filters and sorters are given the sub key "value".
// Settle lets a delayed proxy do its pending work, so one test body serves both modes. ViewLog is
// attached after the set-up and rebuilds the rows from the notifications alone, which shows
// whether a view that follows them would end up with the proxy's rows. CountingSorter reveals
// whether a change caused a sort.
QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("requestedValue"), QVariant()}};
}

// The uuid is stored plain while the other values are wrapped, so it can be read without a sub
// key. The tests use it as the row's identity, since names and numbers change during a test.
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
    // Reads through the proxy's own row access, so a wrong mapping between proxy and source rows
    // shows up as a wrong uuid.
    QStringList uuids;
    for (int row = 0; row < proxy.count(); ++row)
        uuids.append(proxy.get(row, QStringLiteral("modelUuid")).toString());
    return uuids;
}

// First delivers what is already posted, then processes what that set off. A delayed proxy acts
// only here, so a check made before this call sees the old rows; for a direct proxy the call
// changes nothing the tests rely on.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// Fills `source` with `2 * rows` rows: the even ones active, each row's frequency its index (so the
/// active rows have the even frequencies, the inactive ones the odd).
void FillActiveAndInactive(QSListModel &source, int rows)
{
    // With `rows` 3 this gives rows 0 to 5, of which 0, 2 and 4 are active with the frequencies 0,
    // 2 and 4. Since uuid and frequency agree, an expected order can be written down as numbers.
    QVariantList initial;
    for (int row = 0; row < 2 * rows; ++row)
        initial.append(Row(QString::number(row), QString::number(row), row % 2 == 0, row));
    // Handed over as one list, so that thousands of rows do not arrive one by one.
    source.insert(0, initial);
}

/// A proxy over `source` that shows its active rows sorted by frequency, in delayed or direct mode;
/// the filter and sorter live as long as this.
struct ActiveByFrequency
{
    ValueFilter active;
    RoleSorter byFrequency;

    // Sets everything up before completing the proxy and then settles, so a log or spy made after
    // this constructor sees only the changes of the test itself.
    ActiveByFrequency(QQmlSortFilterProxyModel &proxy, QSListModel &source, bool delayed)
    {
        proxy.setDelayed(delayed);
        proxy.setSourceModel(&source);
        active.setRoleName("active");
        active.setSubKey("value");
        active.setValue(true);
        byFrequency.setRoleName("frequency");
        byFrequency.setSubKey("value");
        proxy.appendFilter(&active);
        proxy.appendSorter(&byFrequency);
        proxy.componentComplete();
        Settle();
    }
};

// Kept a plain aggregate, so the tests can write a row as {"a", "red", 1}.
struct TextRow_t
{
    QString name;
    QString colour;
    int number = 0;
};

/// A table of two text columns and a number per row (role "number"), which can put its rows in
/// another order and tell it as a layout change, as a model that sorts itself does.
class TextTable : public ReorderableRows<QAbstractTableModel, TextRow_t>
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A cell has no children: a table must answer 0 for a valid parent, or it would look like
        // a tree.
        return parent.isValid() ? 0 : int(items.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Refuses an index that is invalid or belongs to another model before the row number is
        // used on the list.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        const TextRow_t &row = items.at(index.row());
        // The number belongs to the row, so both columns answer with it; only the display text
        // differs by column.
        if (role == Qt::UserRole)
            return row.number;
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? row.name : row.colour;
        return QVariant();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        // Starts from the inherited names because the proxy is also told to sort by the "display"
        // role.
        QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
        names.insert(Qt::UserRole, "number");
        return names;
    }

    void rename(int row, const QString &name)
    {
        items[row].name = name;
        // Names just the changed cell and role, so the proxy has to work out for itself whether
        // the order depends on it.
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
    }
};

/// The proxy's rows by the text of their first column.
QStringList Names(const QQmlSortFilterProxyModel &proxy)
{
    // Goes through index and data rather than get, so it also covers the proxy's plain item model
    // side.
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names.append(proxy.index(row, 0).data().toString());
    return names;
}

/// A role sorter that counts the comparisons it is asked for.
class CountingSorter : public RoleSorter
{
public:
    // Mutable because compare is const. The tests set it to 0 after the set-up, just before the
    // work they want to measure.
    mutable int comparisons = 0;

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override
    {
        ++comparisons;
        return RoleSorter::compare(sourceLeft, sourceRight, proxyModel);
    }
};

/// What the views are told, one line per notification; moves name the source uuid they carry.
class ViewLog : public QObject
{
public:
    // Each handler updates `shown` from the arguments of the signal, as a view would. The log is
    // the context object of the connections, so they end with it.
    explicit ViewLog(QQmlSortFilterProxyModel &proxy) : m_proxy(proxy)
    {
        connect(&proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            lines << QStringLiteral("ins %1 %2").arg(first).arg(last);
            // Makes room first, then reads the new rows from the proxy while the signal is being
            // handled. The proxy must therefore be in step with each notification: if it were
            // already some changes ahead, wrong uuids would land here.
            shown.insert(first, last - first + 1, QString());
            for (int row = first; row <= last; ++row)
                shown[row] = m_proxy.get(row, QStringLiteral("modelUuid")).toString();
        });
        connect(&proxy, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            lines << QStringLiteral("rem %1 %2").arg(first).arg(last);
            shown.remove(first, last - first + 1);
        });
        connect(&proxy, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                    lines << QStringLiteral("mov %1 %2 %3").arg(first).arg(last).arg(destination);
                    const QStringList block = shown.mid(first, last - first + 1);
                    shown.remove(first, last - first + 1);
                    // The destination counts the rows before the move, so a block that goes down
                    // lands earlier by its own length. For "mov 1 1 5" over a b c d e, taking b
                    // out leaves four rows and b goes in at 5 - 1 = 4, the end.
                    const int at = destination > last ? destination - int(block.size()) : destination;
                    for (int i = 0; i < block.size(); ++i)
                        shown.insert(at + i, block.at(i));
                });
        // A layout change does not say where rows went, so the copy is read afresh. Whether rows
        // kept their identity through it has to be checked with persistent indexes instead.
        connect(&proxy, &QAbstractItemModel::layoutChanged, this,
                [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                    lines << QStringLiteral("layout");
                    hints << hint;
                    shown = Uuids(m_proxy);
                });
        connect(&proxy, &QAbstractItemModel::modelReset, this, [this] {
            lines << QStringLiteral("reset");
            shown = Uuids(m_proxy);
        });
        // The starting rows are taken without a log line.
        shown = Uuids(proxy);
    }
    QStringList lines;
    // One entry per layout change, in the order they came.
    QList<QAbstractItemModel::LayoutChangeHint> hints;
    /// The rows as a view that follows the notifications has them.
    QStringList shown;

    int count(const QString &kind) const
    {
        // Matches the start of the line, which is the kind of notification; the kinds used share
        // no beginning.
        return int(std::count_if(lines.cbegin(), lines.cend(),
                                 [&kind](const QString &line) { return line.startsWith(kind); }));
    }

private:
    // Held by reference, so the proxy must outlive the log; the tests declare the log after the
    // proxy.
    QQmlSortFilterProxyModel &m_proxy;
};
} // namespace

// Holds no state: each test builds the models it needs, so the tests do not depend on their order.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestQQmlSortFilterProxyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testerStaysQuietThroughEdits_data();
    void testerStaysQuietThroughEdits();
    void rowsKeepSourceOrderBeforeCompletion();
    void delayedChangesSortOnce();
    void changesReachTheViewsAsRowChanges_data();
    void changesReachTheViewsAsRowChanges();
    void compareVariantsOrdersNumbersAndWarnsOtherwise();
    void unsetValuesSortAndFilterWithoutALogLine_data();
    void unsetValuesSortAndFilterWithoutALogLine();
    void destroyedFilterLeavesItsContainer();
    void proxyRolesTakeNumbersAboveTheSourceRoles();
    void invalidPatternShowsNoRowQuietly_data();
    void invalidPatternShowsNoRowQuietly();
    void changesOfRolesNoneReadsLeaveTheOrder_data();
    void changesOfRolesNoneReadsLeaveTheOrder();
    void costlyReorderIsOneLayoutChangeThatKeepsEveryIndex_data();
    void costlyReorderIsOneLayoutChangeThatKeepsEveryIndex();
    void changeAllOverIsFewNotifications_data();
    void changeAllOverIsFewNotifications();
    void heldOrderLetsRowsOnlyComeAndGo_data();
    void heldOrderLetsRowsOnlyComeAndGo();
    void sourceLayoutChangeIsPassedOnWithItsHint_data();
    void sourceLayoutChangeIsPassedOnWithItsHint();
    void singleRoleFilteringAndSortingSetNotifyAndAct_data();
    void singleRoleFilteringAndSortingSetNotifyAndAct();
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
    // Made before the models, so that the check at the end covers the set-up too.
    TestSupport::LogCapture capture;
    QSListModel source;
    source.append(Row("a", "Mic 10", true, 3));
    source.append(Row("b", "Mic 2", false, 1));
    source.append(Row("c", "Guitar", true, 2));
    source.append(Row("d", "mic 1", true, 4));

    QQmlSortFilterProxyModel proxy;
    // Attached before the source is set, so the first filling is watched as well. In fatal mode a
    // broken model rule stops the test at the edit that caused it.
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
    // Called by hand because no QML engine creates this proxy; filtering and sorting start with
    // completion.
    proxy.classBegin();
    proxy.componentComplete();
    Settle();
    // b is inactive and stays out; the rest come in order of name: Guitar, mic 1, Mic 10.
    QCOMPARE(Uuids(proxy), QStringList({"c", "d", "a"}));

    search.setPattern("MIC");
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"d", "a"}));

    source.append(Row("e", "Mic 3", true, 0));
    source.setProperty(1, "active", Attribute(true));
    Settle();
    // Numeric mode compares the digits as a number, giving 1, 2, 3, 10. As plain text "Mic 10"
    // would come before "Mic 2". Row b is in because it has just become active.
    QCOMPARE(Uuids(proxy), QStringList({"d", "b", "e", "a"}));

    byName.setSortOrder(Qt::DescendingOrder);
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"a", "e", "b", "d"}));

    proxy.appendSorter(&byFrequency);
    // The higher priority makes the frequency decide first: e 0, b 1, a 3, d 4. The name sorter is
    // still there but would decide only between equal frequencies.
    byFrequency.setPriority(1);
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"e", "b", "a", "d"}));

    JoinRole label;
    label.setName("label");
    // The same role twice is allowed, and the first row e gives "e-e".
    label.setRoleNames({"modelUuid", "modelUuid"});
    label.setSeparator("-");
    proxy.appendProxyRole(&label);
    Settle();
    QCOMPARE(proxy.get(0).value("label"), QVariant("e-e"));
    label.setSeparator("+");
    // The proxy role is renamed while in use, and must then answer to the new name.
    label.setName("caption");
    Settle();
    QCOMPARE(proxy.get(0, "caption"), QVariant("e+e"));

    // The source goes from a b c d e to b c d a e, and the removal of two rows from row 1 leaves b
    // a e.
    source.move(0, 3, 1);
    source.remove(1, 2);
    active.setEnabled(false);
    search.setInverted(true);
    Settle();
    // All three names left contain "Mic", so the inverted search refuses each of them.
    QCOMPARE(Uuids(proxy), QStringList{});
    search.setPattern("2");
    Settle();
    // Only "Mic 2" contains a 2, so inverted it is b that goes; e and a follow by frequency.
    QCOMPARE(Uuids(proxy), QStringList({"e", "a"}));

    proxy.removeFilter(&search);
    proxy.clearSorters();
    proxy.clearProxyRoles();
    source.clear();
    Settle();
    QCOMPARE(proxy.count(), 0);
    // Replaces the whole content of a source that the proxy has already seen become empty.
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
    // Neither filter nor sorter acts before completion: both inactive rows are shown, in source
    // order.
    QCOMPARE(Uuids(proxy), QStringList({"b", "a"}));
    proxy.componentComplete();
    // The proxy is not delayed, so the result is there without settling.
    QCOMPARE(Uuids(proxy), QStringList{});
    active.setEnabled(false);
    QCOMPARE(Uuids(proxy), QStringList({"a", "b"}));
    // The proxy shows a, b while the source holds b, a, so each row maps to the other position, in
    // both directions.
    QCOMPARE(proxy.mapToSource(0), 1);
    QCOMPARE(proxy.mapFromSource(0), 1);
    // A row past the end maps to -1.
    QCOMPARE(proxy.mapToSource(5), -1);
    // Without a source model the proxy must still answer: -1 for a row and an unset value for
    // data.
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
    CountingSorter byFrequency;
    byFrequency.setRoleName("frequency");
    byFrequency.setSubKey("value");
    proxy.appendFilter(&active);
    proxy.appendSorter(&byFrequency);
    proxy.componentComplete();
    Settle();
    ViewLog log(proxy);
    // One sort of 20 rows takes at most about n log2 n = 87 comparisons; a sort per change would
    // take thousands.
    const int oneSort = 2 * 20 * 5;

    // Only the state at the time of the pass counts: the last value is false, which leaves the ten
    // odd rows.
    active.setValue(false);
    active.setValue(true);
    active.setValue(false);
    byFrequency.setSortOrder(Qt::DescendingOrder);
    // Set to 0 after the property writes, so the limit applies to the single pass made by Settle.
    byFrequency.comparisons = 0;
    // Nothing may be told before the pass.
    QCOMPARE(log.lines, QStringList{});
    Settle();
    QVERIFY2(byFrequency.comparisons <= oneSort, qPrintable(QString::number(byFrequency.comparisons)));
    QCOMPARE(log.count("layout") + log.count("reset"), 0);
    QVERIFY(log.count("rem") > 0);
    QVERIFY(log.count("mov") > 0);
    QCOMPARE(proxy.count(), 10);
    // Frequencies are 100 - i, so descending the first odd row is row 1 with 99.
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("1"));
    QCOMPARE(log.shown, Uuids(proxy));

    // 1 000 property writes in one pass: one re-sort, which keeps the order and tells nothing.
    log.lines.clear();
    // With one sorter the priority cannot change the order, so this isolates the cost of being
    // asked to sort again.
    for (int i = 0; i < 1000; ++i)
        byFrequency.setPriority(i + 1);
    byFrequency.comparisons = 0;
    Settle();
    QVERIFY2(byFrequency.comparisons <= oneSort, qPrintable(QString::number(byFrequency.comparisons)));
    QCOMPARE(log.lines, QStringList{});

    // A burst of store writes in one pass: one re-filter and re-sort, in the next pass, told as moves.
    log.lines.clear();
    // Each row is written 50 times and the last round counts: row r ends with 980 + r, so row 19
    // with 999 comes first when descending.
    for (int i = 0; i < 1000; ++i)
        source.setProperty(i % 20, "frequency", Attribute(i));
    // Checked before settling: the source's own signals have arrived by now, but the proxy has not
    // acted on them.
    QCOMPARE(log.count("mov"), 0);
    byFrequency.comparisons = 0;
    Settle();
    QVERIFY2(byFrequency.comparisons <= oneSort, qPrintable(QString::number(byFrequency.comparisons)));
    QCOMPARE(log.count("layout") + log.count("reset") + log.count("ins") + log.count("rem"), 0);
    QVERIFY(log.count("mov") > 0);
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("19"));
    QCOMPARE(log.shown, Uuids(proxy));

    // Without delay each change acts at once, as moves.
    proxy.setDelayed(false);
    log.lines.clear();
    // No Settle follows, which is what shows that the change acts at once. Row 1 has 981, the
    // lowest among the odd rows.
    byFrequency.setSortOrder(Qt::AscendingOrder);
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("1"));
    QCOMPARE(log.shown, Uuids(proxy));
    byFrequency.setSortOrder(Qt::DescendingOrder);
    QCOMPARE(proxy.get(0, "modelUuid"), QVariant("19"));
    QCOMPARE(log.shown, Uuids(proxy));
    QCOMPARE(log.count("layout") + log.count("reset"), 0);
}

void TestQQmlSortFilterProxyModel::changesReachTheViewsAsRowChanges_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("log");

    // The log column is compared in full, so one notification too many fails as well. Starting
    // from a b c d e with frequencies 1 to 5, b with 9 moves behind row 4, hence destination 5.
    QTest::addRow("delayed, one row sorts to the end")
        << true << "frequency b 9" << QStringList{"a", "c", "d", "e", "b"} << QStringList{"mov 1 1 5"};
    QTest::addRow("delayed, one row sorts to the front")
        << true << "frequency d 0" << QStringList{"d", "a", "b", "c", "e"} << QStringList{"mov 3 3 0"};
    for (const bool delayed : {true, false})
    {
        const char *mode = delayed ? "delayed" : "direct";
        QTest::addRow("%s, a row leaves the filter", mode)
            << delayed << "active c false" << QStringList{"a", "b", "d", "e"} << QStringList{"rem 2 2"};
        // A source move matters only between rows that compare equal. The frequencies here all
        // differ, so the views hear nothing.
        QTest::addRow("%s, a source move", mode)
            << delayed << "move 0 4" << QStringList{"a", "b", "c", "d", "e"} << QStringList{};
    }
    // The removal comes first, so the insertion counts the four rows left: x with frequency 6 goes
    // in at 4.
    QTest::addRow("delayed, a row leaves and another enters")
        << true << "active c false, active x true" << QStringList{"a", "b", "d", "e", "x"}
        << QStringList{"rem 2 2", "ins 4 4"};
    // The move shifts source rows while the re-sort is still pending. The proxy must keep track of
    // which row a is and end with a single move.
    QTest::addRow("delayed, a source move while a row has a new value")
        << true << "frequency a 9, move 0 4" << QStringList{"b", "c", "d", "e", "a"} << QStringList{"mov 0 0 5"};
}

/// A view over the proxy keeps a delegate per row: a change must reach it as row insertions,
/// removals and moves, never as a layout change or a reset, which would remake or reuse them.
void TestQQmlSortFilterProxyModel::changesReachTheViewsAsRowChanges()
{
    QFETCH(bool, delayed);
    QFETCH(QString, change);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, log);

    QSListModel source;
    int frequency = 1;
    for (const char *uuid : {"a", "b", "c", "d", "e"})
        source.append(Row(uuid, uuid, true, frequency++));
    source.append(Row("x", "x", false, 6));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ActiveByFrequency shown(proxy, source, delayed);
    QCOMPARE(Uuids(proxy), QStringList({"a", "b", "c", "d", "e"}));
    // Follows row a, which stays shown in all the cases although it may move.
    QPersistentModelIndex first(proxy.index(0, 0));
    ViewLog viewLog(proxy);

    // Steps read "move FROM TO", "active UUID true|false" or "frequency UUID NUMBER".
    for (const QString &step : change.split(", "))
    {
        const QStringList words = step.split(' ');
        if (words.at(0) == "move")
        {
            source.move(words.at(1).toInt(), words.at(2).toInt());
            continue;
        }
        // Looked up for each step, since an earlier move may have changed the row's place.
        const int row = source.indexOf("modelUuid", words.at(1));
        const QVariant value =
            words.at(0) == "active" ? QVariant(words.at(2) == "true") : QVariant(words.at(2).toInt());
        // The first word is also the name of the role to write.
        source.setProperty(row, words.at(0), Attribute(value));
    }
    Settle();
    QCOMPARE(Uuids(proxy), rows);
    QCOMPARE(viewLog.lines, log);
    QCOMPARE(viewLog.shown, rows);
    QVERIFY(first.isValid());
    // A valid index is not enough: it must still point at a, not at whatever row took its old
    // place.
    QCOMPARE(first.data(proxy.roleForName("modelUuid")), QVariant("a"));
}

void TestQQmlSortFilterProxyModel::compareVariantsOrdersNumbersAndWarnsOtherwise()
{
    TestSupport::LogCapture capture;
    // An int and a double compare by value, without a warning.
    QCOMPARE(compareVariants(1, 2.5), -1);
    QCOMPARE(compareVariants(QStringLiteral("b"), QStringLiteral("a")), 1);
    // Text that reads as a number equals that number.
    QCOMPARE(compareVariants(2, QStringLiteral("2")), 0);
    // Values that are not set are equal, and come before every set value.
    QCOMPARE(compareVariants(QVariant(), QVariant()), 0);
    // An unset value and a null pointer value count as the same kind of nothing.
    QCOMPARE(compareVariants(QVariant(), QVariant::fromValue(nullptr)), 0);
    QCOMPARE(compareVariants(QVariant(), -5), -1);
    QCOMPARE(compareVariants(QStringLiteral(""), QVariant::fromValue(nullptr)), 1);
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{});
    // Set values Qt cannot order are named by their types, so the warnings of one sort are alike.
    QCOMPARE(compareVariants(1, QStringLiteral("a")), 0);
    // Compares other values of the same types as above, so the two warnings must have identical
    // texts: a warning that named the values would differ from one comparison to the next.
    QCOMPARE(compareVariants(2, QStringLiteral("b")), 0);
    QCOMPARE(compareVariants(QVariantMap{{"v", 1}}, QVariantMap{{"v", 1}}), 0);
    QCOMPARE(TestSupport::LogCapture::RawTexts(),
             QStringList({"Don't know how to compare int against QString - returning 0",
                          "Don't know how to compare int against QString - returning 0",
                          "Don't know how to compare QVariantMap against QVariantMap - returning 0"}));
}

void TestQQmlSortFilterProxyModel::unsetValuesSortAndFilterWithoutALogLine_data()
{
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<QStringList>("order");

    // Rows b (a value not set), d (no such key) and e (null, as a file gives it) have no frequency.
    QTest::newRow("ascending") << "frequency" << false << QVariant() << QVariant()
                               << QStringList{"b", "d", "e", "c", "a", "f"};
    // Unset rows go last when descending, but among themselves they keep the source order b, d, e:
    // reversing the sort does not reverse ties.
    QTest::newRow("descending") << "frequency" << true << QVariant() << QVariant()
                                << QStringList{"f", "a", "c", "b", "d", "e"};
    // Each row is unset for this role, so all compare equal and the source order stands.
    QTest::newRow("a role the rows lack")
        << "power" << false << QVariant() << QVariant() << QStringList{"a", "b", "c", "d", "e", "f"};
    // A bound that is set excludes rows without a value. Without any bound, as in the cases above,
    // they are accepted.
    QTest::newRow("from a minimum") << "frequency" << false << QVariant(550) << QVariant() << QStringList{"a", "f"};
    // The unset rows are not treated as lower than the maximum: only c with 500 and a with 600
    // remain.
    QTest::newRow("up to a maximum") << "frequency" << false << QVariant() << QVariant(650) << QStringList{"c", "a"};
}

void TestQQmlSortFilterProxyModel::unsetValuesSortAndFilterWithoutALogLine()
{
    QFETCH(QString, roleName);
    QFETCH(bool, descending);
    QFETCH(QVariant, minimum);
    QFETCH(QVariant, maximum);
    QFETCH(QStringList, order);

    TestSupport::LogCapture capture;
    QSListModel source;
    source.append(Row("a", "A", true, 600));
    QVariantMap unset = Row("b", "B", true, 0);
    // Rows b, d and e reach the sorter by different ways: an unset value, a map without the key,
    // and a null value.
    unset.insert(QStringLiteral("frequency"), Attribute(QVariant()));
    source.append(unset);
    source.append(Row("c", "C", true, 500));
    QVariantMap keyless = Row("d", "D", true, 0);
    keyless.insert(QStringLiteral("frequency"), QVariantMap{{QStringLiteral("requestedValue"), QVariant()}});
    source.append(keyless);
    QVariantMap null = Row("e", "E", true, 0);
    null.insert(QStringLiteral("frequency"), Attribute(QVariant::fromValue(nullptr)));
    source.append(null);
    source.append(Row("f", "F", true, 700));

    QQmlSortFilterProxyModel proxy;
    // The proxy is left in direct mode, so each edit below is sorted on its own.
    proxy.setSourceModel(&source);
    RangeFilter range;
    range.setRoleName("frequency");
    range.setSubKey("value");
    range.setMinimumValue(minimum);
    range.setMaximumValue(maximum);
    RoleSorter sorter;
    sorter.setRoleName(roleName);
    sorter.setSubKey("value");
    sorter.setSortOrder(descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    proxy.appendFilter(&range);
    proxy.appendSorter(&sorter);
    proxy.componentComplete();
    Settle();
    QCOMPARE(Uuids(proxy), order);

    // A value set and taken away again places its row among the others and back.
    const int row = source.indexOf("modelUuid", "b");
    // 550 puts b between c and a in the ascending case, so the unset value written next has to
    // bring it back among the others.
    source.setProperty(row, "frequency", Attribute(550));
    Settle();
    source.setProperty(row, "frequency", Attribute(QVariant()));
    Settle();
    QCOMPARE(Uuids(proxy), order);
    // The other way round, and sorted afresh.
    sorter.setSortOrder(descending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Settle();
    // Turning the order round and back must give the same result as the first sort. A sort that
    // kept ties in their previous places instead of in source order would fail here.
    sorter.setSortOrder(descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Settle();
    QCOMPARE(Uuids(proxy), order);
    QVERIFY2(TestSupport::LogCapture::Raw().isEmpty(), qPrintable(TestSupport::LogCapture::Dump()));
}

void TestQQmlSortFilterProxyModel::destroyedFilterLeavesItsContainer()
{
    QSListModel source;
    source.append(Row("a", "A", false, 1));
    source.append(Row("b", "B", true, 2));
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.componentComplete();
    // On the heap so that it can be destroyed while the proxy still lists it.
    auto *active = new ValueFilter;
    active->setRoleName("active");
    active->setSubKey("value");
    active->setValue(true);
    proxy.appendFilter(active);
    QCOMPARE(proxy.count(), 1);
    delete active;
    QCOMPARE(proxy.filters().size(), 0);
    // The rows are filtered again as part of the removal, so the inactive row a is back without
    // any further call.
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
    // Confirms the assumption on which the numbers below rest.
    QCOMPARE(source.getRole("extra"), 260);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    JoinRole first, second;
    first.setName("first");
    second.setName("second");
    proxy.appendProxyRole(&first);
    proxy.appendProxyRole(&second);
    proxy.componentComplete();
    // Numbering starts after the highest source role and follows the order of appending. If it
    // overlapped the source roles, one number would stand for two roles.
    QCOMPARE(proxy.roleForName("first"), 261);
    QCOMPARE(proxy.roleForName("second"), 262);
    QCOMPARE(proxy.roleForName("nothing"), -1);
    // The map of a whole row includes the proxy roles.
    QVERIFY(proxy.get(0).contains("second"));

    // A change of one source role re-announces the proxy roles of that row.
    QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);
    source.setProperty(0, "extra", 2);
    QCOMPARE(changes.size(), 2);
    // The re-announcement is emitted from within the first notification, so the spy sees it first.
    QCOMPARE(changes.at(0).at(2).value<QList<int>>(), (QList<int>{261, 262}));
    QCOMPARE(changes.at(1).at(2).value<QList<int>>(), (QList<int>{260}));
    changes.clear();
    // Writing the whole row back gives one notification in all, where the single role above gave
    // two.
    source.set(0, source.get(0));
    QCOMPARE(changes.size(), 1);
}

void TestQQmlSortFilterProxyModel::invalidPatternShowsNoRowQuietly_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("count");
    // A pattern that cannot be compiled matches nothing: the list goes empty rather than showing
    // all rows.
    QTest::newRow("unclosed group") << "(" << 0;
    QTest::newRow("unclosed class") << "[a" << 0;
    QTest::newRow("empty") << "" << 3;
    // Matches "Mic 10" and "mic 1", since the search ignores case.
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
    // Matching with an invalid QRegularExpression makes Qt print a warning, so an empty log shows
    // that such a pattern is not used for matching row by row.
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{});
}

// A change of a role that no enabled sorter or filter reads (a live value in a list sorted by name,
// behind a search box whose filters sit in an AnyOf) sorts nothing; a change of a role one of them
// reads, inside a container or not, or one a proxy role may read, is sorted or filtered.
void TestQQmlSortFilterProxyModel::changesOfRolesNoneReadsLeaveTheOrder_data()
{
    QTest::addColumn<QString>("changedRole");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("byJoinedRole");
    QTest::addColumn<QString>("filterHolder");
    QTest::addColumn<bool>("delayed");
    // Whether the sorter is asked to compare at all, which is separate from whether the order
    // changes.
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("frequency, read by none")
        << "frequency" << QVariant(1) << false << "" << false << false << QStringList({"a", "b", "c"});
    // "D" sorts after B and C, so row a goes to the end.
    QTest::newRow("name, read by the sorter")
        << "name" << QVariant("D") << false << "" << false << true << QStringList({"b", "c", "a"});
    // The row leaves by the filter alone; taking it out needs no comparison.
    QTest::newRow("active, read by the filter")
        << "active" << QVariant(false) << false << "" << false << false << QStringList({"b", "c"});
    // The joined role is built from the name, yet a changed frequency still sorts: the proxy does
    // not assume what a proxy role reads. The order comes out the same, so only the comparison
    // count shows it.
    QTest::newRow("frequency, sorted by a proxy role")
        << "frequency" << QVariant(1) << true << "" << false << true << QStringList({"a", "b", "c"});
    // A search box: its filters sit inside an AnyOf (delayed, any change it reads sorts all again).
    QTest::newRow("frequency, read by none, filter in AnyOf")
        << "frequency" << QVariant(1) << false << "anyOf" << true << false << QStringList({"a", "b", "c"});
    // The container must not hide the sorter's own role: a name change is still sorted.
    QTest::newRow("name, read by the sorter, filter in AnyOf")
        << "name" << QVariant("D") << false << "anyOf" << true << true << QStringList({"b", "c", "a"});
    QTest::newRow("active, read by the filter in AnyOf")
        << "active" << QVariant(false) << false << "anyOf" << false << false << QStringList({"b", "c"});
    QTest::newRow("active, read by the filter in AllOf")
        << "active" << QVariant(false) << false << "allOf" << false << false << QStringList({"b", "c"});
    QTest::newRow("frequency, sorted by a proxy role, filter in AnyOf")
        << "frequency" << QVariant(1) << true << "anyOf" << true << true << QStringList({"a", "b", "c"});
    // A disabled filter accepts every row, whatever the role it names says.
    QTest::newRow("active, read by a disabled filter")
        << "active" << QVariant(false) << false << "disabled" << false << false << QStringList({"a", "b", "c"});
}

void TestQQmlSortFilterProxyModel::changesOfRolesNoneReadsLeaveTheOrder()
{
    QFETCH(QString, changedRole);
    QFETCH(QVariant, value);
    QFETCH(bool, byJoinedRole);
    QFETCH(QString, filterHolder);
    QFETCH(bool, delayed);
    QFETCH(bool, sorted);
    QFETCH(QStringList, order);

    QSListModel source;
    source.append(Row("a", "A", true, 30));
    source.append(Row("b", "B", true, 20));
    source.append(Row("c", "C", true, 10));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDelayed(delayed);
    proxy.setSourceModel(&source);
    JoinRole joined;
    joined.setName("joined");
    joined.setRoleNames({"name"});
    ValueFilter active;
    active.setRoleName("active");
    active.setSubKey("value");
    active.setValue(true);
    CountingSorter byName;
    byName.setRoleName(byJoinedRole ? "joined" : "name");
    // The joined role is a proxy role and not an attribute map, so it has no sub key.
    if (!byJoinedRole)
        byName.setSubKey("value");
    AnyOfFilter anyOf;
    AllOfFilter allOf;
    proxy.appendProxyRole(&joined);
    if (filterHolder == "anyOf")
    {
        anyOf.appendFilter(&active);
        proxy.appendFilter(&anyOf);
    }
    else if (filterHolder == "allOf")
    {
        allOf.appendFilter(&active);
        proxy.appendFilter(&allOf);
    }
    else
    {
        // Reached for a filter placed directly in the proxy as well as for the disabled one.
        active.setEnabled(filterHolder != "disabled");
        proxy.appendFilter(&active);
    }
    proxy.appendSorter(&byName);
    proxy.componentComplete();
    Settle();
    QCOMPARE(Uuids(proxy), QStringList({"a", "b", "c"}));
    ViewLog log(proxy);
    QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);

    // Drops the comparisons of the set-up, so any count left afterwards comes from the one write
    // below.
    byName.comparisons = 0;
    source.setProperty(0, changedRole, Attribute(value));
    Settle();
    QCOMPARE(byName.comparisons > 0, sorted);
    QCOMPARE(Uuids(proxy), order);
    QCOMPARE(log.shown, order);
    // The row's views hear of the change whatever it does to the order.
    QVERIFY(!changes.isEmpty());
}

void TestQQmlSortFilterProxyModel::costlyReorderIsOneLayoutChangeThatKeepsEveryIndex_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<bool>("rowEnters");
    QTest::newRow("direct") << false << false;
    QTest::newRow("delayed") << true << false;
    QTest::newRow("delayed, a row enters in the same pass") << true << true;
}

void TestQQmlSortFilterProxyModel::costlyReorderIsOneLayoutChangeThatKeepsEveryIndex()
{
    QFETCH(bool, delayed);
    QFETCH(bool, rowEnters);
    // 300 rows with ten persistent indexes each: reversed, one move per row would cost far more
    // than one walk over the indexes, so the proxy tells one layout change.
    const int rows = 300;
    QSListModel source;
    for (int row = 0; row < rows; ++row)
        source.append(Row(QString::number(row), QString::number(row), true, row));
    // Inactive, and with the highest frequency, so on entering under the reversed order it becomes
    // the first row.
    source.append(Row("x", "x", false, rows));
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ActiveByFrequency shown(proxy, source, delayed);
    QCOMPARE(proxy.count(), rows);

    // Remembers with each index the uuid it stood for, so the end can tell an index that followed
    // its row from one that merely stayed valid.
    QList<QPair<QPersistentModelIndex, QString>> held;
    for (int copy = 0; copy < 10; ++copy)
    {
        for (int row = 0; row < rows; ++row)
            held.append({QPersistentModelIndex(proxy.index(row, 0)), QString::number(row)});
    }
    ViewLog viewLog(proxy);
    QSignalSpy layouts(&proxy, &QAbstractItemModel::layoutChanged);

    shown.byFrequency.setSortOrder(Qt::DescendingOrder);
    if (rowEnters)
        source.setProperty(rows, "active", Attribute(true));
    Settle();

    // Descending, x with 300 comes first, then 299 down to 0.
    QStringList expected;
    if (rowEnters)
        expected << "x";
    for (int row = rows - 1; row >= 0; --row)
        expected << QString::number(row);
    QCOMPARE(Uuids(proxy), expected);
    QCOMPARE(viewLog.count("layout"), 1);
    QCOMPARE(viewLog.count("mov"), 0);
    // The entering row is told by its own insertion, as a layout change cannot add rows.
    QCOMPARE(viewLog.count("ins"), rowEnters ? 1 : 0);
    QCOMPARE(layouts.size(), 1);
    // The hint is the second argument of the signal; it tells views that rows changed places and
    // columns did not.
    QCOMPARE(layouts.at(0).at(1).value<QAbstractItemModel::LayoutChangeHint>(), QAbstractItemModel::VerticalSortHint);
    for (const auto &[index, uuid] : std::as_const(held))
    {
        QVERIFY2(index.isValid(), qPrintable(uuid));
        // The role number is looked up in the source but used on the proxy, which keeps the
        // source's role numbers.
        QCOMPARE(index.data(source.roleNames().key("modelUuid")).toString(), uuid);
    }
}

void TestQQmlSortFilterProxyModel::changeAllOverIsFewNotifications_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("log");
    // 2,000 active rows with frequencies 0, 2, 4 ...; the inactive ones have the odd frequencies.
    for (const bool delayed : {false, true})
    {
        const char *mode = delayed ? "delayed" : "direct";
        QTest::addRow("%s, the whole order reversed", mode) << delayed << "reverse" << QStringList{"layout"};
        // The 2,000 new rows are added behind the 2,000 shown, as rows 2000 to 3999, and a single
        // layout change then sorts them in.
        QTest::addRow("%s, the inactive rows come in between", mode)
            << delayed << "inactive rows come" << QStringList{"ins 2000 3999", "layout"};
        // The other way round: the layout change gathers the leaving rows at the end, so that one
        // removal takes them all.
        QTest::addRow("%s, the inactive rows leave from in between", mode)
            << delayed << "inactive rows leave" << QStringList{"layout", "rem 2000 3999"};
        QTest::addRow("%s, the source inserts rows that sort in between", mode)
            << delayed << "source inserts" << QStringList{"ins 2000 2999", "layout"};
        // A few rows that sort elsewhere still move with their delegates.
        QTest::addRow("%s, three rows sort elsewhere", mode)
            << delayed << "three rows"
            << (delayed ? QStringList{"mov 1999 1999 0", "mov 1001 1001 3", "mov 1 1 2000"}
                        : QStringList{"mov 0 0 2000", "mov 1998 1998 0", "mov 1000 1000 2"});
    }
    // Direct, each source change is told as it comes; in one pass, they are told together.
    QTest::addRow("delayed, every other row leaves")
        << true << "every other row leaves" << QStringList{"layout", "rem 1000 1999"};
}

/// A change that would take thousands of row notifications (a new whole order, a filter that shows or
/// hides rows all over the list) reaches the views as one layout change (vertical sort hint), with at
/// most one removal before it or one insertion before it, never as a reset: the views keep their
/// delegates and place, and every persistent index follows its row or, for a row that left, becomes
/// invalid.
void TestQQmlSortFilterProxyModel::changeAllOverIsFewNotifications()
{
    QFETCH(bool, delayed);
    QFETCH(QString, change);
    QFETCH(QStringList, log);
    const int rows = 2000;
    QSListModel source;
    FillActiveAndInactive(source, rows);
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ActiveByFrequency shown(proxy, source, delayed);
    // This case has to start with all 4,000 rows, so the filter is off before anything is logged.
    if (change == "inactive rows leave")
    {
        shown.active.setEnabled(false);
        Settle();
    }
    // A list view holds no persistent index; a selection holds some.
    QList<QPair<QPersistentModelIndex, QString>> held;
    // Each 99th row gives 21 indexes for 2,000 rows: enough to catch a lost row, few enough to be
    // like a selection.
    for (int row = 0; row < proxy.count(); row += 99)
        held.append({QPersistentModelIndex(proxy.index(row, 0)), proxy.get(row, "modelUuid").toString()});
    ViewLog viewLog(proxy);

    if (change == "reverse")
    {
        shown.byFrequency.setSortOrder(Qt::DescendingOrder);
    }
    else if (change == "every other row leaves")
    {
        // Only even source rows are active, so a step of 4 hits each second row shown: 1,000 of
        // the 2,000.
        for (int row = 0; row < 2 * rows; row += 4)
            source.setProperty(row, "active", Attribute(false));
    }
    else if (change == "inactive rows come" || change == "inactive rows leave")
    {
        // Enabling the filter makes the inactive rows leave, disabling it lets them come.
        shown.active.setEnabled(change == "inactive rows leave");
    }
    else if (change == "source inserts")
    {
        QVariantList added;
        // The frequencies 1, 5, 9 up to 3997 fall between the even ones, so no new row belongs at
        // the end where it is first inserted.
        for (int row = 0; row < rows / 2; ++row)
            added.append(Row(QStringLiteral("new %1").arg(row), QString(), true, 4 * row + 1));
        source.insert(source.count(), added);
    }
    else
    {
        // Written in this order, which the direct case's moves follow one by one.
        source.setProperty(0, "frequency", Attribute(5 * rows));
        source.setProperty(2 * rows - 2, "frequency", Attribute(-1));
        source.setProperty(rows, "frequency", Attribute(3));
    }
    Settle();

    QCOMPARE(viewLog.lines, log);
    QCOMPARE(viewLog.shown, Uuids(proxy));
    for (const QAbstractItemModel::LayoutChangeHint hint : std::as_const(viewLog.hints))
        QCOMPARE(hint, QAbstractItemModel::VerticalSortHint);
    const QStringList now = Uuids(proxy);
    for (const auto &[index, uuid] : std::as_const(held))
    {
        // A held index either follows its row or, once the row is gone, must be invalid; pointing
        // at a neighbour would be wrong in both cases.
        if (now.contains(uuid))
            QCOMPARE(index.data(source.roleNames().key("modelUuid")).toString(), uuid);
        else
            QVERIFY2(!index.isValid(), qPrintable(uuid));
    }
}

void TestQQmlSortFilterProxyModel::heldOrderLetsRowsOnlyComeAndGo_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<QString>("change");
    // The kind of notification that must come once the hold ends; empty when nothing at all may
    // come.
    QTest::addColumn<QString>("afterwards");
    for (const bool delayed : {false, true})
    {
        const char *mode = delayed ? "delayed" : "direct";
        QTest::addRow("%s, the sorter reversed", mode) << delayed << "reverse" << "layout";
        QTest::addRow("%s, two rows sort elsewhere", mode) << delayed << "two rows" << "mov";
        // The rows left are still in sorted order, so the end of the hold has nothing to correct.
        QTest::addRow("%s, every other row leaves by its data", mode) << delayed << "rows leave" << "";
        // Nothing afterwards means that the entering rows were already put in their sorted places
        // during the hold, between the rows shown.
        QTest::addRow("%s, the filter lets the inactive rows in", mode) << delayed << "rows come" << "";
        QTest::addRow("%s, the source removes rows", mode) << delayed << "source removes" << "";
    }
}

/// While the order is held (a control of a row in use) nothing moves a row shown, whatever asks for a
/// re-sort: rows only come and go, each run told as an insertion or a removal, so every delegate keeps
/// its row. The re-sort asked for meanwhile comes once the hold ends, in the next pass.
void TestQQmlSortFilterProxyModel::heldOrderLetsRowsOnlyComeAndGo()
{
    QFETCH(bool, delayed);
    QFETCH(QString, change);
    QFETCH(QString, afterwards);
    // 40 active rows with frequencies 0, 2, 4 ...; the inactive ones have the odd frequencies.
    const int rows = 40;
    QSListModel source;
    FillActiveAndInactive(source, rows);
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ActiveByFrequency shown(proxy, source, delayed);
    const QStringList before = Uuids(proxy);
    QSignalSpy heldChanges(&proxy, &QQmlSortFilterProxyModel::orderHeldChanged);
    // Set after the first sort, so the order being held is the sorted one.
    proxy.setOrderHeld(true);
    QCOMPARE(heldChanges.size(), 1);
    ViewLog viewLog(proxy);

    if (change == "reverse")
    {
        shown.byFrequency.setSortOrder(Qt::DescendingOrder);
    }
    else if (change == "two rows")
    {
        // Frequencies 200 and -1 would send the first row to the end and the last to the front.
        source.setProperty(0, "frequency", Attribute(5 * rows));
        source.setProperty(2 * rows - 2, "frequency", Attribute(-1));
    }
    else if (change == "rows leave")
    {
        for (int row = 0; row < 2 * rows; row += 4)
            source.setProperty(row, "active", Attribute(false));
    }
    else if (change == "rows come")
    {
        shown.active.setEnabled(false);
    }
    else
    {
        // Runs from row 72 down to 0 in steps of 8, so a removal does not shift the rows still to
        // be removed.
        for (int row = 2 * rows - 8; row >= 0; row -= 8)
            source.remove(row, 1);
    }
    Settle();

    QCOMPARE(viewLog.count("layout"), 0);
    QCOMPARE(viewLog.count("mov"), 0);
    QCOMPARE(viewLog.count("reset"), 0);
    // The rows as told and the rows as they are must agree during the hold too, not just after it.
    QCOMPARE(viewLog.shown, Uuids(proxy));
    // The rows that stayed keep their order.
    QStringList stayed;
    // Compares only rows present both before and now, in the order of each list. Entering and
    // leaving rows therefore do not disturb the check, while any swap of two remaining rows does.
    for (const QString &uuid : before)
    {
        if (Uuids(proxy).contains(uuid))
            stayed.append(uuid);
    }
    QStringList stayedNow;
    for (const QString &uuid : Uuids(proxy))
    {
        if (before.contains(uuid))
            stayedNow.append(uuid);
    }
    QCOMPARE(stayedNow, stayed);
    // These two changes alter only the order, so the hold must leave the list exactly as it was.
    if (change == "reverse" || change == "two rows")
        QCOMPARE(Uuids(proxy), before);

    // Let go, the rows take the order the sorters and the data give, in the next pass.
    viewLog.lines.clear();
    proxy.setOrderHeld(false);
    // Even a direct proxy waits for the next pass here, so letting go does not move rows inside
    // the call.
    QCOMPARE(viewLog.lines, QStringList());
    Settle();
    // The expected order is worked out from the source's frequencies, not from the proxy's sorter.
    // The sort is stable, so equal rows would stay as shown and not cause a false failure.
    QStringList sorted = Uuids(proxy);
    std::stable_sort(sorted.begin(), sorted.end(), [&proxy, &source, &change](const QString &a, const QString &b) {
        Q_UNUSED(proxy);
        const auto frequency = [&source](const QString &uuid) {
            return source.get(source.indexOf("modelUuid", uuid)).value("frequency").toMap().value("value").toInt();
        };
        return change == "reverse" ? frequency(a) > frequency(b) : frequency(a) < frequency(b);
    });
    QCOMPARE(Uuids(proxy), sorted);
    if (afterwards.isEmpty())
        QCOMPARE(viewLog.lines, QStringList());
    else
        QVERIFY2(viewLog.count(afterwards) > 0, qPrintable(viewLog.lines.join(", ")));
}

void TestQQmlSortFilterProxyModel::sourceLayoutChangeIsPassedOnWithItsHint_data()
{
    QTest::addColumn<QAbstractItemModel::LayoutChangeHint>("hint");
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("log");

    // Sorted by number, equal numbers in source order: a c b d e. The source reverses its rows: the
    // proxy tells the views the layout change as it got it, its rows in their places, and then
    // sorts the rows of equal number by their new source order, as moves.
    const QStringList resorted{"c", "a", "d", "b", "e"};
    // From a c b d e, the first move takes a behind c and the second takes b behind d, giving c a
    // d b e.
    const QStringList moves{"layout", "mov 0 0 2", "mov 2 2 4"};
    QTest::newRow("sorted by the source") << QAbstractItemModel::VerticalSortHint << false << true << resorted << moves;
    // The hint is passed on, not made up by the proxy: a source that gives none must not turn into
    // a sorted one.
    QTest::newRow("no hint") << QAbstractItemModel::NoLayoutChangeHint << false << true << resorted << moves;
    QTest::newRow("delayed") << QAbstractItemModel::VerticalSortHint << true << true << resorted << moves;
    // Without dynamic sorting the layout change is passed on, but no re-sort follows, so a stays
    // before c although the source now has them the other way round.
    QTest::newRow("dynamicSortFilter off: the rows stay")
        << QAbstractItemModel::VerticalSortHint << false << false << QStringList{"a", "c", "b", "d", "e"}
        << QStringList{"layout"};
}

void TestQQmlSortFilterProxyModel::sourceLayoutChangeIsPassedOnWithItsHint()
{
    QFETCH(QAbstractItemModel::LayoutChangeHint, hint);
    QFETCH(bool, delayed);
    QFETCH(bool, dynamic);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, log);

    TextTable source;
    source.items = {{"a", "red", 1}, {"b", "red", 2}, {"c", "red", 1}, {"d", "red", 2}, {"e", "red", 3}};
    // The source is watched as well, so a mistake in the test model itself is not taken for one of
    // the proxy.
    QAbstractItemModelTester sourceTester(&source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RoleSorter byNumber;
    byNumber.setRoleName("number");
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setDelayed(delayed);
    proxy.setSourceModel(&source);
    proxy.appendSorter(&byNumber);
    proxy.componentComplete();
    // Switched after completion, so that the first sort has been made in the case that turns it
    // off.
    proxy.setDynamicSortFilter(dynamic);
    Settle();
    QCOMPARE(Names(proxy), QStringList({"a", "c", "b", "d", "e"}));
    // A view's indexes, on both columns of every row.
    QList<QPair<QPersistentModelIndex, QString>> held;
    // Both columns are held because a layout change has to carry the column of an index over along
    // with its row.
    for (int row = 0; row < proxy.rowCount(); ++row)
    {
        for (int column = 0; column < 2; ++column)
            held.append({proxy.index(row, column), proxy.index(row, column).data().toString()});
    }
    QSignalSpy aboutToChange(&proxy, &QAbstractItemModel::layoutAboutToBeChanged);
    ViewLog viewLog(proxy);

    // Row i takes the row that was at 4 - i, so the source then holds e d c b a.
    source.reorder({4, 3, 2, 1, 0}, hint);
    // Checked before settling: the layout change is passed on at once even when the proxy is
    // delayed, and only the re-sort waits.
    QCOMPARE(aboutToChange.size(), 1);
    QCOMPARE(aboutToChange.at(0).at(1).value<QAbstractItemModel::LayoutChangeHint>(), hint);
    QCOMPARE(viewLog.hints, QList<QAbstractItemModel::LayoutChangeHint>{hint});
    Settle();
    QCOMPARE(Names(proxy), rows);
    QCOMPARE(viewLog.lines, log);
    // The indexes have by now been through the layout change and the moves after it.
    for (const auto &[index, text] : std::as_const(held))
    {
        QVERIFY(index.isValid());
        QCOMPARE(index.data().toString(), text);
    }
}

// The single-role filtering and sorting, and the settings, that the proxy offers as a
// QSortFilterProxyModel does: each set by its property or slot, as QML would, with the
// notifications it gives and what it does to the rows.
void TestQQmlSortFilterProxyModel::singleRoleFilteringAndSortingSetNotifyAndAct_data()
{
    // `given` is set first and its notifications are not counted; `name` is a property or, if
    // there is none of that name, a slot. `notified` must be in alphabetical order, as the names
    // collected are sorted before the comparison.
    QTest::addColumn<QVariantMap>("given");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QStringList>("notified");
    QTest::addColumn<QStringList>("rows");

    const QVariant insensitive = QVariant::fromValue(Qt::CaseInsensitive);
    // Sorted by the text of the first column, case-sensitive: "Banana" "apple" "banana.split" "cherry".
    QTest::newRow("filterPattern") << QVariantMap{} << QByteArray("filterPattern") << QVariant("an") << false
                                   << QStringList{"filterPatternChanged"} << QStringList{"Banana", "banana.split"};
    // Case-sensitive by default, so "Banana" does not match.
    QTest::newRow("filterRegularExpression")
        << QVariantMap{} << QByteArray("filterRegularExpression") << QVariant(QRegularExpression("^b")) << false
        << QStringList{"filterPatternChanged"} << QStringList{"banana.split"};
    // The expression carries its own case option, so setting it changes two properties and gives
    // two notifications.
    QTest::newRow("filterRegularExpression, case-insensitive")
        << QVariantMap{} << QByteArray("filterRegularExpression")
        << QVariant(QRegularExpression("^b", QRegularExpression::CaseInsensitiveOption)) << false
        << QStringList{"filterCaseSensitivityChanged", "filterPatternChanged"} << QStringList{"Banana", "banana.split"};
    // Given as text, the pattern has no case option, so the insensitive setting made before
    // remains and "^C" finds "cherry".
    QTest::newRow("setFilterRegularExpression keeps the case sensitivity")
        << QVariantMap{{"filterCaseSensitivity", insensitive}} << QByteArray("setFilterRegularExpression")
        << QVariant("^C") << false << QStringList{"filterPatternChanged"} << QStringList{"cherry"};
    QTest::newRow("setFilterWildcard") << QVariantMap{} << QByteArray("setFilterWildcard") << QVariant("*.s*") << false
                                       << QStringList{"filterPatternChanged"} << QStringList{"banana.split"};
    // The dot stands for itself here; as a regular expression it would match each of the four
    // names.
    QTest::newRow("setFilterFixedString")
        << QVariantMap{} << QByteArray("setFilterFixedString") << QVariant(".") << false
        << QStringList{"filterPatternChanged"} << QStringList{"banana.split"};
    QTest::newRow("filterCaseSensitivity")
        << QVariantMap{{"filterPattern", "b"}} << QByteArray("filterCaseSensitivity") << insensitive << false
        << QStringList{"filterCaseSensitivityChanged"} << QStringList{"Banana", "banana.split"};
    QTest::newRow("filterKeyColumn") << QVariantMap{{"filterPattern", "red"}} << QByteArray("filterKeyColumn")
                                     << QVariant(1) << false << QStringList{} << QStringList{"apple", "cherry"};
    // With -1 a row passes if any of its cells matches: "Banana" by its name, "apple" and "cherry"
    // by their colour.
    QTest::newRow("filterKeyColumn, every column")
        << QVariantMap{{"filterPattern", "^(red|Banana)$"}} << QByteArray("filterKeyColumn") << QVariant(-1) << false
        << QStringList{} << QStringList{"Banana", "apple", "cherry"};
    QTest::newRow("filterKeyColumn, unchanged")
        << QVariantMap{{"filterPattern", "an"}} << QByteArray("filterKeyColumn") << QVariant(0) << false
        << QStringList{} << QStringList{"Banana", "banana.split"};
    // Filters by the number instead of the text: Banana has 1 and cherry 2.
    QTest::newRow("filterRole") << QVariantMap{{"filterPattern", "^[12]$"}} << QByteArray("filterRole")
                                << QVariant(int(Qt::UserRole)) << false << QStringList{"filterRoleChanged"}
                                << QStringList{"Banana", "cherry"};
    // The rows come by number, 1 to 4.
    QTest::newRow("sortRole") << QVariantMap{} << QByteArray("sortRole") << QVariant(int(Qt::UserRole)) << false
                              << QStringList{"sortRoleChanged"}
                              << QStringList{"Banana", "cherry", "apple", "banana.split"};
    QTest::newRow("sortCaseSensitivity") << QVariantMap{} << QByteArray("sortCaseSensitivity") << insensitive << false
                                         << QStringList{"sortCaseSensitivityChanged"}
                                         << QStringList{"apple", "Banana", "banana.split", "cherry"};
    QTest::newRow("isSortLocaleAware") << QVariantMap{} << QByteArray("isSortLocaleAware") << QVariant(true) << false
                                       << QStringList{"sortLocaleAwareChanged"}
                                       << QStringList{"apple", "Banana", "banana.split", "cherry"};
    // "cherry" becomes "aardvark" but stays in last place, because a data change no longer sorts.
    QTest::newRow("dynamicSortFilter off: a renamed row stays")
        << QVariantMap{} << QByteArray("dynamicSortFilter") << QVariant(false) << true
        << QStringList{"dynamicSortFilterChanged"} << QStringList{"Banana", "apple", "banana.split", "aardvark"};
    // Setting the value it already has gives no notification. Sorting stays on, so "aardvark"
    // moves up behind "Banana", as capitals come before small letters.
    QTest::newRow("dynamicSortFilter on, unchanged: a renamed row moves")
        << QVariantMap{} << QByteArray("dynamicSortFilter") << QVariant(true) << true << QStringList{}
        << QStringList{"Banana", "aardvark", "apple", "banana.split"};
}

void TestQQmlSortFilterProxyModel::singleRoleFilteringAndSortingSetNotifyAndAct()
{
    QFETCH(QVariantMap, given);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    QFETCH(bool, rename);
    QFETCH(QStringList, notified);
    QFETCH(QStringList, rows);

    // Locale-aware order as in the application's usual locale, whatever the test runs under.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale is shared by the whole process. The guard puts it back even when a check
    // fails, as a failing check returns from the function early.
    const auto restore = qScopeGuard([&locale] { QLocale::setDefault(locale); });

    TextTable source;
    source.items = {{"apple", "red", 3}, {"Banana", "yellow", 1}, {"cherry", "red", 2}, {"banana.split", "cream", 4}};
    QQmlSortFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    proxy.setSortRoleName("display");
    proxy.componentComplete();
    // Set before the spies exist, so their notifications do not show up in the result.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        QVERIFY(proxy.setProperty(qPrintable(it.key()), it.value()));

    // Every notification of a property, but the row count's.
    QList<QPair<QString, QSharedPointer<QSignalSpy>>> spies;
    const QMetaObject *meta = proxy.metaObject();
    // Watches the properties by walking the meta object rather than by a list of names, so an
    // unexpected notification is caught too. Two properties that shared a signal would each get a
    // spy and list it twice.
    for (int i = 0; i < meta->propertyCount(); ++i)
    {
        const QMetaMethod notify = meta->property(i).notifySignal();
        // The count changes whenever a filter takes effect and says nothing about the property
        // under test.
        if (notify.isValid() && notify.name() != "countChanged")
            spies.append({QString::fromLatin1(notify.name()), QSharedPointer<QSignalSpy>::create(&proxy, notify)});
    }
    // Slots are called with the value as text, the way a property with the same purpose would be
    // set from QML.
    if (meta->indexOfProperty(name.constData()) >= 0)
        QVERIFY(proxy.setProperty(name.constData(), value));
    else
        QVERIFY(QMetaObject::invokeMethod(&proxy, name.constData(), Q_ARG(QString, value.toString())));
    // Source row 2 is "cherry"; renaming it shows whether a data change sorts again.
    if (rename)
        source.rename(2, "aardvark");
    Settle();

    QStringList emitted;
    for (const auto &[signal, spy] : std::as_const(spies))
    {
        for (qsizetype i = 0; i < spy->size(); ++i)
            emitted.append(signal);
    }
    emitted.sort();
    QCOMPARE(emitted, notified);
    QCOMPARE(Names(proxy), rows);
    // A property must also read back as it was set; a slot has nothing to read.
    if (meta->indexOfProperty(name.constData()) >= 0)
        QCOMPARE(proxy.property(name.constData()), value);
}

// Needs no GUI, but still makes an application object, whose event processing Settle depends on.
QTEST_GUILESS_MAIN(TestQQmlSortFilterProxyModel)
#include "tst_qqmlsortfilterproxymodel.moc"
