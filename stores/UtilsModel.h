#pragma once

#include "AttributeItem.h"

#include <QString>

class QSListModel;

namespace K7V::Utils
{
/// Writes the root-level items of a change report into the row of `id` with one setProperties call
/// (last entry wins per item; a nested entry is skipped with a warning). False, with nothing written
/// or logged, when the model has no row for the id. GUI thread.
bool SetModelValue(QSListModel *pModel, const QString &id, const AttributeItem::ItemViewList_t &items);
/// Removes the row of `id` when there is one; silent otherwise. GUI thread.
void RemoveFromModel(QSListModel *pModel, const QString &id);
} // namespace K7V::Utils
