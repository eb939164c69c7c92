#pragma once

/// One node of a QSTree: an integer key, the node's own count and the sum of the counts below it.
/// A node owns its two subtrees; destroying it destroys them.
class QSTreeNode
{
public:
    QSTreeNode() = default;
    QSTreeNode(int key, int count);
    ~QSTreeNode();
    QSTreeNode(const QSTreeNode &) = delete;
    QSTreeNode &operator=(const QSTreeNode &) = delete;

    int key() const { return m_key; }
    void setKey(int key) { m_key = key; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    /// count plus the sum of each child.
    int sum() const { return m_sum; }
    void setSum(int sum) { m_sum = sum; }
    /// 1 for a leaf, otherwise 1 + the larger child height.
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }

    QSTreeNode *left() const { return m_left; }
    QSTreeNode *right() const { return m_right; }
    QSTreeNode *parent() const { return m_parent; }
    void setParent(QSTreeNode *parent) { m_parent = parent; }

    bool hasLeft() const { return m_left != nullptr; }
    bool hasRight() const { return m_right != nullptr; }
    int leftHeight() const;
    int rightHeight() const;
    /// leftHeight() - rightHeight().
    int balance() const;

    /// Stores the child and makes this node its parent; a child that is replaced keeps its parent pointer.
    void setLeft(QSTreeNode *node);
    void setRight(QSTreeNode *node);
    /// Detaches the child and returns it (null when there is none).
    QSTreeNode *takeLeft();
    QSTreeNode *takeRight();

    /// Recomputes sum and height from count and the children.
    void update();
    /// Clears the parent's slot that points here and the parent pointer.
    void unparent();

private:
    int m_key = 0;
    int m_count = 0;
    int m_sum = 0;
    int m_height = 0;
    QSTreeNode *m_left = nullptr;
    QSTreeNode *m_right = nullptr;
    QSTreeNode *m_parent = nullptr;
};
