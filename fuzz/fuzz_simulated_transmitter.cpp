// Feeds gateway relays into one simulated Mivo transmitter: raw relay bytes, and well-formed
// frames (either header, a fixed trailer) around arbitrary command payloads to its own address, to
// every transmitter or to a group, so the frame handling and the attribute writes are reached.
// After each input the next heartbeat must still be a 98-byte frame with a temperature in range.

#include "DevicePayload.h"
#include "FuzzSupport.h"
#include "MivoSimulatedTransmitterDevice.h"
#include "TransmitterPacketBuilder.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <iterator>

using K7V::Mivo::TransmitterPacketBuilder;
using CommandId_e = K7V::Mivo::TransmitterDevicePayload::CommandId_e;

namespace
{
struct Fixture_t
{
    Fixture_t()
    {
        QObject::connect(pDevice.data(), &K7V::Device::DevicePayloadAvailable,
                         [this](K7V::DevicePayload::Ptr_t pPayload) { lastFrame = pPayload->data; });
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QSharedPointer<K7V::Mivo::SimulatedTransmitterDevice> pDevice =
        QSharedPointer<K7V::Mivo::SimulatedTransmitterDevice>::create(QStringLiteral("4660"), QVariantMap());
    QByteArray lastFrame;
};

constexpr quint16 s_destinations[] = {4660, 0xFFFF, 0xFF00, 0xFF03, 4661};
constexpr CommandId_e s_commands[] = {CommandId_e::MuteModeSet, CommandId_e::PowerModeSet, CommandId_e::LinkIdSet,
                                      CommandId_e::ConfigSet,   CommandId_e::IdentifyMe,   CommandId_e::Heartbeat};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture_t fixture;
    if (size < 2)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const quint8 control = quint8(input.at(0));
    const QByteArray rest = input.mid(2);

    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = (control & 0x80) ? (control & 0x07) : 1;
    if (control & 0x40)
        pPayload->data = rest;
    else
        pPayload->data =
            QByteArray(1, '\x01') + input.at(1) +
            TransmitterPacketBuilder::BuildFramePacket(s_commands[(control >> 3) % std::size(s_commands)], rest, 0,
                                                       s_destinations[control % std::size(s_destinations)],
                                                       quint16(size), quint16(control), (control & 0x20) != 0);
    fixture.pDevice->RequestSendDevicePayload(pPayload);
    FuzzSupport::DeliverPostedEvents();

    fixture.lastFrame.clear();
    QMetaObject::invokeMethod(fixture.pDevice.data(), "SendHeartbeat", Qt::DirectConnection);
    FuzzSupport::DeliverPostedEvents();
    if (fixture.lastFrame.size() != 98)
        std::abort();
    const int temperature = fixture.pDevice->GetValue(QStringLiteral("mcuTemperature")).toInt();
    if (temperature < -128 || temperature > 127)
        std::abort();
    return 0;
}
