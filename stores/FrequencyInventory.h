#pragma once

#include "Inventory.h"

namespace K7V
{
/// The frequency store's list of frequencies (MHz).
class FrequencyInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szfrequencydKey;
    };

    explicit FrequencyInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
