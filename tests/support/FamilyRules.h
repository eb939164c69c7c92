#pragma once

// The families' own rules for the values a person types (names, IDs, labels), for the stand-in
// controllers of the tests: a stand-in of a family goes by the rule its real controller gives, so
// that the views and stores under test meet the rule they meet in the application.

#include "AxientReceiverDevice.h"
#include "Em373xReceiverDevice.h"
#include "MivoGatewayDevice.h"
#include "MivoTransmitterDevice.h"
#include "TextRule.h"

namespace TestSupport
{
/// The rule of the family's controller for a typed text; none for a family without one.
inline K7V::TextRule FamilyTextRule(const QString &sFamily, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem)
{
    if (sFamily == QLatin1String("axientReceiver"))
        return K7V::Axient::ReceiverDevice::GetTextRule(nestedItems, sItem);
    if (sFamily == QLatin1String("em373xReceiver"))
        return K7V::Em373x::ReceiverDevice::GetTextRule(nestedItems, sItem);
    if (sFamily == QLatin1String("mivoGateway"))
        return K7V::Mivo::GatewayDevice::GetTextRule(nestedItems, sItem);
    if (sFamily == QLatin1String("mivoTransmitter"))
        return K7V::Mivo::TransmitterDevice::GetTextRule(nestedItems, sItem);
    return {};
}

/// The judgement of the family's controller of a request; a family without a rule takes it as it is.
inline K7V::ValueCheck_t FamilyCheckValue(const QString &sFamily, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                          const QString &sItem, const QVariant &value)
{
    if (sFamily == QLatin1String("axientReceiver"))
        return K7V::Axient::ReceiverDevice::CheckValue(nestedItems, sItem, value);
    if (sFamily == QLatin1String("em373xReceiver"))
        return K7V::Em373x::ReceiverDevice::CheckValue(nestedItems, sItem, value);
    const K7V::TextRule rule = FamilyTextRule(sFamily, nestedItems, sItem);
    if (rule.TakesAnyText() || value.isNull())
        return {value, {}};
    return rule.Check(value);
}
} // namespace TestSupport
