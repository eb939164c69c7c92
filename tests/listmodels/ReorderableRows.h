#pragma once

#include <QAbstractItemModel>
#include <QList>

/// A test model's rows, which it can put in another order as a model that sorts itself does: told
/// as one layout change with the hint given, every persistent index following its row. `Base` is
/// the model class (a list or a table) that the test model derives from through this.
template <typename Base, typename Row> class ReorderableRows : public Base
{
public:
    QList<Row> items;

    /// Row i takes the row that was at order[i].
    void reorder(const QList<int> &order, QAbstractItemModel::LayoutChangeHint hint)
    {
        emit this->layoutAboutToBeChanged({}, hint);
        QList<int> newRows(items.size());
        for (int row = 0; row < order.size(); ++row)
            newRows[order.at(row)] = row;
        const QModelIndexList from = this->persistentIndexList();
        QModelIndexList to;
        for (const QModelIndex &index : from)
            to.append(this->index(newRows.at(index.row()), index.column()));
        const QList<Row> before = items;
        for (int row = 0; row < order.size(); ++row)
            items[row] = before.at(order.at(row));
        this->changePersistentIndexList(from, to);
        emit this->layoutChanged({}, hint);
    }
};
