// The list diff engine: exact patch lists for known pairs, and a seeded property run that applies
// the patches of random pairs to a watched list model and to a plain list.

#include "LogCapture.h"
#include "QSDiffRunner.h"
#include "QSDiffRunnerAlgo.h"
#include "QSListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace
{
// Turns one row list into another through patches and checks the outcome. Small builders make rows
// and expected patches, and data tables pair these with a start list and a wanted list. The runner
// compares the two lists, and its patches are applied in order to a PlainList or a QSListModel,
// whose rows must then match the target. Each patch counts rows as the patch before it left them,
// so the order of a patch list is part of the result. The random tests check only the final rows,
// since many patch lists can lead to one target.
const QString s_key = QStringLiteral("id");
// Random pairs per check: each pair of up to 30 rows moves, keeps, drops and adds rows at once, so a
// few thousand cover every mix many times over (a move taken from the wrong row failed the first
// check at its third pair and the repeated-key check at about its thousandth); under the sanitizers
// a pair costs about 2 ms.
constexpr int s_randomPairs = 4000;

// With v left at 0, two rows of the same key are equal, so a table row that expects an update has
// to pass a different v.
QVariantMap Row(const QVariant &key, int v = 0)
{
    return {{s_key, key}, {QStringLiteral("v"), v}};
}

QVariantList Rows(std::initializer_list<int> keys)
{
    QVariantList rows;
    for (int key : keys)
        rows.append(Row(key));
    return rows;
}

// The end index is inclusive: two rows inserted at 1 give from 1, to 2, count 2.
QSPatch Insert(int from, const QVariantList &rows)
{
    return QSPatch(QSPatch::Insert, from, from + int(rows.size()) - 1, int(rows.size()), rows);
}

// Unlike in the other kinds, the second index is no range end: it is where the first row of the
// block stands once the move is done.
QSPatch Move(int from, int to, int count)
{
    return QSPatch(QSPatch::Move, from, to, count);
}

QSPatch Remove(int from, int count)
{
    return QSPatch(QSPatch::Remove, from, from + count - 1, count);
}

/// A plain list of rows, patched exactly as the patches say.
class PlainList : public QSPatchable
{
public:
    explicit PlainList(const QVariantList &rows) : rows(rows) {}
    void insert(int index, const QVariantList &items) override
    {
        for (int i = 0; i < items.size(); ++i)
            rows.insert(index + i, items.at(i));
    }
    void move(int from, int to, int count) override
    {
        // The block is copied before it is cut out, and the target index counts the shortened
        // list. Move 4 to 1 with 2 on 1..7 takes out 5 and 6, leaves 1 2 3 4 7, and gives 1 5 6 2
        // 3 4 7.
        const QVariantList block = rows.mid(from, count);
        rows.remove(from, count);
        for (int i = 0; i < count; ++i)
            rows.insert(to + i, block.at(i));
    }
    void remove(int index, int count) override { rows.remove(index, count); }
    void set(int index, QVariantMap data) override
    {
        // Merges the given fields into the row. Fields that the data does not name keep their
        // values, so an update can never take a field away.
        QVariantMap row = rows.at(index).toMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            row.insert(it.key(), it.value());
        rows[index] = row;
    }
    QVariantList rows;
};

/// The rows as maps, so that a list model's maps and the wanted rows compare.
QVariantList AsMaps(const QVariantList &rows)
{
    QVariantList maps;
    for (const QVariant &row : rows)
        maps.append(row.toMap());
    return maps;
}
} // namespace

class TestQSDiffRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyedComparisonGivesExactPatches_data();
    void keyedComparisonGivesExactPatches();
    void positionalComparison_data();
    void positionalComparison();
    void patchesMergePrintAndApply();
    void randomPairsPatchIntoTheirTarget();
    void repeatedKeysWarnAndStillTurnTheList();
};

