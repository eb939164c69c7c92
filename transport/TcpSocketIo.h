#pragma once

#include <QStringList>

class QByteArray;
class QTcpSocket;

/// Byte transfer on a connected TCP socket, shared by the TCP connectors. The functions only move
/// bytes and say how it went; the connector logs a failure in its own words (Report). Call them
/// from the socket's thread.
namespace K7V::TcpSocketIo
{
/// How a transfer ended.
enum class Result_e
{
    Done,
    NotConnected, // nothing was tried
    Incomplete,   // only part of the bytes moved
};

/// One of the logging helpers of Utils (LogDebug, LogWarning...).
using LogFunction_t = void (*)(const QStringList &parts);

/// Connected or bound: the states in which the socket carries bytes.
bool IsConnected(const QTcpSocket &socket);
/// Writes all of `data` and flushes.
Result_e Write(QTcpSocket &socket, const QByteArray &data);
/// Reads every byte waiting into `data`, an empty array when none is. NotConnected leaves `data` as
/// it was; Incomplete leaves in it only the bytes that were read.
Result_e Read(QTcpSocket &socket, QByteArray &data);
/// True when `result` is Done; otherwise logs `sNotConnected` or `sIncomplete`, then `sId`.
bool Report(Result_e result, LogFunction_t log, const QString &sNotConnected, const QString &sIncomplete,
            const QString &sId);
} // namespace K7V::TcpSocketIo
