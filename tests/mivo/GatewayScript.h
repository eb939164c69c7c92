#pragma once

#include "GatewayDevicePayload.h"
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

/// A Mivo gateway as the tests need it: fed the bytes the host writes, it answers like the
/// hardware would in its current mode. Application mode answers ConfigQuery, ConfigSet and
/// MetricsQuery; terminal mode answers register reads and switches back on a write of 0 to
/// register 13; a silent gateway answers nothing. Every packet and line it receives is recorded.
/// Plain class: no thread, no QObject; the owner delivers its answers.
class GatewayScript
{
public:
    enum Mode_e
    {
        Application,
        Terminal,
        Silent,
    };

    struct Received_t
    {
        /// An application-mode packet: command, transaction id, payload; otherwise `line` holds the
        /// terminal line or the bootloader probe.
        bool bApplication = false;
        K7V::Mivo::GatewayDevicePayload::ApplicationMode::CommandId_e command{};
        unsigned short transactionId = 0;
        QByteArray payload;
        QByteArray line;
    };

    Mode_e mode = Application;
    K7V::Mivo::GatewayDevicePayload::Packet::Payload::Config_t config{"Stage left", 5, 2, 3, 100, 0, 60, 30, 1};
    K7V::Mivo::GatewayDevicePayload::Packet::Payload::Metrics_t metrics{1, 2, 0x010A, 1234, 0, 0};
    /// Register values given in terminal mode; a register without a value is not answered.
    QMap<int, QString> registers{{5, "4"}, {13, "1"}, {14, "1"}, {15, "3"}, {16, "7"}};
    bool bAnswerConfigSet = true;
    bool bAnswerMetricsQuery = true;
    /// SetTerminalMode (0x4E) moves a gateway in application mode to terminal mode.
    bool bHonourSetTerminalMode = true;

    QList<Received_t> received;

    /// Takes host bytes (any split) and returns the gateway's answers to the complete ones.
    QByteArray Feed(const QByteArray &bytes)
    {
        using namespace K7V::Mivo::GatewayDevicePayload;
        m_pending += bytes;
        QByteArray answer;
        while (!m_pending.isEmpty())
        {
            const char first = m_pending.at(0);
            qsizetype size = 0;
            if (first == '$')
            {
                const qsizetype end = m_pending.indexOf('\r');
                if (end < 0)
                    break;
                size = end + 1;
                const QByteArray line = m_pending.left(size);
                received.append({false, {}, 0, {}, line});
                answer += AnswerLine(line);
            }
            else if (first == 0x02 && m_pending.size() >= 2 && m_pending.at(1) == 'S')
            {
                size = 12;
                if (m_pending.size() < size)
                    break;
                received.append({false, {}, 0, {}, m_pending.left(size)});
            }
            else if (first == 0x02)
            {
                if (m_pending.size() < 3)
                    break;
                size = qFromBigEndian<quint16>(m_pending.constData() + 1);
                if (size < 10 || m_pending.size() < size)
                    break;
                Received_t packet;
                packet.bApplication = true;
                OperationMode_e ignored = Unknown;
                if (K7V::Mivo::GatewayPacketParser::ParseApplicationModePacket(
                        m_pending.left(size), ignored, packet.command, packet.transactionId, packet.payload))
                {
                    received.append(packet);
                    answer += AnswerPacket(packet);
                }
            }
            else
            {
                size = 1;
            }
            m_pending.remove(0, size);
        }
        return answer;
    }

    QList<Received_t> ApplicationPackets() const
    {
        QList<Received_t> packets;
        for (const auto &r : received)
            if (r.bApplication)
                packets.append(r);
        return packets;
    }

    /// Whether the host waits for an answer to what it sent: a configuration or metrics query, or a
    /// register read. A gateway that leaves one unanswered makes the host's wait run out.
    static bool AwaitsAnswer(const Received_t &r)
    {
        using namespace K7V::Mivo::GatewayDevicePayload;
        if (r.bApplication)
            return r.command == ApplicationMode::ConfigQuery || r.command == ApplicationMode::MetricsQuery;
        return r.line.startsWith("$RR ");
    }

    QList<QByteArray> Lines() const
    {
        QList<QByteArray> lines;
        for (const auto &r : received)
            if (!r.bApplication)
                lines.append(r.line);
        return lines;
    }

    /// A relayed transmitter frame as the gateway sends it: 0x01, RSSI, frame, two trailing bytes.
    static QByteArray TransmitterReply(unsigned char frameType, quint16 source, signed char rssi)
    {
        QByteArray frame(14, '\0');
        frame[0] = char(frameType);
        frame[6] = char(source >> 8);
        frame[7] = char(source & 0xFF);
        return K7V::Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 77, rssi);
    }

private:
    QByteArray AnswerPacket(const Received_t &packet)
    {
        using namespace K7V::Mivo::GatewayDevicePayload;
        using K7V::Mivo::GatewayPacketBuilder;
        if (mode != Application)
            return {};
        switch (packet.command)
        {
        case ApplicationMode::ConfigQuery:
            return GatewayPacketBuilder::BuildConfigReplyPacket(&config, packet.transactionId);
        case ApplicationMode::ConfigSet:
            if (!bAnswerConfigSet)
                return {};
            config = Packet::Payload::Config_t(packet.payload);
            return GatewayPacketBuilder::BuildConfigReplyPacket(&config, packet.transactionId);
        case ApplicationMode::MetricsQuery:
            if (!bAnswerMetricsQuery)
                return {};
            return GatewayPacketBuilder::BuildMetricsReplyPacket(&metrics, packet.transactionId);
        case ApplicationMode::SetTerminalMode:
            if (bHonourSetTerminalMode)
                mode = Terminal;
            return {};
        default:
            return {};
        }
    }

    QByteArray AnswerLine(const QByteArray &line)
    {
        if (mode != Terminal)
            return {};
        if (line.startsWith("$RR "))
        {
            const int reg = line.mid(4, line.size() - 5).toInt();
            if (!registers.contains(reg))
                return {};
            return "$REG," + QByteArray::number(reg) + ',' + registers.value(reg).toLatin1() + '\r';
        }
        if (line == "$RW 13,0\r")
            mode = Application;
        return {};
    }

    QByteArray m_pending;
};
