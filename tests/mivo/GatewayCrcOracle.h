#pragma once

#include "TestSupport.h"

#include <QByteArrayList>
#include <QString>

namespace GatewayCrcOracle
{
/// Asks Python's binascii.crc_hqx (CRC-16/XMODEM from 0) about every packet: the last two bytes of
/// each must be the big-endian CRC of the bytes before them. Returns an empty text when Python agrees
/// with all of them, otherwise what went wrong.
inline QString Disagreements(const QByteArrayList &packets)
{
    QByteArray input;
    for (const QByteArray &packet : packets)
        input += packet.toHex() + '\n';
    static const QString script = QStringLiteral(
        "import sys, binascii\n"
        "bad = []\n"
        "for n, line in enumerate(sys.stdin.read().split()):\n"
        "    b = bytes.fromhex(line)\n"
        "    if len(b) < 3 or binascii.crc_hqx(b[:-2], 0) != int.from_bytes(b[-2:], 'big'):\n"
        "        bad.append('%d:%s' % (n, line))\n"
        "print(len(bad) and ' '.join(bad) or 'ok', end='')\n");
    const auto result = TestSupport::RunPython(script, {}, input);
    if (result.exitCode != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(result.err);
    return result.out == "ok" ? QString() : QString::fromUtf8(result.out);
}
} // namespace GatewayCrcOracle
