#pragma once

#include "AttributeItem.h"

#include <QString>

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
/// Keeps `pModel` a mirror of `pInventory` from now on: an added record is appended, a removed one
/// removed and an updated one written, for as long as `pContext` lives. GUI thread.
void MirrorInventory(Inventory *pInventory, QSListModel *pModel, QObject *pContext);
} // namespace K7V::Utils
