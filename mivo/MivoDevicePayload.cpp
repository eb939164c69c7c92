/*
 * Gives the setting keys of the payload record their texts, shared by those who write and read
 * them.
 */
#include "MivoDevicePayload.h"

namespace K7V::Mivo
{
const QString DevicePayload::Settings::sRfChannel = QStringLiteral("rfChannel");
const QString DevicePayload::Settings::sBroadcastExpireTime = QStringLiteral("broadcastExpireTime");
const QString DevicePayload::Settings::sUnicastExpireTime = QStringLiteral("unicastExpireTime");
} // namespace K7V::Mivo
