/*
 * Declares an inventory of receivers that adds only key names and one override to the base class;
 * through that override a record gets the attributes particular to a receiver.
 */
#pragma once

#include "Inventory.h"

namespace K7V
{
/// Receiver records; complete, though nothing creates one.
class ReceiverInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szInentoryId;
        static const QString s_szInventoryUuid;
        static const QString s_szDeviceUuid;
        static const QString s_szFamily;
        static const QString s_szModel;
        static const QString s_szChannelCount;
    };

    explicit ReceiverInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
