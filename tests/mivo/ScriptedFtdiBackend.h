#pragma once

#include "FakeFtdiBackend.h"
#include "GatewayScript.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

/// The fake FTDI back end with Mivo gateways behind some of its converters: what the host writes
/// to a scripted converter is fed to its GatewayScript, and the answers arrive as received bytes.
/// Converters without a script stay silent.
class ScriptedFtdiBackend : public K7V::Ftdi::FakeFtdiBackend
{
public:
    /// Attaches a converter and puts a gateway behind it.
    GatewayScript &AddGateway(const QByteArray &description, const QByteArray &serialNumber)
    {
        AddDevice(description, serialNumber);
        QMutexLocker locker(&m_mutex);
        auto &pEntry = m_gateways[serialNumber];
        pEntry = std::make_shared<Entry_t>();
        return pEntry->script;
    }

    /// The gateway behind a converter; use it only while no host thread writes to it.
    GatewayScript &Script(const QByteArray &serialNumber)
    {
        QMutexLocker locker(&m_mutex);
        return m_gateways[serialNumber]->script;
    }

    /// A copy of everything the gateway behind a converter has received so far; any thread.
    QList<GatewayScript::Received_t> Received(const QByteArray &serialNumber)
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_gateways.constFind(serialNumber);
        return it == m_gateways.constEnd() ? QList<GatewayScript::Received_t>() : it.value()->script.received;
    }

    FT_STATUS Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite,
                    std::uint32_t *bytesWritten) override
    {
        const FT_STATUS status = FakeFtdiBackend::Write(handle, buffer, bytesToWrite, bytesWritten);
        QList<QPair<QByteArray, QByteArray>> answers;
        {
            QMutexLocker locker(&m_mutex);
            for (auto it = m_gateways.begin(); it != m_gateways.end(); ++it)
            {
                const QByteArray written = Written(it.key());
                if (written.size() > it.value()->nFed)
                {
                    const QByteArray fresh = written.mid(it.value()->nFed);
                    it.value()->nFed = written.size();
                    const QByteArray answer = it.value()->script.Feed(fresh);
                    if (!answer.isEmpty())
                        answers.append({it.key(), answer});
                }
            }
        }
        for (const auto &answer : answers)
            QueueReceive(answer.first, answer.second);
        return status;
    }

private:
    struct Entry_t
    {
        GatewayScript script;
        qsizetype nFed = 0;
    };

    QMutex m_mutex;
    QMap<QByteArray, std::shared_ptr<Entry_t>> m_gateways;
};
