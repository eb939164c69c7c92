/*
 * Declares an inventory whose records carry note fields: the base class does the storing, and one
 * override supplies the attributes of a record.
 */
#pragma once

#include "Inventory.h"

namespace K7V
{
/// The note store's transmitter notes.
class NoteInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szText;
        static const QString s_szPinned;
        static const QString s_szLastUpdate;
    };

    explicit NoteInventory(QObject *parent = nullptr);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
};
} // namespace K7V
