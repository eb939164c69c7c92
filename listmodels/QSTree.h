#pragma once

#include "QSTreeNode.h"

class QDebug;

/// Height-balanced search tree of integer keys whose nodes carry counts, answering "how many counted
/// units lie under smaller keys" along one path. The diff engine keeps one entry per run of moved
/// rows in it. An equal key goes into the right subtree. Not shared between threads.
class QSTree
{
public:
    QSTree() = default;
    ~QSTree();
    QSTree(const QSTree &) = delete;
    QSTree &operator=(const QSTree &) = delete;

    bool isNull() const { return m_root == nullptr; }
    QSTreeNode *root() const { return m_root; }
    /// Makes the node the root and takes min, max (its key) and sum (its count) from it; zeros for null.
    void setRoot(QSTreeNode *node);

    /// The smallest key inserted since the tree was last empty, kept up to date when it is removed.
    int min() const { return m_min; }
    void setMin(int min) { m_min = min; }
    /// The largest key inserted since the tree was last empty; removals do not lower it.
    int max() const { return m_max; }
    void setMax(int max) { m_max = max; }
    int sum() const { return m_sum; }
    void setSum(int sum) { m_sum = sum; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    /// Takes sum and height from the root (0 without one).
    void updateFromRoot();

    /// Creates a node, inserts it and returns it; the tree owns it.
    QSTreeNode *insert(int key, int count);
    void insert(QSTreeNode *node);
    /// Removes one node with that key; a missing key changes nothing.
    void remove(int key);

    QSTreeNode *search(int key) const;
    static QSTreeNode *search(QSTreeNode *node, int key);
    static QSTreeNode *searchMin(QSTreeNode *node);
    static QSTreeNode *searchMax(QSTreeNode *node);

    /// Total count of the nodes whose key is smaller than the node's key.
    int countLessThan(QSTreeNode *node) const;
    /// The same for the node with that key; 0 when the key is absent.
    int countLessThan(int key) const;

    /// False for null or for a node whose subtree is out of balance (logged with its key).
    static bool validate(QSTreeNode *node);

private:
    void insert(QSTreeNode *parent, QSTreeNode *node);
    void remove(QSTreeNode *node, int key);
    void rebalance(QSTreeNode *node);
    QSTreeNode *rotateLeft(QSTreeNode *node);
    QSTreeNode *rotateRight(QSTreeNode *node);
    /// Puts `replacement` into the slot of `node`'s parent that holds `node`, or makes it the root.
    void replaceInParent(QSTreeNode *parent, QSTreeNode *node, QSTreeNode *replacement);

    int m_min = 0;
    int m_max = 0;
    int m_sum = 0;
    int m_height = 0;
    QSTreeNode *m_root = nullptr;
};

/// Breadth first: "[root]" then "parent->child" for every other node, joined with " , ".
QDebug operator<<(QDebug debug, const QSTree &tree);
