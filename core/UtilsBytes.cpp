#include "UtilsBytes.h"

#include <algorithm>
#include <array>
#include <cstring>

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
} // namespace

namespace K7V::Utils
{
unsigned short Crc16(const void *data, unsigned short length, unsigned short crc)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (unsigned short i = 0; i < length; ++i)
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
} // namespace K7V::Utils
