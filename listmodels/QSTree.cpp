/*
 * Keeps counted integer keys in a search tree and rotates nodes so that the heights of sibling
 * subtrees stay close. Insertion and removal recurse down from the root; on the way back up,
 * rebalance() visits the nodes of that path, deepest first, and refreshes their sum and height, on
 * which the next node up relies. Rotations and removals can replace m_root, so the public methods
 * take the tree's own sum and height from the root again at the end. countLessThan() depends on
 * the stored sums being current.
 */
#include "QSTree.h"

#include <QDebug>
#include <QQueue>
#include <QStringList>

#include <algorithm>

QSTree::~QSTree()
{
    delete m_root;
}

// Uses only the node's own key and count and leaves m_height alone, which is why insert() calls
// updateFromRoot() afterwards.
void QSTree::setRoot(QSTreeNode *node)
{
    m_root = node;
    if (node)
    {
        node->setParent(nullptr);
        m_min = m_max = node->key();
        m_sum = node->count();
    }
    else
    {
        m_min = m_max = m_sum = 0;
    }
}

void QSTree::updateFromRoot()
{
    m_sum = m_root ? m_root->sum() : 0;
    m_height = m_root ? m_root->height() : 0;
}

QSTreeNode *QSTree::insert(int key, int count)
{
    auto *node = new QSTreeNode(key, count);
    insert(node);
    return node;
}

void QSTree::insert(QSTreeNode *node)
{
    if (!m_root)
    {
        setRoot(node);
    }
    else
    {
        insert(m_root, node);
        // For an empty tree setRoot() has set both bounds; here they can only widen.
        m_min = std::min(m_min, node->key());
        m_max = std::max(m_max, node->key());
    }
    updateFromRoot();
}

void QSTree::insert(QSTreeNode *parent, QSTreeNode *node)
{
    if (node->key() >= parent->key())
    {
        if (parent->hasRight())
            insert(parent->right(), node);
        else
            parent->setRight(node);
    }
    else
    {
        if (parent->hasLeft())
            insert(parent->left(), node);
        else
            parent->setLeft(node);
    }
    // The balance factor decides, as on removal: it also covers a key equal to the heavy child's.
    rebalance(parent);
}

void QSTree::remove(int key)
{
    if (!m_root)
        return;
    remove(m_root, key);
    // The last node is gone. m_min and m_max keep their old values until the next insert, which
    // resets them through setRoot().
    if (!m_root)
    {
        m_sum = 0;
        m_height = 0;
        return;
    }
    updateFromRoot();
    if (key == m_min)
        m_min = searchMin(m_root)->key();
}

void QSTree::remove(QSTreeNode *node, int key)
{
    if (key < node->key())
    {
        if (node->hasLeft())
            remove(node->left(), key);
        rebalance(node);
        return;
    }
    if (key > node->key())
    {
        if (node->hasRight())
            remove(node->right(), key);
        rebalance(node);
        return;
    }
    // A node with two children stays in place and takes over the key and count of the smallest
    // node on its right; that key is then removed from the right subtree, where the search ends at
    // a simpler case.
    if (node->hasLeft() && node->hasRight())
    {
        QSTreeNode *successor = searchMin(node->right());
        node->setKey(successor->key());
        node->setCount(successor->count());
        remove(node->right(), successor->key());
        rebalance(node);
        return;
    }
    // At most one child is left here. Taking it detaches it, so that deleting the node does not
    // destroy the child's subtree as well.
    QSTreeNode *child = node->hasLeft() ? node->takeLeft() : node->takeRight();
    QSTreeNode *parent = node->parent();
    replaceInParent(parent, node, child);
    node->setParent(nullptr);
    delete node;
    if (child)
        rebalance(child);
}

void QSTree::replaceInParent(QSTreeNode *parent, QSTreeNode *node, QSTreeNode *replacement)
{
    if (!parent)
    {
        m_root = replacement;
        if (replacement)
            replacement->setParent(nullptr);
        updateFromRoot();
        return;
    }
    // The side is tested before unparent(), which clears the slot. unparent() must in turn run
    // before the slot is overwritten, because it looks for the node there.
    if (parent->left() == node)
    {
        node->unparent();
        parent->setLeft(replacement);
    }
    else
    {
        node->unparent();
        parent->setRight(replacement);
    }
}

void QSTree::rebalance(QSTreeNode *node)
{
    // Positive means left-heavy. Inserting 3, 1, 2 gives node 3 a balance of 2 and its left child
    // 1 a balance of -1: 1 is rotated left so that 2 stands above it, then 3 is rotated right,
    // which leaves 2 above 1 and 3. Without the first rotation the tall middle part would only
    // change sides.
    const int b = node->balance();
    if (b > 1)
    {
        if (node->left()->balance() < 0)
            rotateLeft(node->left());
        rotateRight(node);
    }
    else if (b < -1)
    {
        if (node->right()->balance() > 0)
            rotateRight(node->right());
        rotateLeft(node);
    }
    // Needed without a rotation too, since a change further down can have altered this node's sum
    // and height.
    node->update();
}

