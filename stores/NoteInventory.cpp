/*
 * Gives each note record its three leaves: the text and the pinned flag, as config leaves that
 * start empty and false, and the time of the last update, a property given no starting value.
 */
#include "NoteInventory.h"

namespace K7V
{
const QString NoteInventory::Item::s_szText = QStringLiteral("text");
const QString NoteInventory::Item::s_szPinned = QStringLiteral("pinned");
const QString NoteInventory::Item::s_szLastUpdate = QStringLiteral("lastUpdate");

NoteInventory::NoteInventory(QObject *parent) : Inventory(parent) {}

void NoteInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szText, AttributeItem::String, QString(""));
    pItem->AddConfig(Item::s_szPinned, AttributeItem::Boolean, false);
    pItem->AddProperty(Item::s_szLastUpdate, AttributeItem::DateTime);
}
} // namespace K7V
