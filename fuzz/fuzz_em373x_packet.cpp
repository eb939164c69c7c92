// Decodes arbitrary bytes as an EM373x frame header, configuration, stream and stream
// configuration, and checks that every record survives the trip back to its wire bytes.

#include "Em373xDevicePayload.h"
#include "Em373xReceiverPacketBuilder.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

using namespace K7V::Em373x::DevicePayload::Packet;

namespace
{
void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wrapped without a copy, so a read past the input is caught by the address sanitizer.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const Frame::Header_t header(input);
    const QByteArray rawHeader = Frame::RawHeader_t(header).ToByteArray();
    Check(rawHeader.size() == Frame::RawHeader_t::nSize);
    const Frame::Header_t header2(rawHeader);
    Check(header2.packetId == header.packetId && header2.length == header.length &&
          header2.requesterId == header.requesterId && header2.headerFlag == header.headerFlag &&
          header2.headerValue == header.headerValue);

    const QByteArray payload = input.mid(Frame::RawHeader_t::nSize);

    // Working to raw to working keeps every field; raw to working to raw is a fixed point after one trip.
    const Payload::Config_t config(payload);
    const QByteArray rawConfig = Payload::RawConfig_t(config).ToByteArray();
    Check(rawConfig.size() == Payload::RawConfig_t::nSize);
    const Payload::Config_t config2(rawConfig);
    Check(config2.frequency == config.frequency && config2.userFreqBank == config.userFreqBank &&
          config2.squelchRaw == config.squelchRaw && config2.audioGainRaw == config.audioGainRaw &&
          config2.changeFlags == config.changeFlags && config2.configFlag2 == config.configFlag2);
    // A decoded label always has its six characters.
    Check(config.label.size() == 6 && config2.label == config.label);
    Check(Payload::RawConfig_t(config2).ToByteArray() == rawConfig);

    const Payload::Stream_t stream(payload);
    const QByteArray rawStream = Payload::RawStream_t(stream).ToByteArray();
    const Payload::Stream_t stream2(rawStream);
    Check(stream2.frequencyMin == stream.frequencyMin && stream2.rssiB == stream.rssiB &&
          stream2.commandStatusCom == stream.commandStatusCom && stream2.diversity == stream.diversity);
    Check(Payload::RawStream_t(stream2).ToByteArray() == rawStream);

    const Payload::StreamConfig_t streamConfig(payload);
    const Payload::StreamConfig_t streamConfig2(Payload::RawStreamConfig_t(streamConfig).ToByteArray());
    Check(streamConfig2.meterRate == streamConfig.meterRate &&
          streamConfig2.streamParameter == streamConfig.streamParameter);

    const Payload::FreqBanks_t banks(payload);
    Check(Payload::FreqBanks_t(Payload::RawFreqBanks_t(banks)).ToByteArray() == banks.ToByteArray());

    // Rebuilding the decoded configuration as a set packet keeps its payload bytes.
    const QByteArray packet = K7V::Em373x::ReceiverPacketBuilder::BuildConfigSetPacket(header.requesterId,
                                                                                      QStringLiteral("1"), &config);
    Check(packet.size() == 364 && packet.mid(31) == rawConfig);
    return 0;
}
