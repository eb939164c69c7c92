#pragma once

#include "GatewayController.h"
#include "MivoTransmitterController.h"
#include "TransmitterClock.h"
#include "UsbScanner.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class ScriptedFtdiBackend;

namespace K7V::Mivo
{
class SimulatedTransmitterDevice;
} // namespace K7V::Mivo

namespace QmlTestSupport
{
/// The Mivo gateway family as the QML tests have it: gateways only behind the in-memory USB back
/// end, looked for only when a test attaches one. It runs no scanner, opens no socket and never
/// validates on its own, so a test that attaches nothing finds nothing. The gateway devices are the
/// family's own USB gateways. Lives on the GUI thread.
class UsbGatewayController : public K7V::GatewayController
{
    Q_OBJECT

public:
    UsbGatewayController();
    ~UsbGatewayController() override;

    /// "mivoGateway".
    QString GetFamily() const override;
    void SetScannerPeriod(unsigned int nPeriodMs) override;
    void StartScanner() override;
    void StopScanner() override;
    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override;
    /// The family's rule for a typed name (Mivo::GatewayDevice::GetTextRule).
    K7V::TextRule GetTextRule(const K7V::AttributeItem::NestedItems_t &nestedItems,
                              const QString &sItem) const override;
    /// On a pool thread: the family's USB gateway device over the connector.
    void CreateDevice(K7V::Connector::Ptr_t pConnector) override;

    /// One look at the attached converters; a new one becomes a gateway once it has answered.
    void Scan();

private:
    K7V::UsbScanner m_usbScanner;
};

/// The family's transmitter controller, whose devices go by the clock it holds when they are created
/// (the wall clock until SetClock). Lives on the GUI thread; CreateDevice runs on its pool.
class ClockedTransmitterController : public K7V::Mivo::TransmitterController
{
    Q_OBJECT

public:
    /// Any thread.
    void SetClock(K7V::Mivo::TransmitterClock::Ptr_t pClock);
    void CreateDevice(K7V::Connector::Ptr_t pConnector) override;

private:
    mutable QMutex m_clockMutex;
    K7V::Mivo::TransmitterClock::Ptr_t m_pClock;
};

/// Mivo gateways and transmitters for the QML tests, published to them as `TestDevices`. Gateways
/// sit behind the in-memory USB back end and answer the host as the hardware does; transmitters are
/// heard only through the heartbeats a test relays. Everything a test does here travels as real
/// frames through the gateway devices, the transmitter controller and the transmitter store, so the
/// store's rows, live objects and status attributes follow as they would with hardware, shortly
/// after each call (tests wait for them with tryCompare).
///
/// Install() replaces the two Mivo families of the controller factory before the stores exist, and
/// the two receiver families with controllers that find nothing, like the harness's own, but take
/// the receivers a test adds. Lives on the GUI thread.
class TestDevices : public QObject
{
    Q_OBJECT

public:
    TestDevices();
    ~TestDevices() override;

    /// Makes the in-memory USB back end the process's, and the controllers of this class the ones
    /// the transmitter and receiver stores get. Call once, before the stores are built. The transmitters go by a
    /// manual clock that stands at the time of the call: their in-range windows and readings never
    /// run out on their own, however slow the machine, and a test moves time with advanceClock().
    void Install();
    /// Drops the transmitters' heartbeat records; for the end of the run.
    void Release();

