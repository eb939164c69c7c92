#pragma once

#include "DummyConnector.h"
#include "SimulatedTransmitterDevice.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>

class QTimer;

namespace K7V::Mivo
{
/// A Mivo transmitter that does not exist. Once initialised it sends a heartbeat frame (product
/// 98) filled from its own attributes at a period drawn around "sleepWakeInterval"; before each
/// beat its MCU temperature takes a random step, its battery charge moves one step and its heartbeat
/// counter advances. Frames that a gateway relays to it (kind 1) change the values the next
/// heartbeat reports: mute, power mode, link id, name and the ConfigSet properties.
///
/// Lives on its controller's thread, where its timer fires and everything runs. Owned by
/// SimulatedDevice::Ptr_t alone.
class SimulatedTransmitterDevice : public K7V::SimulatedTransmitterDevice
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<SimulatedTransmitterDevice>;

    struct Attributes
    {
        struct Item
        {
            struct Family
            {
                static const QString sMivoSimulatedTransmitter;
            };
        };
        struct Settings : K7V::SimulatedTransmitterDevice::Attributes::Settings
        {
            /// The creation setting that names the device (its address in decimal).
            static const QString sDeviceId;
            /// The creation setting of the product its heartbeats name (98, a simulated product
            /// without names, when absent).
            static const QString sProductId;
        };
    };

    /// Every device starts from the same defaults; of the settings only the product is read.
    SimulatedTransmitterDevice(const QString &sDeviceId, const QVariantMap &settings);
    ~SimulatedTransmitterDevice() override;

    /// Draws the first period and starts the beats; the first heartbeat follows one period later.
    bool Init() override;
    /// True while the heartbeat timer runs.
    bool IsConnected() override;
    /// Stops the beats; the values stay.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    /// Advances "heartbeatCounter" and draws the next period in ms around "sleepWakeInterval".
    int GenerateHeartbeatPeriod() const;
    /// A random step of "mcuTemperature" within 5 degrees, kept within -128..127.
    void UpdateMcuTemperature() const;
    /// Moves "batteryStateOfCharge" one step in the charging direction, turning at 5 and 95.
    void UpdateBatteryStateOfCharge() const;
    /// The heartbeat frame of the current values; advances the shared transaction counter.
    QByteArray BuildHeartbeatFramePacket() const;
    /// Emits the frame as the device payload a transmitter sends (kind 3, no target).
    void SendToGateway(const QByteArray &frame);

    /// Silent, the transmitter keeps its beat but sends nothing (a transmitter out of the gateways'
    /// reach); speaking again, it sends a heartbeat at once and keeps its beat from there.
    void SetSilent(bool bSilent);

    /// The 16-bit address of a device id: the decimal number cut to 16 bits; 0 (and `bValid`
    /// false) for an id that is not a decimal number of at most 32 bits.
    static quint16 AddressFromDeviceId(const QString &sDeviceId, bool *bValid = nullptr);

protected Q_SLOTS:
    /// One beat; called by the timer.
    void SendHeartbeat();
    /// Applies a relayed frame addressed to this transmitter; anything else is dropped.
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;
    /// Host requests change nothing.
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;

private:
    /// True when a frame to `wDestinationId` reaches this transmitter: its own address, every
    /// transmitter, or a group whose bit is set in "groupMask".
    bool IsAddressedTo(quint16 wDestinationId) const;
    void ApplyConfigSet(const QByteArray &payload) const;

    QSharedPointer<DummyConnector> m_pConnector;
    QTimer *m_pHeartbeatTimer = nullptr; // child of the device
    bool m_bSilent = false;

    /// Transaction ids of the heartbeats of every simulated transmitter of the process.
    static std::atomic<quint16> s_wTransactionId;
};
} // namespace K7V::Mivo
