// The counting tree: known shapes and counts, and a random run against a plain multiset.

#include "LogCapture.h"
#include "QSTree.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

namespace
{
// The tree's debug text without quotes. The QDebug is a temporary, so its output is complete once
// the statement ends; trimming drops any space left at the ends.
QString Text(const QSTree &tree)
{
    QString text;
    QDebug(&text).noquote() << tree;
    return text.trimmed();
}
} // namespace

class TestQSTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertionsShapeAndCount();
    void removalsKeepMinSumAndShape();
    void validateFindsAnUnbalancedChain();
    void randomRunMatchesAMultiset();
};

void TestQSTree::insertionsShapeAndCount()
{
    QSTree tree;
    QVERIFY(tree.isNull());
    QCOMPARE(Text(tree), QString());
    tree.insert(5, 3);
    QCOMPARE(tree.root()->key(), 5);
    QCOMPARE(tree.min(), 5);
    QCOMPARE(tree.max(), 5);
    QCOMPARE(tree.sum(), 3);
    QCOMPARE(tree.height(), 1);

    // Keys in rising order would make a list of height 3; a rotation puts 2 at the root and leaves
    // height 2. Below the node of 3 lie 1 and 2, each with a count of 1.
    QSTree chain;
    chain.insert(1, 1);
    chain.insert(2, 1);
    QSTreeNode *three = chain.insert(3, 1);
    QCOMPARE(chain.root()->key(), 2);
    QCOMPARE(chain.height(), 2);
    QCOMPARE(chain.countLessThan(three), 2);
    QCOMPARE(Text(chain), QStringLiteral("[2] , 2->1 , 2->3"));
    QString quoted;
    QDebug(&quoted) << chain;
    QCOMPARE(quoted.trimmed(), QStringLiteral("\"[2] , 2->1 , 2->3\""));

    QSTree counts;
    QSTreeNode *ten = counts.insert(10, 4);
    QSTreeNode *twenty = counts.insert(20, 2);
    QCOMPARE(counts.countLessThan(twenty), 4);
    QCOMPARE(counts.countLessThan(ten), 0);
    // A key that is in no node gives 0, though 10 with its count of 4 is smaller than 15.
    QCOMPARE(counts.countLessThan(15), 0);
    QCOMPARE(counts.countLessThan(20), 4);
    QCOMPARE(QSTree().countLessThan(1), 0);

    // An equal key goes right and the tree stays balanced.
    QSTree equal;
    for (int i = 0; i < 5; ++i)
        equal.insert(7, 1);
    QVERIFY(QSTree::validate(equal.root()));
    QCOMPARE(equal.sum(), 5);
    QCOMPARE(equal.height(), 3);
}

void TestQSTree::removalsKeepMinSumAndShape()
{
    QSTree tree;
    // This order fills three levels without a rotation. Each count is a tenth of its key, 35 in
    // all, so removing 20 leaves 33.
    for (int key : {50, 30, 70, 20, 40, 60, 80})
        tree.insert(key, key / 10);
    tree.remove(20);
    QCOMPARE(tree.min(), 30);
    QCOMPARE(tree.sum(), 3 + 4 + 5 + 6 + 7 + 8);

    const QString before = Text(tree);
    tree.remove(99);
    QCOMPARE(Text(tree), before);
    QCOMPARE(tree.sum(), 33);

    // Two children: the in-order successor takes the place.
    tree.remove(50);
    QCOMPARE(tree.root()->key(), 60);
    QCOMPARE(tree.sum(), 28);
    QCOMPARE(tree.countLessThan(70), 3 + 4 + 6);
    QVERIFY(QSTree::validate(tree.root()));

    QSTree single;
    single.insert(4, 2);
    single.insert(9, 1);
    single.remove(4);
    single.remove(9);
    QVERIFY(single.isNull());
    QCOMPARE(single.sum(), 0);
    QCOMPARE(single.height(), 0);
    // An emptied tree keeps the last removed key as both bounds, so they mean something only when
    // isNull() is false. The insertion of 1 below must replace both: a mere comparison would leave
    // max() at 9.
    QCOMPARE(single.min(), 9);
    QCOMPARE(single.max(), 9);
    single.remove(9);
    single.insert(1, 1);
    QCOMPARE(single.min(), 1);
    QCOMPARE(single.max(), 1);
}

void TestQSTree::validateFindsAnUnbalancedChain()
{
    TestSupport::LogCapture capture;
    QVERIFY(!QSTree::validate(nullptr));

    // Nodes linked by hand are not rebalanced. They are updated from the leaf up, since a parent's
    // height rests on its child's: 1, 2, then 3, which leaves the top with 0 on the left against 2
    // on the right.
    auto *top = new QSTreeNode(1, 1);
    auto *middle = new QSTreeNode(2, 1);
    auto *bottom = new QSTreeNode(3, 1);
    top->setRight(middle);
    middle->setRight(bottom);
    bottom->update();
    middle->update();
    top->update();
    QVERIFY(!QSTree::validate(top));
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{"\"Node[1] is not balanced\""});

    TestSupport::LogCapture::Clear();
    QSTreeNode stranger(9, 1);
    // A node that names a parent which does not hold it as a child: unparent() warns and leaves
    // the pointer as it was.
    stranger.setParent(top);
    stranger.unparent();
    QCOMPARE(TestSupport::LogCapture::RawTexts(), QStringList{"QSTreeNode::unparent(): Invalid tree structure"});
    QCOMPARE(stranger.parent(), top);
    // The top node is deleted before this local one goes out of scope, so the link is cut first.
    stranger.setParent(nullptr);

    QSTreeNode *taken = middle->takeRight();
    QCOMPARE(taken, bottom);
    QCOMPARE(taken->parent(), nullptr);
    delete taken;
    delete top;
}

void TestQSTree::randomRunMatchesAMultiset()
{
    QRandomGenerator random(77);
    QSTree tree;
    std::multimap<int, int> naive; // key -> count; a key always carries the same count
    // With the count fixed by the key, it does not matter which of several equal nodes a removal
    // takes.
    auto countOf = [](int key) { return key % 5 + 1; };
    for (int round = 0; round < 20000; ++round)
    {
        const int key = int(random.bounded(200));
        if (random.bounded(3) == 0 && naive.count(key) > 0)
        {
            tree.remove(key);
            // Erasing by iterator drops a single entry, as the tree drops one node; erasing by key
            // would drop all equal ones.
            naive.erase(naive.find(key));
        }
        else if (random.bounded(8) != 0 || naive.count(key) == 0)
        {
            tree.insert(key, countOf(key));
            naive.emplace(key, countOf(key));
        }
        int sum = 0;
        int less = 0;
        for (const auto &[k, count] : naive)
        {
            sum += count;
            less += k < key ? count : 0;
        }
        QCOMPARE(tree.sum(), sum);
        QCOMPARE(tree.isNull(), naive.empty());
        // On an empty tree min() is stale and validate() false, so neither is asked.
        if (!naive.empty())
        {
            QCOMPARE(tree.min(), naive.begin()->first);
            QVERIFY(QSTree::validate(tree.root()));
        }
        // countLessThan counts smaller keys exactly where the key is not repeated (the engine's case).
        if (naive.count(key) == 1)
            QCOMPARE(tree.countLessThan(key), less);
        else if (naive.count(key) == 0)
            QCOMPARE(tree.countLessThan(key), 0);
    }
}

QTEST_GUILESS_MAIN(TestQSTree)
#include "tst_qstree.moc"
