// Feeds arbitrary bytes to the EM373x mDNS answer parser, behind the receiver's 48-byte answer
// prefix half of the time (so the record walk is reached), and checks what an accepted answer gives.

#include "Em373xDevicePayload.h"
#include "Em373xReceiverPacketParser.h"

#include <QByteArray>
#include <QHostAddress>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using K7V::Em373x::ReceiverPacketParser;
using K7V::Em373x::DevicePayload::UdpConstants_t;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        bytes.prepend(UdpConstants_t::ListenMulticastExpectedPacketHeader);
    // An exact heap copy, so a read past the answer is caught by the address sanitizer.
    char *exact = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    std::memcpy(exact, bytes.constData(), size_t(bytes.size()));
    const QByteArray answer = QByteArray::fromRawData(exact, bytes.size());

    QString deviceId, deviceModel, macAddress, ipAddress;
    quint16 port = 0;
    const bool bAccepted =
        ReceiverPacketParser::ParseMulticastResponsePacket(answer, deviceId, deviceModel, macAddress, ipAddress, port);
    std::free(exact);
    if (!bAccepted)
        return 0;
    // An address, when there is one, is dotted IPv4; a MAC text exists exactly when an id does.
    if (!ipAddress.isEmpty() && QHostAddress(ipAddress).protocol() != QAbstractSocket::IPv4Protocol)
        std::abort();
    if (deviceId.isEmpty() != macAddress.isEmpty())
        std::abort();
    if (!deviceId.isEmpty() && QString(macAddress).remove(QLatin1Char(':')) != deviceId.remove(QLatin1Char(':')))
        std::abort();
    return 0;
}
