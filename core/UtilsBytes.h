#pragma once

#include <QByteArray>
#include <QString>

namespace K7V::Utils
{
/// CRC-16 with polynomial 0x1021, MSB first, no reflection, no final XOR. Started from 0 this is
/// CRC-16/XMODEM, the checksum of every gateway and transmitter packet. Calls chain: the result of
/// one call as the start value of the next gives the CRC of the concatenated bytes.
unsigned short Crc16(const void *data, unsigned short length, unsigned short crc);

/// Exchanges the two bytes (0x1234 gives 0x3412).
unsigned short SwapBytes(unsigned short value);
/// Reverses the order of the four bytes.
unsigned int SwapBytes(unsigned int value);

/// Writes `text` as Latin-1 into a fixed field of `size` bytes: a shorter text is followed by
/// zeros, a text of `size` characters or more fills the field with no terminating zero.
void ConvertAndFill(const QString &text, unsigned char *buffer, unsigned int size);
} // namespace K7V::Utils
