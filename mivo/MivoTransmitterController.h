#pragma once

#include "TransmitterController.h"

#include <QHash>
#include <QString>

namespace K7V::Mivo
{
/// Owns every Mivo transmitter device and is the stores' only way to reach them. It discovers
/// nothing: a transmitter device is made the first time a gateway relays a well-formed frame from a
/// transmitter address the controller does not know. Requests for a transmitter group or for all
/// transmitters touch no device; the controller turns them into payloads for the gateways itself.
///
/// Its devices' reports are merged while they wait for the GUI thread: one per transmitter, each
/// item at its latest value.
///
/// Lives on the GUI thread; every operation but CreateDevice runs there. CreateDevice runs on the
/// controller's pool and only builds the device.
class TransmitterController : public K7V::TransmitterController
{
    Q_OBJECT

public:
    struct Item
    {
        /// Request-only items that the transmitter store adds to every request.
        static const QString sSessionLinkId;
        static const QString sBroadcastExpireTime;
        /// A group request holding this item only stops the gateways' current broadcast.
        static const QString sStopBroadcast;
    };

    /// Expiry of a group frame, in seconds, when the request names none, and its accepted range.
    static constexpr unsigned int s_nDefaultBroadcastExpireTime = 10;
    static constexpr unsigned int s_nMinBroadcastExpireTime = 5;
    static constexpr unsigned int s_nMaxBroadcastExpireTime = 30;

    TransmitterController();
    ~TransmitterController() override;

    /// "mivoTransmitter".
    QString GetFamily() const override;

    using K7V::DeviceController::RequestSetConfig;
    /// One transmitter: the whole list goes to its device. A group id (65280..65295) or 65535: power
    /// and mute frames (or a stop) for the gateways, emitted as DevicePayloadAvailable.
    void RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &itemViewList,
                          quint64 nRequestId = 0) override;

    /// A payload relayed by a gateway: creates the transmitter device when its frame is well formed
    /// and comes from an unknown transmitter address, then hands it to the known target devices.
    /// The frame that causes the creation does not reach the new device.
    void RequestSendDevicePayload(DevicePayload::Ptr_t pPayload) override;

public Q_SLOTS:
    void OnDeviceInitialized(K7V::Device::Ptr_t pDevice) override;

public:
    /// The transmitters' rule for a typed text (TransmitterDevice::GetTextRule): a name of up to 16
    /// Latin-1 characters.
    TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override;
    /// A fresh transmitter tree with an empty family; nothing is cached.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;
    /// Pool thread: builds a transmitter device over the dummy connector (its id is the
    /// transmitter's address in decimal) and initialises it.
    void CreateDevice(Connector::Ptr_t pConnector) override;

    bool SetRssiListReported(const QString &sDeviceId, bool bReported) override;

    /// True when a device with that id is in the map. Controller's thread.
    bool HasDevice(const QString &sDeviceId) const;

    /// The transmitter address whose device a relayed payload may create: the source address of a
    /// frame that parses, when it lies in 1..0xFEFF; 0 for anything else (garbage, group, broadcast
    /// or host sources). Any thread.
    static quint16 GetCreatableSourceAddress(const QByteArray &relayData);

private:
    /// The devices in the map by id, kept beside the base's map so that a relayed payload for a
    /// known transmitter costs one hash look-up and finds its device with it.
    QHash<QString, K7V::Device::Ptr_t> m_devices;
};
} // namespace K7V::Mivo