void TestQSDiffRunner::keyedComparisonGivesExactPatches_data()
{
    QTest::addColumn<QVariantList>("from");
    QTest::addColumn<QVariantList>("to");
    QTest::addColumn<QList<QSPatch>>("patches");

    QTest::newRow("both empty") << QVariantList{} << QVariantList{} << QList<QSPatch>{};
    QTest::newRow("insert all") << QVariantList{} << Rows({1, 2, 3}) << QList<QSPatch>{Insert(0, Rows({1, 2, 3}))};
    QTest::newRow("remove all") << Rows({1, 2, 3}) << QVariantList{} << QList<QSPatch>{Remove(0, 3)};
    QTest::newRow("last to front") << Rows({1, 2, 3, 4, 5}) << Rows({5, 1, 2, 3, 4}) << QList<QSPatch>{Move(4, 0, 1)};
    // The expected patch lifts the block 2 3 4 5 over row 1, so one patch does it and its target
    // index is lower than its source, as in the other moves of this table.
    QTest::newRow("first to back moves the rest forward")
        << Rows({1, 2, 3, 4, 5}) << Rows({2, 3, 4, 5, 1}) << QList<QSPatch>{Move(1, 0, 4)};
    // Each move takes the last row, as the earlier ones shift the rest back: 4 1 2 3, then 4 3 1
    // 2, then 4 3 2 1.
    QTest::newRow("reversed") << Rows({1, 2, 3, 4}) << Rows({4, 3, 2, 1})
                              << QList<QSPatch>{Move(3, 0, 1), Move(3, 1, 1), Move(3, 2, 1)};
    QTest::newRow("block forward") << Rows({1, 2, 3, 4, 5, 6, 7}) << Rows({1, 5, 6, 2, 3, 4, 7})
                                   << QList<QSPatch>{Move(4, 1, 2)};
    // The indices shrink with the list: key 4 stood at index 3, but is at 2 once key 2 is gone,
    // and key 6 then is at 3.
    QTest::newRow("every other removed") << Rows({1, 2, 3, 4, 5, 6}) << Rows({1, 3, 5})
                                         << QList<QSPatch>{Remove(1, 1), Remove(2, 1), Remove(3, 1)};
    QTest::newRow("inserts between") << Rows({1, 2, 3}) << Rows({9, 1, 8, 2, 3})
                                     << QList<QSPatch>{Insert(0, Rows({9})), Insert(2, Rows({8}))};
    // Updates follow the moves and use the new positions: key 2 started at index 1 but is updated
    // at 2.
    QTest::newRow("move then updates at final positions")
        << QVariantList{Row(1), Row(2), Row(3)} << QVariantList{Row(1, 1), Row(3), Row(2, 5)}
        << QList<QSPatch>{Move(2, 1, 1), QSPatch::createUpdate(0, {{"v", 1}}), QSPatch::createUpdate(2, {{"v", 5}})};
    // The first row keeps its old v after patching, so the result differs from the target in that
    // field.
    QTest::newRow("a dropped field gives no update, an added one does")
        << QVariantList{Row(1), Row(2)}
        << QVariantList{QVariantMap{{s_key, 1}}, QVariantMap{{s_key, 2}, {"v", 0}, {"w", 1}}}
        << QList<QSPatch>{QSPatch::createUpdate(1, {{"w", 1}})};
    // The key's change from number to text gives no update either, so the patched rows keep their
    // number keys.
    QTest::newRow("number and text keys are one key")
        << QVariantList{Row(1), Row(2)} << QVariantList{Row(QStringLiteral("2")), Row(QStringLiteral("1"))}
        << QList<QSPatch>{Move(1, 0, 1)};
    QTest::newRow("moves corrected by earlier runs")
        << Rows({1, 2, 3, 4, 5, 6}) << Rows({4, 6, 1, 2, 3, 5}) << QList<QSPatch>{Move(3, 0, 1), Move(5, 1, 1)};
}

void TestQSDiffRunner::keyedComparisonGivesExactPatches()
{
    QFETCH(QVariantList, from);
    QFETCH(QVariantList, to);
    QFETCH(QList<QSPatch>, patches);

    QSDiffRunner runner;
    runner.setKeyField(s_key);
    const QList<QSPatch> result = runner.compare(from, to);
    // QCOMPARE reports only the first difference between two lists, so the whole result is printed
    // first.
    if (result != patches)
        qDebug() << "got" << result;
    QCOMPARE(result, patches);

    PlainList list(from);
    QVERIFY(runner.patch(&list, result));
    // A wrong size ends the test here, before the loop could index past the end of the patched
    // rows.
    QCOMPARE(AsMaps(list.rows).size(), to.size());
    // Only the keys are compared, as text: the table has rows whose key type or dropped field
    // still differs from the target after patching.
    for (int i = 0; i < to.size(); ++i)
        QCOMPARE(list.rows.at(i).toMap().value(s_key).toString(), to.at(i).toMap().value(s_key).toString());
}

