#include "GroupInventory.h"

namespace K7V
{
const QString GroupInventory::Item::s_szNameKey = QStringLiteral("name");
const QString GroupInventory::Item::s_szColor = QStringLiteral("color");
const QString GroupInventory::Item::s_szNumber = QStringLiteral("number");

GroupInventory::GroupInventory(QObject *parent) : Inventory(parent) {}

void GroupInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem) const
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String);
    pItem->AddConfig(Item::s_szColor, AttributeItem::String);
    // Not a base-10 number within the signed 32-bit range gives 0; a negative one keeps its
    // two's-complement pattern ("-1" is 4294967295).
    bool bOk = false;
    const qint32 number = pItem->GetId().toInt(&bOk, 10);
    pItem->AddProperty(Item::s_szNumber, AttributeItem::UnsignedInteger, quint32(bOk ? number : 0));
}
} // namespace K7V
