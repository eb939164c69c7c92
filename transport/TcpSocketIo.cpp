/*
 * Moves bytes between a byte array and a TCP socket without waiting for the network. Write and
 * Read test IsConnected before touching any data and return a Result_e, which Report turns into a
 * bool plus one log entry on failure.
 */
#include "TcpSocketIo.h"

#include <QTcpSocket>

namespace K7V::TcpSocketIo
{
bool IsConnected(const QTcpSocket &socket)
{
    return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::BoundState;
}

Result_e Write(QTcpSocket &socket, const QByteArray &data)
{
    if (!IsConnected(socket))
        return Result_e::NotConnected;

    // The socket buffers the bytes and flush() passes on what the system takes at once, so Done
    // does not mean that the peer has them.
    const qint64 nWritten = socket.write(data);
    socket.flush();
    return nWritten == data.size() ? Result_e::Done : Result_e::Incomplete;
}

Result_e Read(QTcpSocket &socket, QByteArray &data)
{
    if (!IsConnected(socket))
        return Result_e::NotConnected;

    const qint64 nAvailable = socket.bytesAvailable();
    if (nAvailable <= 0)
    {
        data = QByteArray();
        return Result_e::Done;
    }

    data = QByteArray(nAvailable, '\0');
    qint64 nRead = 0;
    while (nRead < nAvailable)
    {
        // With 10 bytes waiting, a first read of 6 makes the second ask for 4 at offset 6.
        const qint64 n = socket.read(data.data() + nRead, nAvailable - nRead);
        if (n <= 0)
            break;
        nRead += n;
    }
    if (nRead < nAvailable)
    {
        // Hand on only what was read: a zero tail would look like data to the parser.
        data.truncate(nRead);
        return Result_e::Incomplete;
    }
    return Result_e::Done;
}

bool Report(Result_e result, LogFunction_t log, const QString &sNotConnected, const QString &sIncomplete,
            const QString &sId)
{
    switch (result)
    {
    case Result_e::Done:
        return true;
    case Result_e::NotConnected:
        log({sNotConnected, sId});
        return false;
    case Result_e::Incomplete:
        log({sIncomplete, sId});
        return false;
    }
    return false;
}
} // namespace K7V::TcpSocketIo
