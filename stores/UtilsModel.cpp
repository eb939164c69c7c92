/*
 * Changes list models by row id and gathers new rows so that they enter a model in one insertion.
 * While a HeldRows exists for a model, AppendInventoryRow puts rows into a buffer kept per model;
 * the end of the last HeldRows, or a flush, inserts them at the model's end. MirrorInventory
 * connects an inventory's signals to these functions. SortRows stands apart and orders plain row
 * maps.
 */
#include "UtilsModel.h"

#include "Inventory.h"
#include "LevelSorter.h"
#include "QSListModel.h"

#include <QCollator>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <numeric>
#include <utility>

namespace K7V::Utils
{
namespace
{
const QString s_szIgnoringNestedAttribute = QStringLiteral("Ignoring nested attribute");

struct Held_t
{
    int nHolders = 0;
    QVariantList rows;
    // Row id to its place in `rows`.
    QHash<QString, qsizetype> places;
};

// The rows held per model; the GUI thread's only.
QHash<const QSListModel *, Held_t> &HeldModels()
{
    static QHash<const QSListModel *, Held_t> held;
    return held;
}

// The held row of `id`, to change before it enters the model; null when there is none.
QVariantMap *HeldRow(const QSListModel *pModel, const QString &id)
{
    const auto held = HeldModels().find(pModel);
    if (held == HeldModels().end())
        return nullptr;
    const auto place = held->places.constFind(id);
    if (place == held->places.constEnd())
        return nullptr;
    // Each held row is a QVariantMap, put there by AppendInventoryRow, so the cast holds. The
    // pointer is good only until `rows` next changes.
    return static_cast<QVariantMap *>(held->rows[*place].data());
}

int RowOf(QSListModel *pModel, const QString &id)
{
    if (!pModel)
        return -1;
    K7V::Utils::FlushHeldRows(pModel);
    const int row = pModel->indexOf(pModel->getModelUuidKey(), id);
    return row < pModel->count() ? row : -1;
}
} // namespace

bool SetModelValue(QSListModel *pModel, const QString &id, const AttributeItem::ItemViewList_t &items)
{
    // A held row takes the change where it waits, so that a restore stays one insertion.
    QVariantMap *pHeld = HeldRow(pModel, id);
    // RowOf must not run for a held row: its flush would empty the buffer that pHeld points into.
    const int row = pHeld ? -1 : RowOf(pModel, id);
    if (!pHeld && row < 0)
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
    if (pHeld)
        pHeld->insert(values);
    else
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
    const auto held = HeldModels().find(pModel);
    if (held != HeldModels().end())
    {
        // Recorded before the append, so the size is the new row's index: 2 when two rows already
        // wait.
        held->places.insert(szUuid, held->rows.size());
        held->rows.append(row);
    }
    else
        pModel->append(row);
}

HeldRows::HeldRows(QSListModel *pModel) : m_pModel(pModel)
{
    ++HeldModels()[pModel].nHolders;
}

HeldRows::~HeldRows()
{
    const auto held = HeldModels().find(m_pModel);
    if (held == HeldModels().end() || --held->nHolders > 0)
        return;
    const QVariantList rows = std::move(held->rows);
    // The entry goes before the insertion, so code that reacts to the new rows and appends more
    // reaches the model directly.
    HeldModels().erase(held);
    if (!rows.isEmpty())
        m_pModel->insert(m_pModel->count(), rows);
}

void FlushHeldRows(QSListModel *pModel)
{
    const auto held = HeldModels().find(pModel);
    if (held == HeldModels().end() || held->rows.isEmpty())
        return;
    // Emptied before the insertion, so a RowOf call made in reaction to it cannot insert the same
    // rows again. The holders stay counted, and later rows gather from place 0.
    const QVariantList rows = std::exchange(held->rows, {});
    held->places.clear();
    pModel->insert(pModel->count(), rows);
}

void ClearModel(QSListModel *pModel)
{
    const auto held = HeldModels().find(pModel);
    if (held != HeldModels().end())
    {
        // Rows still waiting would otherwise turn up in the model after it was cleared. The entry
        // stays for its holders.
        held->rows.clear();
        held->places.clear();
    }
    pModel->clear();
}

void MirrorInventory(Inventory *pInventory, QSListModel *pModel, QObject *pContext)
{
    // Nothing is copied at this point: rows follow from later signals. The connections end with
    // pContext, and pModel, a captured plain pointer, must last as long.
    QObject::connect(pInventory, &Inventory::inventoryCleaning, pContext, [pModel] { ClearModel(pModel); });
    QObject::connect(pInventory, &Inventory::inventoryItemAdded, pContext,
                     [pModel, pInventory](const QString &szUuid) { AppendInventoryRow(pModel, pInventory, szUuid); });
    QObject::connect(pInventory, &Inventory::inventoryItemRemoved, pContext,
                     [pModel](const QString &szUuid) { RemoveFromModel(pModel, szUuid); });
    QObject::connect(pInventory, &Inventory::inventoryItemAttributeUpdated, pContext,
                     [pModel](const QString &szUuid, const AttributeItem::ItemViewList_t &items) {
                         SetModelValue(pModel, szUuid, items);
                     });
}

void SortRows(QList<QVariantMap> &rows, const QList<RowSortKey_t> &keys)
{
    // Each key compares as the views' sort levels compare: one definition for both.
    const QCollator collator = qqsfpm::LevelSorter::textCollator();
    // The rows' JSON settles ties, so the result does not depend on the incoming order of rows
    // that differ in it.
    QList<QByteArray> contents;
    contents.reserve(rows.size());
    for (const QVariantMap &row : std::as_const(rows))
        contents.append(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
    // Indexes are sorted, not rows, so `contents` keeps matching `rows` during the sort. An order
    // of [2, 0, 1] puts the third row first.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (const RowSortKey_t &key : keys)
        {
            const QVariant left = rows.at(a).value(key.role);
            const QVariant right = rows.at(b).value(key.role);
            int nOrder = qqsfpm::LevelSorter::compareValues(left, right, key.bNumeric, collator);
            // Negating turns -1 into 1, so the left row sorts after the right one; 0 stays 0 and
            // leaves the choice to the next key.
            if (key.bDescending)
                nOrder = -nOrder;
            if (nOrder != 0)
                return nOrder < 0;
        }
        return contents.at(a) < contents.at(b);
    });
    QList<QVariantMap> sorted;
    sorted.reserve(rows.size());
    for (const qsizetype index : std::as_const(order))
        sorted.append(std::move(rows[index]));
    rows = std::move(sorted);
}
} // namespace K7V::Utils
