#pragma once

#include "Clock.h"
#include "GatewayDevice.h"
#include "GatewayDevicePayload.h"
#include "GatewayPacketStream.h"
#include "TextRule.h"

#include <QByteArray>
#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <atomic>

namespace K7V::Mivo
{
/// One Mivo gateway, whatever its link. The gateway runs in application, terminal or bootloader
/// mode and speaks a different language in each, so the device keeps track of the mode it believes
/// the gateway is in, probes and switches it, confirms a new gateway at start-up, turns received
/// packets into attribute values, sends configuration, and relays transmitter frames both ways.
/// The link subclasses open, check and close the link, write packets and feed received bytes to
/// the incoming buffer.
///
/// Init and everything it calls block the calling thread (a worker of the controller's pool) and
/// wait in nested event loops of that thread, which is how replies are read meanwhile. After Init
/// the device lives on the controller's thread; one thread at a time uses it.
class GatewayDevice : public K7V::GatewayDevice
{
    Q_OBJECT

public:
    struct Attributes : K7V::GatewayDevice::Attributes
    {
        struct Item : K7V::GatewayDevice::Attributes::Item
        {
            struct Family
            {
                static const QString sMivoGateway;
            };
        };
    };

    /// Holds the incoming-buffer mutex until the last copy is released, on the thread that took it.
    using IncomingBufferLock_t = QSharedPointer<QMutexLocker<QRecursiveMutex>>;

    /// Process-wide transaction counter of every gateway packet and broadcast datagram: each user
    /// takes the next value (the first of a run is 1; 65535 wraps to 0). Gateways start up on
    /// several pool threads at once, hence atomic. Replies are never matched by it.
    static std::atomic<unsigned short> s_wTransactionId;
    /// Advances the counter and returns the new value. Callable from any thread.
    static unsigned short NextTransactionId();

    /// How long a start waits for each answer of the gateway (mode and attributes), in
    /// milliseconds, unless SetAnswerTimeoutMs sets another time.
    static constexpr unsigned int s_nAnswerTimeoutMs = 500;
    /// How long a start waits for each answer of the gateway: s_nAnswerTimeoutMs unless set. Tests that start many
    /// gateways on a busy machine give them longer. Callable from any thread; starts that have begun keep the time they
    /// read.
    static void SetAnswerTimeoutMs(unsigned int nTimeoutMs);
    /// A later try waits up to this many times as long for each answer as a first one.
    static constexpr unsigned int s_nMaxAnswerTimeoutFactor = 16;
    /// Which try to start this gateway (its link) this is, 1 for the first: each later try waits
    /// twice as long for every answer as the one before, up to s_nMaxAnswerTimeoutFactor times the
    /// answer timeout, so that a gateway whose answers come late (a busy machine, a slow network)
    /// is found on a later try. Set before Init.
    void SetTry(int nTry);
    /// What each answer wait of this device's start takes at most, in milliseconds (read when Init
    /// begins).
    unsigned int AnswerWaitMs() const;

    /// What a gateway's name carries (the family's rule, TextRule): up to 32 printable Latin-1
    /// characters, one byte each, read back up to the first zero byte; any other leaf has no text
    /// rule. SetConfig records and sends no name the rule refuses. Any thread.
    static TextRule GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey);

    /// "Gateway": the USB description a Mivo gateway's converter carries.
    static QString GetExpectedUsbDescription();

    /// The bootloader version of gateways that cannot be updated.
    static const QString s_sNotUpdateableBootloaderVersion;

    explicit GatewayDevice(const QString &sId);
    ~GatewayDevice() override;

    /// The clock the answer waits of a start go by: the system clock unless set. On a manual clock
    /// a wait ends when the answer arrives or when the clock is advanced past its timeout, however
    /// long that takes in real time. Set before Init.
    void SetClock(Clock::Ptr_t pClock);

    /// Confirms that a Mivo gateway answers (switching it back from terminal mode when needed) and
    /// loads its attributes. The subclasses open the link first.
    bool Init() override;
    bool IsUpdateable() override;
    /// No firmware format is defined: always false.
    bool UpdateFirmware(FirmwareFiles_t files) override;

    /// Loads the attributes of a confirmed gateway; afterwards the device id is its serial number.
    bool LoadAttributes();

    /// Probes: up to three attempts; true when the gateway answered in that mode, otherwise the mode
    /// field is back where it was.
    bool IsApplicationMode();
    bool IsTerminalMode();
    bool IsBootloaderMode();

    /// Switches: up to three attempts; a failure leaves the mode field Unknown.
    bool SetApplicationMode();
    bool SetTerminalMode();
    bool SetBootloaderMode();

    /// Wait until the mode field holds the confirmed mode (500 ms at most).
    bool WaitForApplicationMode();
    bool WaitForTerminalMode();
    bool WaitForBootloaderMode();

    /// The first steps of Init without loading.
    bool IsGatewayDevice();

    /// Rebuild the version text "major.minor[.revision]" from the leaf's sub-items.
    void UpdateFirmwareVersionAttribute();
    void UpdateBootloaderVersionAttribute();

    GatewayDevicePayload::OperationMode_e GetOperationMode() const { return m_eOperationMode; }
    GatewayDevicePayload::BootloaderMode::AckCode_e GetAckCode() const { return m_eAckCode; }

    // Receiving: a subclass's data handler takes the lock, appends what it read and parses while
    // still holding it.
    IncomingBufferLock_t IncomingBufferLock();
    /// Parses the buffer with the parser of the current mode; in mode Unknown nothing is parsed.
    void ParseIncomingData();
    void ParseApplicationModePackets();
    void ParseTerminalModePackets();
    void ParseBootloaderModePackets();
    /// The bytes held for the next parse (a copy, taken under the lock).
    QByteArray GetIncomingBuffer();

