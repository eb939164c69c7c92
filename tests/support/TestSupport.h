#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

/// A path of the source tree (tests read fixtures and scripts from it).
QString SourcePath(const QString &relative);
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
