#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

namespace TestSupport
{
/// Debian's interpreter, which has openpyxl; the first python3 on PATH may be another one.
inline constexpr const char *SystemPython = "/usr/bin/python3";

struct ProcessResult_t
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs `script` (Python source text) with the system interpreter, feeding `input` on stdin.
ProcessResult_t RunPython(const QString &script, const QStringList &args = {}, const QByteArray &input = {});

/// True when every network interface is one of lo, veth0 and veth1, i.e. we run inside
/// scripts/netns-run. Otherwise `why` names the interface that makes it unsafe.
bool InNetworkSandbox(QString *why = nullptr);

/// Handles the calls posted to this thread so far and those they post in turn, `nDepth` links deep:
/// a posted marker is waited for (up to a minute each) `nDepth` times in a row. What a test counts
/// afterwards is all that the work before the call led to. False when a marker never came.
bool RunPostedCalls(int nDepth = 4);

/// A path of the source tree (tests read fixtures and scripts from it).
QString SourcePath(const QString &relative);

/// Bytes written as pairs of hex digits; spaces between them only help the reader.
inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

/// Bytes in a heap block of exactly their size, so AddressSanitizer sees any read past the end
/// (a QByteArray keeps a terminating zero and spare capacity behind its data).
struct ExactBytes_t
{
    explicit ExactBytes_t(const QByteArray &bytes)
        : storage(new char[std::max<qsizetype>(bytes.size(), 1)]),
          array(QByteArray::fromRawData(storage.get(), bytes.size()))
    {
        std::memcpy(storage.get(), bytes.constData(), bytes.size());
    }
    std::unique_ptr<char[]> storage;
    QByteArray array;
};
} // namespace TestSupport

/// Skips the calling test unless it runs inside the network sandbox: a test that sends
/// broadcasts or joins multicast groups must never do so on a real network.
#define TESS_REQUIRE_SANDBOX()                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        QString why_;                                                                                                  \
        if (!TestSupport::InNetworkSandbox(&why_))                                                                     \
            QSKIP(qPrintable(QStringLiteral("needs scripts/netns-run: ") + why_));                                     \
    } while (false)