    void ParseApplicationModePayload(const GatewayDevicePayload::ApplicationMode::CommandId_e &command,
                                     unsigned short transactionId, const QByteArray &payload);
    void ParseTerminalModePayload(const GatewayDevicePayload::TerminalMode::CommandId_e &command, unsigned short reg,
                                  const QByteArray &value);
    void ParseBootloaderModePayload(const GatewayDevicePayload::BootloaderMode::CommandId_e &command,
                                    const GatewayDevicePayload::BootloaderMode::AckCode_e &ackCode);
    void ParseConfigReplyPayload(const QByteArray &payload);
    void ParseRegisterReplyPayload(unsigned short reg, const QByteArray &value);

    /// Records one configuration request and, for a gateway configuration key, sends all nine
    /// settings (pending requests included) in one ConfigSet. Nothing is sent when the tree refuses.
    void SetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey, const QVariant &value);

    /// Relays a TransmitterReplyMessage payload to the transmitter side as a type-1 payload.
    void SendToTransmitter(const QByteArray &relay);
    /// Makes the gateway drop every queued broadcast (a message kill for all transmitters).
    void StopCurrentBroadcast();

protected Q_SLOTS:
    /// One ConfigSet per item, in list order.
    void SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList) override;
    /// Frames from the transmitter side; acted on only in application mode.
    void ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload) override;

protected:
    virtual void ParseMetricsReplyPayload(const QByteArray &payload);
    /// Writes one complete packet over the link; a failure is logged by the subclass.
    virtual void WritePacket(const QByteArray &packet) = 0;
    /// Fills what can be known while the gateway runs its bootloader.
    virtual void LoadBootloaderModeAttributes() = 0;
    /// Fills what the link's connector already knows of the gateway.
    virtual void LoadAttributesFromConnector() = 0;

    /// Appends received bytes to the incoming buffer and parses them, under the buffer lock.
    void AppendIncomingData(const QByteArray &bytes);

    // The link plumbing of the link subclasses, each over the connector it holds (its own copy).
    /// Makes the device the connector's QObject parent, so that the connector moves threads with it
    /// (the subclass's shared pointer still owns it), and routes the connector's received data and
    /// disconnection to this device. Called by the subclass's constructor.
    void AttachConnector(Connector &connector);
    /// Undoes AttachConnector; called by the subclass's destructor before it lets the connector go.
    void DetachConnector(Connector &connector);
    /// Opens the link, then runs this class's Init; a link that does not open is closed again.
    bool InitOverConnector(Connector &connector);
    /// Cuts every connection of the connector's signals, then closes the link.
    static void CloseConnector(Connector &connector);
    /// Writes one packet; `sFailure` is logged with the device id when the connector refuses it.
    void WriteToConnector(const Connector &connector, const QByteArray &packet, const QString &sFailure);
    /// Reads what the connector has received into the incoming buffer and parses it, all under the
    /// buffer lock; `sFailure` is logged with the device id when the read fails. Returns the number
    /// of bytes taken (0 after a failed read).
    qsizetype ReadFromConnector(const Connector &connector, const QString &sFailure);

    GatewayDevicePayload::OperationMode_e m_eOperationMode = GatewayDevicePayload::Unknown;
    GatewayDevicePayload::BootloaderMode::AckCode_e m_eAckCode =
        static_cast<GatewayDevicePayload::BootloaderMode::AckCode_e>('X');
    /// True for links on which the gateway offers terminal mode (USB), set by the subclass.
    bool m_bTerminalModeLink = false;
    /// Bounded: bytes that no parser takes cannot pile up without limit.
    GatewayPacketStream m_incomingBuffer;
    QRecursiveMutex m_incomingBufferMutex;
    /// The settings every relay of a transmitter carries, shared by them (under the buffer lock).
    QVariantMap m_relaySettings;
    /// The tree's "rfChannel" leaf, found at the first relay (the tree keeps its leaves), and each
    /// transmitter address as a relay's target list (its text alone), made once: a relay neither
    /// searches the tree by name nor formats a number (under the buffer lock).
    QSharedPointer<MapAttributeItem> m_pRfChannelLeaf;
    QHash<quint16, QStringList> m_addressTexts;

private:
    /// Waits for an answer of the gateway: `condition` every `nPeriodMs` until it holds or the
    /// answer timeout of this device's clock has passed.
    bool WaitForAnswer(unsigned int nPeriodMs, const std::function<bool()> &condition) const;

    using WaitFunction_t = bool (GatewayDevice::*)();
    bool Probe(GatewayDevicePayload::OperationMode_e eProbingMode, const std::function<QByteArray()> &buildProbe,
               WaitFunction_t wait);
    bool Switch(GatewayDevicePayload::OperationMode_e eTarget, GatewayDevicePayload::OperationMode_e eCommandingMode,
                const std::function<QByteArray()> &buildCommand, unsigned int nPauseMs,
                GatewayDevicePayload::OperationMode_e eProbingMode, const std::function<QByteArray()> &buildProbe,
                WaitFunction_t wait, const QString &sFailure);
    bool WaitForMode(GatewayDevicePayload::OperationMode_e eTarget, unsigned int nPeriodMs);
    void UpdateVersionAttribute(const QString &sKey);

    Clock::Ptr_t m_pClock = Clock::System();
    /// The factor of this try (SetTry) and the answer wait Init took from it (0 before Init).
    unsigned int m_nAnswerTimeoutFactor = 1;
    unsigned int m_nAnswerWaitMs = 0;
};
} // namespace K7V::Mivo
