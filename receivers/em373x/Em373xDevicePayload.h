#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>

// Wire records of the EM373x receivers. Every receiver packet is a 31-byte frame header followed by
// a payload chosen by the packet id; multi-byte fields are little-endian. Each record has a raw form
// that is exactly its wire bytes and a working form with native fields; each converts into the
// other by constructor, field by field (no packed structure is ever laid over received bytes). A
// working form built from a byte array shorter than its raw record is all zeros: nothing is read
// past the end. The mDNS query and answer that find receivers are big-endian like all of DNS.

namespace K7V::Em373x::DevicePayload
{
namespace Packet
{
/// The packet id, the first four bytes of every packet. Channel ids are "1" and "2".
enum PacketId_e : quint32
{
    ConfigRequestChannel1 = 0x06120601,
    ConfigRequestChannel2 = 0x06120606,
    ConfigReplyChannel1 = 0x06120602,
    ConfigReplyChannel2 = 0x06120607,
    FrequencyBankRequestChannel1 = 0x06120603,
    FrequencyBankRequestChannel2 = 0x06120608,
    StreamChannel1 = 0x06120605,
    StreamChannel2 = 0x06120610,
    // The two stream requests follow no common pattern.
    StreamRequestChannel1 = 0x07010701,
    StreamRequestChannel2 = 0x06121001,
    FlashCommandChannel1 = 0xCD6514B9,
    FlashCommandChannel2 = 0xCD6514CA,
    ServiceCommandVersionQuery = 0xCA1E3A87,
    ServiceCommandVersionReply = 0xCA1E3774,
};

namespace Frame
{
struct Header_t;

/// The 31 header bytes: id (0), length (4), requester id (16), flag (26), value (27); the rest 0.
struct RawHeader_t
{
    static constexpr qsizetype nSize = 31;

    RawHeader_t() = default;
    explicit RawHeader_t(const Header_t &header);
    /// The first 31 bytes of `bytes`; all zeros when there are fewer.
    explicit RawHeader_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> bytes{};
};

struct Header_t
{
    Header_t() = default;
    explicit Header_t(const RawHeader_t &raw);
    explicit Header_t(const QByteArray &bytes);

    quint32 packetId = 0;
    /// Whole packet length; only the version query sets it.
    quint16 length = 0;
    quint32 requesterId = 0;
    /// Read from the receiver, never used.
    bool headerFlag = false;
    quint32 headerValue = 0;
};
} // namespace Frame

namespace Payload
{
struct Config_t;
struct Stream_t;
struct StreamConfig_t;
struct FreqBanks_t;

/// Bits of the configuration payload that mark a field as changed; the index is the flag number.
enum ChangeFlag_e : int
{
    FrequencyChanged = 2,
    UserFreqBankChanged = 3,
    LabelChanged = 4,
    FrequencyParam2Changed = 5,
    FrequencyParam1Changed = 6,
    CommandModeValueIndexChanged = 8,
    AudioGainRawChanged = 10,
    SquelchRawChanged = 11,
};

/// The 333-byte configuration of one channel, sent in queries and sets and returned in replies.
struct RawConfig_t
{
    static constexpr qsizetype nSize = 333;
    static constexpr qsizetype nFrequencyOffset = 0;
    static constexpr qsizetype nUserFreqBankOffset = 4;
    static constexpr qsizetype nUserFreqBankSize = 240;
    static constexpr qsizetype nLabelOffset = 297;
    static constexpr qsizetype nLabelSize = 6;
    static constexpr qsizetype nFrequencyParam2Offset = 303;
    static constexpr qsizetype nFrequencyParam1Offset = 304;
    static constexpr qsizetype nCommandModeValueIndexOffset = 306;
    static constexpr qsizetype nLockModeOffset = 307;
    static constexpr qsizetype nAudioGainRawOffset = 308;
    static constexpr qsizetype nSquelchRawOffset = 309;
    static constexpr qsizetype nBoosterFeedOffset = 310;
    static constexpr qsizetype nClockValueIndexOffset = 311;
    static constexpr qsizetype nQueryFlagOffset = 315;
    static constexpr qsizetype nChangeFlagCount = 12;
    static constexpr qsizetype nConfigFlag1Offset = 331;
    static constexpr qsizetype nConfigFlag2Offset = 332;
    /// Where change flag `nFlag` (0 to 11) sits: 317 to 320, then 323 to 330.
    static constexpr qsizetype ChangeFlagOffset(int nFlag) { return nFlag < 4 ? 317 + nFlag : 319 + nFlag; }

    RawConfig_t() = default;
    /// Logs "Invalid label string length" when change flag 4 is set and the label is not 6 long.
    explicit RawConfig_t(const Config_t &config);
    explicit RawConfig_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> bytes{};
};

struct Config_t
{
    Config_t() = default;
    explicit Config_t(const RawConfig_t &raw);
    explicit Config_t(const QByteArray &bytes);

    /// The bank as a byte array of 240 bytes.
    QByteArray GetUserFreqBank() const;

    quint32 frequency = 0;
    std::array<unsigned char, RawConfig_t::nUserFreqBankSize> userFreqBank{};
    /// Six Latin-1 characters on the wire; a label of another length is sent as six zero bytes.
    QString label;
    quint8 frequencyParam2 = 0;
    quint8 frequencyParam1 = 0;
    quint8 commandModeValueIndex = 0;
    quint8 lockMode = 0;
    /// Gain in dB plus 10.
    quint8 audioGainRaw = 0;
    /// Squelch index plus 2.
    quint8 squelchRaw = 0;
    quint8 boosterFeed = 0;
    quint8 clockValueIndex = 0;
    quint8 queryFlag = 0;
    std::array<bool, RawConfig_t::nChangeFlagCount> changeFlags{};
    bool configFlag1 = false;
    bool configFlag2 = false;
};

/// The 60-byte meter stream of one channel; only the receiver sends it.
struct RawStream_t
{
    static constexpr qsizetype nSize = 60;