    /// Attaches a gateway with that id (its serial number, 1 to 65535, in decimal) and name.
    /// `stopSupported` chooses a firmware that can (1.10.4) or cannot (1.10.3) stop a broadcast.
    /// The converters are looked at again until the host has the gateway, as the product's scanner
    /// would, for up to a minute: a load that timed out on a slow machine is tried anew.
    /// False, with a warning, for an id that is not a serial number or is attached already.
    Q_INVOKABLE bool addGateway(const QString &id, const QString &name, bool stopSupported);
    /// Unplugs the gateway; the host notices at once and drops it. False for an unknown id.
    Q_INVOKABLE bool removeGateway(const QString &id);
    /// The transmitter `txId` (its address in decimal) sends a heartbeat that the gateway relays as
    /// heard at `rssi` dBm. A transmitter starts as a KV-MN30 that can be secured and is not linked;
    /// `fields` changes what this and later heartbeats report, by attribute key: "name",
    /// "groupMask", "frequency" (kHz, within "frequencyMin" and "frequencyMax", by default 470125
    /// and 607250), "linkId", "isSecured" (false: a transmitter that cannot be secured, whose frames
    /// carry no link id), "powerMode", "muteMode" and the other keys of the heartbeat record. The
    /// first heartbeat of a transmitter makes the host create it; it is sent again once the host
    /// knows the transmitter (waited for up to a minute), so that its values arrive. False, with a
    /// warning, for an id that is no transmitter address, a gateway the host does not have (yet) or
    /// a key no transmitter has.
    Q_INVOKABLE bool relayHeartbeat(const QString &txId, const QString &gatewayId, int rssi,
                                    const QVariantMap &fields = {});
    /// Sets attributes in the host's record of a transmitter it knows, as if the transmitter had
    /// reported them (for what no heartbeat says at once, such as "inMivoRange" false); keys a
    /// heartbeat carries are kept for its later heartbeats too. False for a transmitter the host
    /// does not know yet or a key it does not have.
    Q_INVOKABLE bool setTransmitterAttributes(const QString &txId, const QVariantMap &attributes);
    /// What the host gave the gateway to send on air, in order: for each transmitter frame
    /// {"kind": "frame", "expireTime", "command" ("IdentifyMe", "ConfigSet", "PowerModeSet",
    /// "MuteModeSet", "LinkIdSet"), "destination", "linkId", "secured", "payload" (list of bytes)},
    /// and for each order to drop the queued broadcasts {"kind": "stop", "destination"}.
    Q_INVOKABLE QVariantList sentFrames(const QString &gatewayId) const;
    /// The transmitters the host creates from now on go by a new manual clock that stands at `start`
    /// and moves only with advanceClock(), so that the times they stamp (an RSSI report's
    /// "timestamp") are known; transmitters created before keep the clock they had. Call it before
    /// the first relay of the transmitters it is for.
    Q_INVOKABLE void setManualClock(const QDateTime &start);
    /// Moves that clock on by `ms`, firing the transmitters' timers that fall due (their in-range
    /// window), and the views' clock with it. Call it while no transmitter is being created.
    Q_INVOKABLE void advanceClock(int ms);
    /// The manual clock the views judge the readings they show by (whether a meter is current); it
    /// moves only with advanceClock().
    K7V::Clock::Ptr_t GetViewClock() const;
    /// Enters a receiver of the family ("axientReceiver" or "em373xReceiver") as discovery would
    /// once it is initialised: the receiver store makes its rows and the channel store links the
    /// channels of its Device ID. It has `channels` channels ("1"…) and reports nothing by itself.
    /// False, with a warning, for another family or an id the family holds already.
    Q_INVOKABLE bool addReceiver(const QString &family, const QString &uuid, const QString &deviceId, int channels);
    /// The receiver reports channel `channel`'s leaves (the unit's where `channel` is empty) of
    /// `values` (by key: "active",
    /// "audioLevelRms", "squelchValue", …; "antennas/A/rssi" for a leaf of a nested map of the
    /// channel; "audioGain:valueMax" for a sub-item of a leaf, a limit the receiver gives as it
    /// loads, written before the values) as a meter report of the family would, through its
    /// controller to the receiver store. False, with a warning, for a receiver it does not hold or a
    /// key its channels do not have.
    Q_INVOKABLE bool reportReceiver(const QString &family, const QString &uuid, const QString &channel,
                                    const QVariantMap &values);
    /// Takes the receiver away as its controller does when it goes offline. False for one it does not hold.
    Q_INVOKABLE bool removeReceiver(const QString &family, const QString &uuid);

private:
    /// The transmitter's heartbeat record, made on first use.
    K7V::Mivo::SimulatedTransmitterDevice *Transmitter(const QString &txId);
    /// Builds the transmitter's next heartbeat and queues the gateway's relay of it.
    bool Relay(const QString &txId, const QString &gatewayId, int rssi);
    /// Relays again the heartbeats of transmitters that the host has created since.
    void RelayToNewTransmitters();
    /// Looks at the converters again while an attached gateway is not the host's yet.
    void ScanForPendingGateways();

    std::shared_ptr<ScriptedFtdiBackend> m_pUsb;
    QPointer<UsbGatewayController> m_pGateways;
    QPointer<ClockedTransmitterController> m_pTransmitters;
    /// The receiver families' controllers, which find nothing by themselves; each leaves the table
    /// when it is destroyed. (No weak pointer: the leak checker would report its block at exit.)
    QHash<QString, K7V::DeviceController *> m_receiverControllers;
    K7V::Mivo::TransmitterClock::Ptr_t m_pManualClock;
    K7V::Clock::Ptr_t m_pViewClock;
    /// USB serial number of each attached gateway's converter, by gateway id.
    QMap<QString, QByteArray> m_gatewayConverters;
    /// Attached gateways the host does not have yet, with the time they are looked for until.
    QHash<QString, QDeadlineTimer> m_pendingGateways;
    QTimer m_gatewayScanTimer;
    int m_nConverters = 0;
    unsigned short m_wRelayTransactionId = 0;
    QHash<QString, QSharedPointer<K7V::Mivo::SimulatedTransmitterDevice>> m_transmitters;
    /// Transmitters whose first heartbeat made the host create them: the gateway and RSSI to relay
    /// their next one with, once the host has them.
    struct FirstRelay_t
    {
        QString sGatewayId;
        int nRssi = 0;
        QDeadlineTimer deadline;
    };
    QHash<QString, FirstRelay_t> m_firstRelays;
    QTimer m_firstRelayTimer;
};
} // namespace QmlTestSupport
