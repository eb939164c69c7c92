#include "UtilsModel.h"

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
} // namespace K7V::Utils
