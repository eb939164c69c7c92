#include "UtilsBytes.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

namespace
{
// Entry i is the CRC (start 0) of the byte i for the polynomial x^16 + x^12 + x^5 + 1.
constexpr std::array<unsigned short, 256> MakeCrcTable()
{
    std::array<unsigned short, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        table[i] = static_cast<unsigned short>(crc & 0xFFFF);
    }
    return table;
}

constexpr std::array<unsigned short, 256> pwCrcTable = MakeCrcTable();
static_assert(pwCrcTable[1] == 0x1021 && pwCrcTable[7] == 0x70E7 && pwCrcTable[255] == 0x1EF0);

// Eight bytes at a time: table k, entry i is the CRC (start 0) of the byte i followed by k zero
// bytes. The CRC is linear, so the CRC of eight bytes is the XOR of each byte's share, and the
// running value enters by XOR into the first two of them. Same result as the byte loop, without
// its chain of one dependent lookup per byte.
constexpr std::array<std::array<unsigned short, 256>, 8> MakeSlicingTables()
{
    std::array<std::array<unsigned short, 256>, 8> tables{};
    tables[0] = MakeCrcTable();
    for (unsigned k = 1; k < 8; ++k)
    {
        for (unsigned i = 0; i < 256; ++i)
        {
            const unsigned previous = tables[k - 1][i];
            tables[k][i] = static_cast<unsigned short>(((previous << 8) ^ tables[0][previous >> 8]) & 0xFFFF);
        }
    }
    return tables;
}

constexpr std::array<std::array<unsigned short, 256>, 8> s_crcSlicingTables = MakeSlicingTables();

const QString s_sDefaultMacAddress = QStringLiteral("00:00:00:00:00:00");
const QByteArray s_DefaultMacAddressBytes(6, '\0');
const QString s_sMacAddressSeparator = QStringLiteral(":");
constexpr qsizetype s_nMacAddressLength = 6;

// One engine for the whole process, seeded once from the system's random source. The simulated
// gateways draw from their own threads, so every draw holds the lock.
struct RandomEngine_t
{
    RandomEngine_t()
    {
        std::random_device randomDevice;
        mersenneTwisterEngine.seed(randomDevice());
    }
    std::mutex mutex;
    std::mt19937 mersenneTwisterEngine;
};

RandomEngine_t &Engine()
{
    static RandomEngine_t engine; // thread-safe first-call initialisation
    return engine;
}
} // namespace

namespace K7V::Utils
{
unsigned short Crc16(const void *data, unsigned short length, unsigned short crc)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    const auto &t = s_crcSlicingTables;
    unsigned short i = 0;
    for (; length - i >= 8; i += 8)
    {
        const unsigned char *b = bytes + i;
        crc = static_cast<unsigned short>(t[7][(crc >> 8) ^ b[0]] ^ t[6][(crc & 0xFF) ^ b[1]] ^ t[5][b[2]] ^
                                          t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < length; ++i)
    {
        const unsigned index = ((crc >> 8) ^ bytes[i]) & 0xFF;
        crc = static_cast<unsigned short>((crc << 8) ^ pwCrcTable[index]);
    }
    return crc;
}

unsigned short SwapBytes(unsigned short value)
{
    return static_cast<unsigned short>((value << 8) | (value >> 8));
}

unsigned int SwapBytes(unsigned int value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}

void ConvertAndFill(const QString &text, unsigned char *buffer, unsigned int size)
{
    const unsigned int n = std::min<unsigned int>(static_cast<unsigned int>(text.size()), size);
    const QByteArray latin1 = text.left(static_cast<qsizetype>(n)).toLatin1();
    std::memcpy(buffer, latin1.constData(), n);
    std::memset(buffer + n, 0, size - n);
}

int FindSequence(const unsigned char *data, unsigned int size, const unsigned char *sequence, unsigned int sequenceSize)
{
    if (sequenceSize > size)
        return -1;
    if (sequenceSize == 0)
        return 0;
    for (unsigned int position = 0; position <= size - sequenceSize; ++position)
    {
        if (std::memcmp(data + position, sequence, sequenceSize) == 0)
            return static_cast<int>(position);
    }
    return -1;
}

QString MacAddressFromBytes(const QByteArray &bytes)
{
    if (bytes.size() != s_nMacAddressLength)
        return s_sDefaultMacAddress;
    QStringList parts;
    for (const char byte : bytes)
        parts.append(QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')));
    return parts.join(s_sMacAddressSeparator);
}

QByteArray MacAddressFromString(const QString &text)
{
    const QStringList parts = text.split(s_sMacAddressSeparator);
    if (parts.size() != s_nMacAddressLength)
        return s_DefaultMacAddressBytes;
    QByteArray bytes;
    bytes.reserve(s_nMacAddressLength);
    for (const QString &part : parts)
    {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok)
            return s_DefaultMacAddressBytes;
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

QString GenerateUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int Random(int min, int max)
{
    RandomEngine_t &engine = Engine();
    std::uniform_int_distribution<int> distribution(min, max);
    const std::lock_guard<std::mutex> lock(engine.mutex);
    return distribution(engine.mersenneTwisterEngine);
}

qint64 GetEpochTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace K7V::Utils
