#pragma once

#include "Inventory.h"

namespace K7V
{
/// The sort levels of the channel grid, held by the channel store.
class SorterInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szRoleName;
        static const QString s_szSortOrder;
        static const QString s_szEnabled;
        static const QString s_szPriority;
    };

    explicit SorterInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