QSTreeNode *QSTree::rotateLeft(QSTreeNode *node)
{
    QSTreeNode *parent = node->parent();
    // Read before the node leaves its parent; afterwards the slot is empty and no longer tells the
    // side.
    const bool wasLeft = parent && parent->left() == node;
    QSTreeNode *r = node->takeRight();
    // The left subtree of r holds keys between node and r, so it fits on node's right. The node
    // must have a right child.
    node->setRight(r->takeLeft());
    if (parent)
        node->unparent();
    r->setLeft(node);
    // The node now stands below r and is updated first, because r's sum and height are built from
    // it.
    node->update();
    r->update();
    if (parent)
    {
        if (wasLeft)
            parent->setLeft(r);
        else
            parent->setRight(r);
    }
    else
    {
        m_root = r;
        r->setParent(nullptr);
        updateFromRoot();
    }
    return r;
}

// Mirror image of rotateLeft() with the same order of steps; the node must have a left child.
QSTreeNode *QSTree::rotateRight(QSTreeNode *node)
{
    QSTreeNode *parent = node->parent();
    const bool wasLeft = parent && parent->left() == node;
    QSTreeNode *l = node->takeLeft();
    node->setLeft(l->takeRight());
    if (parent)
        node->unparent();
    l->setRight(node);
    node->update();
    l->update();
    if (parent)
    {
        if (wasLeft)
            parent->setLeft(l);
        else
            parent->setRight(l);
    }
    else
    {
        m_root = l;
        l->setParent(nullptr);
        updateFromRoot();
    }
    return l;
}

QSTreeNode *QSTree::search(int key) const
{
    return m_root ? search(m_root, key) : nullptr;
}

QSTreeNode *QSTree::search(QSTreeNode *node, int key)
{
    while (node)
    {
        if (key == node->key())
            return node;
        node = key < node->key() ? node->left() : node->right();
    }
    return nullptr;
}

QSTreeNode *QSTree::searchMin(QSTreeNode *node)
{
    while (node && node->hasLeft())
        node = node->left();
    return node;
}

QSTreeNode *QSTree::searchMax(QSTreeNode *node)
{
    while (node && node->hasRight())
        node = node->right();
    return node;
}

int QSTree::countLessThan(QSTreeNode *node) const
{
    if (!node)
        return 0;
    // Starts with the node's left subtree, then climbs: coming up from a right child adds the
    // ancestor's left subtree, and a smaller ancestor adds its own count. With keys 1, 2, 3,
    // counts 4, 5, 6 and 2 at the root, key 3 gets 0 + 4 + 5 = 9.
    int total = node->hasLeft() ? node->left()->sum() : 0;
    const QSTreeNode *child = node;
    for (const QSTreeNode *ancestor = node->parent(); ancestor; child = ancestor, ancestor = ancestor->parent())
    {
        if (ancestor->right() == child && ancestor->hasLeft())
            total += ancestor->left()->sum();
        if (ancestor->key() < node->key())
            total += ancestor->count();
    }
    return total;
}

int QSTree::countLessThan(int key) const
{
    QSTreeNode *node = search(key);
    // The smallest key also yields 0, so the result does not tell whether the key exists.
    return node ? countLessThan(node) : 0;
}

bool QSTree::validate(QSTreeNode *node)
{
    if (!node)
        return false;
    const int b = node->balance();
    if (b < -1 || b > 1)
    {
        qWarning() << QString(QStringLiteral("Node[%1] is not balanced")).arg(node->key());
        return false;
    }
    bool valid = true;
    if (node->hasLeft())
        valid = validate(node->left()) && valid;
    // The call stands before && so that the right subtree is still checked and logged after a
    // failure on the left.
    if (node->hasRight())
        valid = validate(node->right()) && valid;
    return valid;
}

QDebug operator<<(QDebug debug, const QSTree &tree)
{
    QStringList parts;
    QQueue<const QSTreeNode *> queue;
    if (tree.root())
    {
        parts.append(QStringLiteral("[%1]").arg(tree.root()->key()));
        queue.enqueue(tree.root());
    }
    while (!queue.isEmpty())
    {
        const QSTreeNode *node = queue.dequeue();
        // Left comes before right: root 2 with children 1 and 3 prints "[2] , 2->1 , 2->3".
        for (const QSTreeNode *child : {node->left(), node->right()})
        {
            if (!child)
                continue;
            parts.append(QStringLiteral("%1->%2").arg(node->key()).arg(child->key()));
            queue.enqueue(child);
        }
    }
    debug << parts.join(QStringLiteral(" , "));
    return debug;
}