void TestQSDiffRunner::positionalComparison_data()
{
    QTest::addColumn<QVariantList>("from");
    QTest::addColumn<QVariantList>("to");
    QTest::addColumn<QList<QSPatch>>("patches");

    const QVariantMap r0{{"a", 0}}, r1{{"a", 1}}, r2{{"a", 2}}, r3{{"a", 3}};
    // Every remove names index 1, because the next surplus row slides there after each one.
    QTest::newRow("shorter") << QVariantList{r0, r1, r2, r3} << QVariantList{r0}
                             << QList<QSPatch>{Remove(1, 1), Remove(1, 1), Remove(1, 1)};
    QTest::newRow("longer") << QVariantList{r0} << QVariantList{r0, r1} << QList<QSPatch>{Insert(1, {r1})};
    QTest::newRow("changed") << QVariantList{r0, r1} << QVariantList{r2, r1}
                             << QList<QSPatch>{QSPatch::createUpdate(0, {{"a", 2}})};
}

void TestQSDiffRunner::positionalComparison()
{
    QFETCH(QVariantList, from);
    QFETCH(QVariantList, to);
    QFETCH(QList<QSPatch>, patches);
    // No key field is set, so the runner compares the rows by their position.
    QSDiffRunner runner;
    QCOMPARE(runner.compare(from, to), patches);
    PlainList list(from);
    runner.patch(&list, patches);
    QCOMPARE(list.rows, to);
}

void TestQSDiffRunner::patchesMergePrintAndApply()
{
    QVERIFY(QSPatch().isNull());
    QCOMPARE(QSPatch::createRemove(2, 4).count(), 3);
    QCOMPARE(QSPatch::createRemove(2, 4).merged(QSPatch::createRemove(5, 5)), Remove(2, 4));
    QCOMPARE(QSPatch::createRemove(2, 4).merged(QSPatch::createRemove(0, 1)), Remove(0, 5));
    // Rows 5 and 6 lie between the two ranges, so there is no single range for both and the merge
    // gives a null patch.
    QVERIFY(QSPatch::createRemove(2, 4).merged(QSPatch::createRemove(7, 7)).isNull());
    // Moves join when the second block continues the first at both ends: 4 + 2 = 6 at the source
    // and 1 + 2 = 3 at the target.
    QCOMPARE(Move(4, 1, 2).merged(Move(6, 3, 1)), Move(4, 1, 3));
    QCOMPARE(Insert(1, Rows({1})).merged(Insert(2, Rows({2}))), Insert(1, Rows({1, 2})));
    QVERIFY(!QSPatch::createUpdate(0, {}).canMerge(QSPatch::createUpdate(0, {})));

    // Copies share their record until one changes.
    QSPatch original = Move(1, 2, 3);
    QSPatch copy = original;
    copy.setFrom(9);
    QCOMPARE(original.from(), 1);

    QString text;
    QDebug(&text).nospace().noquote() << QSPatch::createUpdate(5, {{"v", 1}});
    QVERIFY2(text.startsWith("Update 5"), qPrintable(text));
    text.clear();
    // With QDebug's default quoting, the move shows up in quotes because it is streamed as a
    // string, while Null is not.
    QDebug(&text) << Move(4, 0, 1) << QSPatch();
    QCOMPARE(text, QStringLiteral("\"Move from 4 to 0 with 1\" Null "));

    // An update without data writes an empty map, which lists no role.
    QSListModel model;
    model.append(Row(1));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSDiffRunner().patch(&model, {QSPatch(QSPatch::Update, 0, 0, 1)});
    // The signal is sent although nothing was written; its third argument is the role list.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{});
}

