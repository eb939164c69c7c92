/*
 * Gives the Mivo USB connector its constructors, both passed straight to the base, and an empty
 * attribute step.
 */
#include "MivoUsbConnector.h"

namespace K7V::Mivo
{
UsbConnector::UsbConnector(const QString &sId) : K7V::UsbConnector(sId) {}

UsbConnector::UsbConnector(const QSharedPointer<K7V::Connector> &pSource) : K7V::UsbConnector(pSource) {}

void UsbConnector::BuildDefaultAttributes() const {}
} // namespace K7V::Mivo