    RawStream_t() = default;
    explicit RawStream_t(const Stream_t &stream);
    explicit RawStream_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> bytes{};
};

struct Stream_t
{
    Stream_t() = default;
    explicit Stream_t(const RawStream_t &raw);
    explicit Stream_t(const QByteArray &bytes);

    quint32 frequencyMin = 0;
    quint32 frequencyMax = 0;
    quint8 audioMute = 0;
    /// 0 is antenna "B", anything else antenna "A".
    quint8 diversity = 0;
    quint16 rssiA = 0;
    quint16 rssiB = 0;
    quint16 audioLevelRms = 0;
    quint8 peakWarning = 0;
    quint8 commandStatusAf = 0;
    quint8 commandStatusCom = 0;
};

/// The 13-byte stream request: meter rate, stream parameter, then 01, six zeros, 01 01.
struct RawStreamConfig_t
{
    static constexpr qsizetype nSize = 13;

    RawStreamConfig_t() = default;
    explicit RawStreamConfig_t(const StreamConfig_t &config);
    explicit RawStreamConfig_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> bytes{};
};

struct StreamConfig_t
{
    static constexpr quint16 nDefaultMeterRate = 100;
    static constexpr quint16 nStreamParameter = 10000;

    StreamConfig_t() = default;
    /// Each value converted to an unsigned number and cut to 16 bits.
    StreamConfig_t(const QVariant &meterRate, const QVariant &streamParameter);
    explicit StreamConfig_t(const RawStreamConfig_t &raw);
    explicit StreamConfig_t(const QByteArray &bytes);

    quint16 meterRate = 0;
    quint16 streamParameter = 0;
};

/// A 1360-byte bank record whose six runs lie end to end in the 1340-byte working form; the four
/// bytes between two runs are carried in neither direction. No packet carries it.
struct RawFreqBanks_t
{
    static constexpr qsizetype nSize = 1360;

    RawFreqBanks_t() = default;
    explicit RawFreqBanks_t(const FreqBanks_t &banks);
    explicit RawFreqBanks_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> bytes{};
};

struct FreqBanks_t
{
    static constexpr qsizetype nSize = 1340;

    FreqBanks_t() = default;
    explicit FreqBanks_t(const RawFreqBanks_t &raw);
    explicit FreqBanks_t(const QByteArray &bytes);
    QByteArray ToByteArray() const;

    std::array<unsigned char, nSize> data{};
};

struct Constants_t
{
    /// Prefix of a receiver's "deviceId".
    static inline const QString sDeviceIdBase = QStringLiteral("EM373-");
    /// Squelch values by squelch index (0 to 12).
    static inline const QList<int> SquelchAvailableList{0, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    static constexpr std::array<unsigned char, 12> abFlashCommandPayload{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    /// The version query's payload: 1038 bytes around the command text.
    static constexpr qsizetype nVersionQueryPayloadSize = 1038;
    static constexpr qsizetype nVersionQueryTextAreaSize = 1031;
    static inline const QString sVersionQueryCommand = QStringLiteral("[servicecommand]version\r\n");
    /// How much of a version reply is read as text.
    static constexpr qsizetype nVersionReplyTextSize = 80;
};
} // namespace Payload
} // namespace Packet

namespace Mdns::Response
{
enum RecordType_e : quint16
{
    ARecord = 1,
    TxtRecord = 16,
    SrvRecord = 33,
};
} // namespace Mdns::Response

struct UdpConstants_t
{
    static inline const QString sDiscoveryIp = QStringLiteral("224.0.0.251");
    static inline const QString sListenMulticastIp = QStringLiteral("224.0.0.251");
    static inline const QString sMulticastGroup = QString();
    static constexpr quint16 nMdnsPort = 5353;
    /// The port of the one socket every receiver answers to.
    static constexpr quint16 nSharedSocketPort = 8138;
    /// The service sub-type name as DNS labels, without the final zero byte.
    static constexpr std::array<unsigned char, 36> abServiceName{
        0x07, '_', 'e', 'm', '3', '7', '3', 'x', 0x04, '_', 's', 'u', 'b', 0x0B, '_', 's', 'e', 'n',
        'n',  'h', 'e', 'i', 's', 'e', 'r', 0x04, '_', 'u', 'd', 'p', 0x05, 'l', 'o', 'c', 'a', 'l'};
    /// What every receiver's answer starts with: id 0, flags 0x8400, no question, two answers, no
    /// authority, three additional records, and the first answer's name begins with the service name.
    static constexpr std::array<unsigned char, 48> abListenMulticastExpectedPacketHeader{
        0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x07, '_', 'e', 'm',
        '3',  '7',  '3',  'x',  0x04, '_',  's',  'u',  'b',  0x0B, '_',  's',  'e',  'n', 'n', 'h',
        'e',  'i',  's',  'e',  'r',  0x04, '_',  'u',  'd',  'p',  0x05, 'l',  'o',  'c', 'a', 'l'};
    static inline const QByteArray ListenMulticastExpectedPacketHeader =
        QByteArray(reinterpret_cast<const char *>(abListenMulticastExpectedPacketHeader.data()),
                   qsizetype(abListenMulticastExpectedPacketHeader.size()));
};
} // namespace K7V::Em373x::DevicePayload