void TestQSDiffRunner::randomPairsPatchIntoTheirTarget()
{
    // Unique keys from a small pool, so rows move, stay, vanish and appear in every pair.
    QRandomGenerator random(20261213);
    QSListModel model(s_key, nullptr);
    // Checks the model's signals and indices while the patches run, so a patch that ends in the
    // right rows but notifies wrongly fails too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSDiffRunner runner;
    runner.setKeyField(s_key);
    auto randomRows = [&random]() {
        QList<int> pool;
        for (int k = 0; k < 40; ++k)
            pool.append(k);
        // The first n of the shuffled keys are unique by construction. The fixed seed repeats the
        // same pairs on each run, though std::shuffle may order them differently with another
        // standard library.
        std::shuffle(pool.begin(), pool.end(), std::mt19937(random.generate()));
        const int n = int(random.bounded(31));
        QVariantList rows;
        for (int i = 0; i < n; ++i)
            rows.append(Row(QString::number(pool.at(i)), int(random.bounded(3))));
        return rows;
    };
    for (int pair = 0; pair < s_randomPairs; ++pair)
    {
        const QVariantList from = randomRows();
        const QVariantList to = randomRows();
        model.setStorage(from);
        runner.patch(&model, runner.compare(from, to));
        // Whole rows can be compared here, as each has both id and v: no field is dropped, and the
        // keys are text on both sides.
        if (model.storage() != to)
        {
            qDebug() << "from" << from << "to" << to << "patches" << runner.compare(from, to);
            QFAIL(qPrintable(QStringLiteral("pair %1 did not patch into its target").arg(pair)));
        }
    }
}

void TestQSDiffRunner::repeatedKeysWarnAndStillTurnTheList()
{
    QRandomGenerator random(4242);
    QSDiffRunner runner;
    runner.setKeyField(s_key);
    TestSupport::LogCapture capture;
    auto randomRows = [&random]() {
        const int n = int(random.bounded(31));
        QVariantList rows;
        for (int i = 0; i < n; ++i)
        {
            // Keyed rows draw from only 12 keys, so a list with more than 12 of them must repeat
            // one.
            if (random.bounded(10) == 0)
                rows.append(QVariantMap{{"v", 1}}); // no key at all: the empty key
            else
                rows.append(Row(int(random.bounded(12)), int(random.bounded(3))));
        }
        return rows;
    };
    for (int pair = 0; pair < s_randomPairs; ++pair)
    {
        const QVariantList from = randomRows();
        const QVariantList to = randomRows();
        // A plain list takes repeated keys as they come, whereas QSListModel drops rows whose key
        // it already holds.
        PlainList list(from);
        runner.patch(&list, runner.compare(from, to));
        if (list.rows != to)
            QFAIL(qPrintable(QStringLiteral("pair %1 did not patch into its target").arg(pair)));
    }

    // Forgets the warnings of the random pairs, so that only those of the next comparison are
    // counted.
    TestSupport::LogCapture::Clear();
    const QList<QSPatch> patches = runner.compare(Rows({1, 2, 3, 2, 3}), Rows({3, 2, 1}));
    // The second 2 and the second 3 of the start list repeat earlier keys, and two warnings are
    // expected.
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList({"QSDiffRunner.compare() - Duplicated or missing key.",
                                                               "QSDiffRunner.compare() - Duplicated or missing key."}));
    // The lists differ from their first row on, so all five rows are replaced by the three new
    // ones instead of being matched by key.
    QCOMPARE(patches, (QList<QSPatch>{Remove(0, 5), Insert(0, Rows({3, 2, 1}))}));
    // The common prefix stays and keeps its updates, which come last.
    QCOMPARE(runner.compare(QVariantList{Row(1), Row(2), Row(2)}, QVariantList{Row(1, 7), Row(3)}),
             (QList<QSPatch>{Remove(1, 2), Insert(1, {Row(3)}), QSPatch::createUpdate(0, {{"v", 7}})}));
}

// Needs no more than a QCoreApplication. The moc include has to stay in this source, since the
// class with Q_OBJECT is defined here.
QTEST_GUILESS_MAIN(TestQSDiffRunner)
#include "tst_qsdiffrunner.moc"
