#pragma once

#include "Inventory.h"

namespace K7V
{
/// The group store's transmitter groups; a group's "number" is its id read as a number.
class GroupInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szNameKey;
        static const QString s_szColor;
        static const QString s_szNumber;
    };

    explicit GroupInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
