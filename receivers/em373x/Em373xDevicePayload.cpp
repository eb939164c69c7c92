/*
 * Converts the payloads and frame header of EM373x packets between their exact wire bytes and
 * structs with native fields. Outgoing data goes from a working struct into a zeroed raw record,
 * which writes its fields at fixed offsets and hands out a byte array. Incoming bytes take the
 * opposite path: the working struct's byte-array constructor builds a raw record first and then
 * reads the same offsets from it. Both directions must therefore use matching offsets, and a
 * change to one needs the same change in the other. The frequency bank record also closes up gaps
 * on the way in and opens them again on the way out.
 */
#include "Em373xDevicePayload.h"

#include "Utils.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace
{
const QString s_sInvalidLabelLength = QStringLiteral("Invalid label string length");

// The raw form of a record from the start of `bytes`; all zeros when the array is too short.
template <std::size_t N> void CopyRecord(std::array<unsigned char, N> &destination, const QByteArray &bytes)
{
    // Longer input is allowed and its tail ignored, which lets a header be read from a whole
    // packet. Short input leaves the zeros that the record's `bytes{}` initializer put there.
    if (bytes.size() >= qsizetype(N))
        std::memcpy(destination.data(), bytes.constData(), N);
}

template <std::size_t N> QByteArray ToBytes(const std::array<unsigned char, N> &source)
{
    // This QByteArray constructor copies the data, so the result may outlive the record it came
    // from.
    return QByteArray(reinterpret_cast<const char *>(source.data()), qsizetype(N));
}

template <std::size_t N> quint16 Read16(const std::array<unsigned char, N> &bytes, qsizetype offset)
{
    // Fields sit at odd offsets such as 25 and 27, so the value is assembled through Qt's endian
    // helper, which accepts unaligned addresses. The offset isn't checked; callers pass constants
    // that lie inside the record.
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

template <std::size_t N> quint32 Read32(const std::array<unsigned char, N> &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

template <std::size_t N> void Write16(std::array<unsigned char, N> &bytes, qsizetype offset, quint16 value)
{
    // Offsets are unchecked here as well, and a 16-bit field needs two bytes left in the record.
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

template <std::size_t N> void Write32(std::array<unsigned char, N> &bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

// The runs of a raw bank record (offset, size) in working order; the 4-byte gaps lie between them.
struct BankRun_t
{
    qsizetype rawOffset;
    qsizetype size;
};
// The sizes add up to 1340 (236 + 4 * 220 + 224), the working size, and the last run ends at 1136
// + 224 = 1360, the raw size. Each run starts four bytes after the previous one ends, for example
// 0 + 236 + 4 = 240. An edit must keep both sums, because the copy loops don't check bounds.
constexpr std::array<BankRun_t, 6> s_bankRuns{{{0, 236}, {240, 220}, {464, 220}, {688, 220}, {912, 220}, {1136, 224}}};
} // namespace

namespace K7V::Em373x::DevicePayload::Packet
{
namespace Frame
{
RawHeader_t::RawHeader_t(const Header_t &header)
{
    // Bytes 6 to 15 and 20 to 25 are not written and stay zero from the member initializer.
    Write32(bytes, 0, header.packetId);
    Write16(bytes, 4, header.length);
    Write32(bytes, 16, header.requesterId);
    // Written as exactly 0 or 1, while reading takes any nonzero byte as true. A received 5 would
    // thus go out again as 1.
    bytes[26] = header.headerFlag ? 1 : 0;
    Write32(bytes, 27, header.headerValue);
}

RawHeader_t::RawHeader_t(const QByteArray &source)
{
    CopyRecord(bytes, source);
}

QByteArray RawHeader_t::ToByteArray() const
{
    return ToBytes(bytes);
}

Header_t::Header_t(const RawHeader_t &raw)
    : packetId(Read32(raw.bytes, 0)), length(Read16(raw.bytes, 4)), requesterId(Read32(raw.bytes, 16)),
      headerFlag(raw.bytes[26] != 0), headerValue(Read32(raw.bytes, 27))
{}

Header_t::Header_t(const QByteArray &bytes) : Header_t(RawHeader_t(bytes)) {}
} // namespace Frame

namespace Payload
{
RawConfig_t::RawConfig_t(const Config_t &config)
{
    Write32(bytes, nFrequencyOffset, config.frequency);
    std::copy(config.userFreqBank.begin(), config.userFreqBank.end(), bytes.begin() + nUserFreqBankOffset);
    // The copy below takes exactly six bytes, so the length is tested first. Latin-1 needs one
    // byte per character, so a label of six Latin-1 characters fills the field without a
    // terminator.
    if (config.label.size() == nLabelSize)
    {
        const QByteArray label = config.label.toLatin1();
        std::memcpy(bytes.data() + nLabelOffset, label.constData(), nLabelSize);
    }
    else if (config.changeFlags[LabelChanged])
    {
        Utils::LogWarning({s_sInvalidLabelLength, config.label});
    }
    bytes[nFrequencyParam2Offset] = config.frequencyParam2;
    bytes[nFrequencyParam1Offset] = config.frequencyParam1;
    bytes[nCommandModeValueIndexOffset] = config.commandModeValueIndex;
    bytes[nLockModeOffset] = config.lockMode;
    bytes[nAudioGainRawOffset] = config.audioGainRaw;
    bytes[nSquelchRawOffset] = config.squelchRaw;
    bytes[nBoosterFeedOffset] = config.boosterFeed;
    bytes[nClockValueIndexOffset] = config.clockValueIndex;
    bytes[nQueryFlagOffset] = config.queryFlag;
    // The flag bytes are not contiguous: flags 0 to 3 go to 317 to 320, flag 4 to 323 and flag 11
    // to 330. Bytes 321 and 322 stay zero.
    for (int nFlag = 0; nFlag < nChangeFlagCount; ++nFlag)
        bytes[ChangeFlagOffset(nFlag)] = config.changeFlags[nFlag] ? 1 : 0;
    bytes[nConfigFlag1Offset] = config.configFlag1 ? 1 : 0;
    bytes[nConfigFlag2Offset] = config.configFlag2 ? 1 : 0;
}

RawConfig_t::RawConfig_t(const QByteArray &source)
{
    CopyRecord(bytes, source);
}

QByteArray RawConfig_t::ToByteArray() const
{
    return ToBytes(bytes);
}

// The label is read with an explicit length because the field has no terminator. An all-zero
// record therefore gives a label of six null characters, not an empty string.
Config_t::Config_t(const RawConfig_t &raw)
    : frequency(Read32(raw.bytes, RawConfig_t::nFrequencyOffset)),
      label(QString::fromLatin1(reinterpret_cast<const char *>(raw.bytes.data() + RawConfig_t::nLabelOffset),
                                RawConfig_t::nLabelSize)),
      frequencyParam2(raw.bytes[RawConfig_t::nFrequencyParam2Offset]),
      frequencyParam1(raw.bytes[RawConfig_t::nFrequencyParam1Offset]),
      commandModeValueIndex(raw.bytes[RawConfig_t::nCommandModeValueIndexOffset]),
      lockMode(raw.bytes[RawConfig_t::nLockModeOffset]), audioGainRaw(raw.bytes[RawConfig_t::nAudioGainRawOffset]),
      squelchRaw(raw.bytes[RawConfig_t::nSquelchRawOffset]), boosterFeed(raw.bytes[RawConfig_t::nBoosterFeedOffset]),
      clockValueIndex(raw.bytes[RawConfig_t::nClockValueIndexOffset]),
      queryFlag(raw.bytes[RawConfig_t::nQueryFlagOffset]), configFlag1(raw.bytes[RawConfig_t::nConfigFlag1Offset] != 0),
      configFlag2(raw.bytes[RawConfig_t::nConfigFlag2Offset] != 0)
{
    // The bank is copied as plain bytes with no change of byte order, so code that edits an entry
    // has to write little-endian itself.
    std::copy_n(raw.bytes.begin() + RawConfig_t::nUserFreqBankOffset, RawConfig_t::nUserFreqBankSize,
                userFreqBank.begin());
    for (int nFlag = 0; nFlag < RawConfig_t::nChangeFlagCount; ++nFlag)
        changeFlags[nFlag] = raw.bytes[RawConfig_t::ChangeFlagOffset(nFlag)] != 0;
}

Config_t::Config_t(const QByteArray &bytes) : Config_t(RawConfig_t(bytes)) {}

QByteArray Config_t::GetUserFreqBank() const
{
    return ToBytes(userFreqBank);
}

// Bytes 0 to 7, 18 to 24 and 34 to 59 have no working field. They are zero here and are dropped
// when a received record is converted.
RawStream_t::RawStream_t(const Stream_t &stream)
{
    Write32(bytes, 8, stream.frequencyMin);
    Write32(bytes, 12, stream.frequencyMax);
    bytes[16] = stream.audioMute;
    bytes[17] = stream.diversity;
    Write16(bytes, 25, stream.rssiA);
    Write16(bytes, 27, stream.rssiB);
    Write16(bytes, 29, stream.audioLevelRms);
    bytes[31] = stream.peakWarning;
    bytes[32] = stream.commandStatusAf;
    bytes[33] = stream.commandStatusCom;
}

RawStream_t::RawStream_t(const QByteArray &source)
{
    CopyRecord(bytes, source);
}

QByteArray RawStream_t::ToByteArray() const
{
    return ToBytes(bytes);
}

Stream_t::Stream_t(const RawStream_t &raw)
    : frequencyMin(Read32(raw.bytes, 8)), frequencyMax(Read32(raw.bytes, 12)), audioMute(raw.bytes[16]),
      diversity(raw.bytes[17]), rssiA(Read16(raw.bytes, 25)), rssiB(Read16(raw.bytes, 27)),
      audioLevelRms(Read16(raw.bytes, 29)), peakWarning(raw.bytes[31]), commandStatusAf(raw.bytes[32]),
      commandStatusCom(raw.bytes[33])
{}

Stream_t::Stream_t(const QByteArray &bytes) : Stream_t(RawStream_t(bytes)) {}

RawStreamConfig_t::RawStreamConfig_t(const StreamConfig_t &config)
{
    Write16(bytes, 0, config.meterRate);
    Write16(bytes, 2, config.streamParameter);
    // These three bytes are constant in a built request. StreamConfig_t has no fields for them, so
    // reading a record back ignores them.
    bytes[4] = 1;
    bytes[11] = 1;
    bytes[12] = 1;
}

RawStreamConfig_t::RawStreamConfig_t(const QByteArray &source)
{
    CopyRecord(bytes, source);
}

QByteArray RawStreamConfig_t::ToByteArray() const
{
    return ToBytes(bytes);
}

// A value that can't be converted becomes 0, and a larger one keeps its low 16 bits: 70000 becomes
// 4464.
StreamConfig_t::StreamConfig_t(const QVariant &meterRateValue, const QVariant &streamParameterValue)
    : meterRate(quint16(meterRateValue.toULongLong() & 0xFFFFu)),
      streamParameter(quint16(streamParameterValue.toULongLong() & 0xFFFFu))
{}

StreamConfig_t::StreamConfig_t(const RawStreamConfig_t &raw)
    : meterRate(Read16(raw.bytes, 0)), streamParameter(Read16(raw.bytes, 2))
{}

StreamConfig_t::StreamConfig_t(const QByteArray &bytes) : StreamConfig_t(RawStreamConfig_t(bytes)) {}

RawFreqBanks_t::RawFreqBanks_t(const FreqBanks_t &banks)
{
    // The working offset advances by run size alone (0, 236, 456, 676, 896, 1116), while the raw
    // offset comes from the table. The gap bytes in the raw record stay zero.
    qsizetype workingOffset = 0;
    for (const BankRun_t &run : s_bankRuns)
    {
        std::copy_n(banks.data.begin() + workingOffset, run.size, bytes.begin() + run.rawOffset);
        workingOffset += run.size;
    }
}

RawFreqBanks_t::RawFreqBanks_t(const QByteArray &source)
{
    CopyRecord(bytes, source);
}

QByteArray RawFreqBanks_t::ToByteArray() const
{
    return ToBytes(bytes);
}

FreqBanks_t::FreqBanks_t(const RawFreqBanks_t &raw)
{
    // The reverse of the loop above, with the same table: raw byte 240 lands at working byte 236,
    // and raw bytes 236 to 239 are skipped.
    qsizetype workingOffset = 0;
    for (const BankRun_t &run : s_bankRuns)
    {
        std::copy_n(raw.bytes.begin() + run.rawOffset, run.size, data.begin() + workingOffset);
        workingOffset += run.size;
    }
}

FreqBanks_t::FreqBanks_t(const QByteArray &bytes) : FreqBanks_t(RawFreqBanks_t(bytes)) {}

QByteArray FreqBanks_t::ToByteArray() const
{
    return ToBytes(data);
}
} // namespace Payload
} // namespace K7V::Em373x::DevicePayload::Packet
