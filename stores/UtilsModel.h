#pragma once

#include "AttributeItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class QObject;
class QSListModel;

namespace K7V
{
class Inventory;
}

namespace K7V::Utils
{
/// Writes the root-level items of a change report into the row of `id` with one setProperties call
/// (last entry wins per item; a nested entry is skipped with a warning). False, with nothing written
/// or logged, when the model has no row for the id. GUI thread.
bool SetModelValue(QSListModel *pModel, const QString &id, const AttributeItem::ItemViewList_t &items);
/// Removes the row of `id` when there is one; silent otherwise. GUI thread.
void RemoveFromModel(QSListModel *pModel, const QString &id);
/// Appends the inventory's record `szUuid` as a row keyed by the model's id role. GUI thread.
void AppendInventoryRow(QSListModel *pModel, Inventory *pInventory, const QString &szUuid);
/// While one lives, the rows AppendInventoryRow adds to `pModel` wait and enter the model together,
/// in one insertion: a restore of thousands of records then costs the model's views and proxies one
/// change instead of one each (a sorted proxy places every new row among all the others). They
/// enter when the last one for the model ends, or before these helpers read or change the model
/// otherwise (FlushHeldRows), so every change keeps its order. GUI thread; they may nest.
class HeldRows
{
public:
    explicit HeldRows(QSListModel *pModel);
    ~HeldRows();
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;

private:
    QSListModel *m_pModel;
};
/// Puts the rows held for `pModel` into it now.
void FlushHeldRows(QSListModel *pModel);
/// Removes every row of `pModel`, held ones too, in one removal: views and sorted proxies take one
/// change, where a removal per row costs each of them a pass over the rows left.
void ClearModel(QSListModel *pModel);

/// One key of the order a list shows its rows in, compared as the views' sort levels compare
/// (qqsfpm::LevelSorter): a role's values as numbers (values not set first), or as texts in the
/// views' collation with runs of digits taken as numbers; ascending unless descending.
struct RowSortKey_t
{
    QString role;
    bool bNumeric = false;
    bool bDescending = false;
};
/// Puts `rows` in the order of `keys`, the first key first. Rows that every key leaves equal go by
/// all their values (as compact JSON text), so that the same rows come in the same order whatever
/// order they came in.
void SortRows(QList<QVariantMap> &rows, const QList<RowSortKey_t> &keys);

/// Keeps `pModel` a mirror of `pInventory` from now on: an added record is appended, a removed one
/// removed and an updated one written, and a cleaned inventory empties the model in one removal,
/// for as long as `pContext` lives. GUI thread.
void MirrorInventory(Inventory *pInventory, QSListModel *pModel, QObject *pContext);
} // namespace K7V::Utils
