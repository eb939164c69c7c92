/*
 * Maintains the links and stored totals of one tree node. Changing a child refreshes neither sum
 * nor height, so the caller has to run update() from the lowest changed node upwards. The take
 * methods and unparent() cut a link on both sides, which must happen before a node is deleted
 * apart from its relatives.
 */
#include "QSTreeNode.h"

#include <QDebug>

#include <algorithm>

QSTreeNode::QSTreeNode(int key, int count) : m_key(key), m_count(count), m_sum(count), m_height(1)
{
}

QSTreeNode::~QSTreeNode()
{
    delete m_left;
    delete m_right;
}

int QSTreeNode::leftHeight() const
{
    return m_left ? m_left->height() : 0;
}

int QSTreeNode::rightHeight() const
{
    return m_right ? m_right->height() : 0;
}

int QSTreeNode::balance() const
{
    return leftHeight() - rightHeight();
}

void QSTreeNode::setLeft(QSTreeNode *node)
{
    m_left = node;
    if (node)
        node->setParent(this);
}

void QSTreeNode::setRight(QSTreeNode *node)
{
    m_right = node;
    if (node)
        node->setParent(this);
}

QSTreeNode *QSTreeNode::takeLeft()
{
    QSTreeNode *node = m_left;
    if (node)
        node->setParent(nullptr);
    m_left = nullptr;
    return node;
}

QSTreeNode *QSTreeNode::takeRight()
{
    QSTreeNode *node = m_right;
    if (node)
        node->setParent(nullptr);
    m_right = nullptr;
    return node;
}

void QSTreeNode::update()
{
    // Reads only the children's stored values, so those must be current: count 5 with child sums 4
    // and 6 gives 15.
    m_sum = m_count + (m_left ? m_left->sum() : 0) + (m_right ? m_right->sum() : 0);
    m_height = 1 + std::max(leftHeight(), rightHeight());
}

void QSTreeNode::unparent()
{
    if (!m_parent)
        return;
    if (m_parent->m_left == this)
        m_parent->m_left = nullptr;
    else if (m_parent->m_right == this)
        m_parent->m_right = nullptr;
    else
    {
        // The parent pointer stays set in this case.
        qWarning() << "QSTreeNode::unparent(): Invalid tree structure";
        return;
    }
    m_parent = nullptr;
}
