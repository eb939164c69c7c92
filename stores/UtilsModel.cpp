#include "UtilsModel.h"

#include "Inventory.h"
#include "QSListModel.h"

#include <QDebug>

namespace K7V::Utils
{
namespace
{
const QString s_szIgnoringNestedAttribute = QStringLiteral("Ignoring nested attribute");

int RowOf(const QSListModel *pModel, const QString &id)
{
    if (!pModel)
        return -1;
    const int row = pModel->indexOf(pModel->getModelUuidKey(), id);
    return row < pModel->count() ? row : -1;
}
} // namespace

bool SetModelValue(QSListModel *pModel, const QString &id, const AttributeItem::ItemViewList_t &items)
{
    const int row = RowOf(pModel, id);
    if (row < 0)
        return false;
    QVariantMap values;
    for (const auto &item : items)
    {
        if (!item.nestedItems.isEmpty())
        {
            qWarning() << s_szIgnoringNestedAttribute << ": " << item.nestedItems.first().first;
            continue;
        }
        values.insert(item.sItem, item.value);
    }
    pModel->setProperties(row, values);
    return true;
}

void RemoveFromModel(QSListModel *pModel, const QString &id)
{
    const int row = RowOf(pModel, id);
    if (row >= 0)
        pModel->remove(row, 1);
}
void AppendInventoryRow(QSListModel *pModel, Inventory *pInventory, const QString &szUuid)
{
    QVariantMap row = pInventory->GetItemMap(szUuid);
    row.insert(pModel->getModelUuidKey(), szUuid);
    pModel->append(row);
}

void MirrorInventory(Inventory *pInventory, QSListModel *pModel, QObject *pContext)
{
    QObject::connect(pInventory, &Inventory::inventoryItemAdded, pContext,
                     [pModel, pInventory](const QString &szUuid) { AppendInventoryRow(pModel, pInventory, szUuid); });
    QObject::connect(pInventory, &Inventory::inventoryItemRemoved, pContext,
                     [pModel](const QString &szUuid) { RemoveFromModel(pModel, szUuid); });
    QObject::connect(pInventory, &Inventory::inventoryItemAttributeUpdated, pContext,
                     [pModel](const QString &szUuid, const AttributeItem::ItemViewList_t &items) {
                         SetModelValue(pModel, szUuid, items);
                     });
}
} // namespace K7V::Utils
