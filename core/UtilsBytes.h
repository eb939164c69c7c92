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

/// Index of the first occurrence of `sequence` (`sequenceSize` bytes) in `data` (`size` bytes), or -1.
/// An empty sequence is found at 0; a sequence longer than the data is never found. Reads nothing
/// beyond either buffer.
int FindSequence(const unsigned char *data, unsigned int size, const unsigned char *sequence,
                 unsigned int sequenceSize);

/// "00:1a:2b:3c:4d:5e" for six bytes; "00:00:00:00:00:00" for any other length.
QString MacAddressFromBytes(const QByteArray &bytes);
/// Six bytes of "xx:xx:xx:xx:xx:xx" (each part read as hexadecimal, its low byte kept); six zero
/// bytes when the text has not exactly six parts or a part is not a number.
QByteArray MacAddressFromString(const QString &text);

/// A new random (version 4) UUID: 36 lower-case characters without braces.
QString GenerateUuid();

/// A uniformly distributed integer in [min, max], both included; `min` must not exceed `max`.
/// Safe to call from any thread: all threads draw from one engine, one draw at a time.
int Random(int min, int max);

/// Milliseconds since 1970-01-01 00:00 UTC by the system clock.
qint64 GetEpochTime();
} // namespace K7V::Utils
