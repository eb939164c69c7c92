/*
 * Drives an FTDI device, selected by its serial number, through the D2XX calls. Open obtains the
 * handle, applies the serial settings and ties the driver's receive event to a notifier, whose
 * Activated signal becomes IncomingData. The signal only says that bytes may be waiting; Read then
 * asks the driver how many there are and fetches them. Write and Read both go through IsConnected,
 * which queries the device itself. Close releases the handle first and the notifier after it.
 */
#include "UsbConnector.h"

#include "FtdiEvent.h"
#include "FtdiEventNotifier.h"
#include "Utils.h"

namespace
{
const QString s_sFailedAlreadyOpen = QStringLiteral("USB device is open already");
const QString s_sFailedToOpen = QStringLiteral("Failed to open USB connector");
const QString s_sFailedToSetNotification = QStringLiteral("Failed to set USB connector event notification");
const QString s_sFailedToClose = QStringLiteral("Failed to close USB device");
const QString s_sConnectorNotOpened = QStringLiteral("USB connector is not opened");
const QString s_sFailedToWrite = QStringLiteral("Failed to write to USB connector");
const QString s_sIncompleteWrite = QStringLiteral("Incomplete write to USB connector");
const QString s_sFailedToRead = QStringLiteral("Failed to read from USB connector");
const QString s_sIncompleteRead = QStringLiteral("Incomplete read from USB connector");
const QString s_sFailedToSetBaudRate = QStringLiteral("Failed to set USB connector's baud rate");
const QString s_sCopyWarning = QStringLiteral("Creating a Device with a Connector that is already in use");

// The serial set-up of every FTDI link.
constexpr std::uint32_t s_nTransferSize = 4096;
// Used for reads and writes alike, it bounds how long FT_Read and FT_Write can block the calling
// thread.
constexpr std::uint32_t s_nTimeoutMs = 25;
// The time the chip holds back a partly filled packet before sending it to the host, so short
// replies may arrive this much later.
constexpr std::uint8_t s_nLatencyMs = 16;
} // namespace

namespace K7V
{
const QString UsbConnector::Attributes::Item::sSerialNumber = QStringLiteral("serialNumber");
const QString UsbConnector::Attributes::Item::sDescription = QStringLiteral("description");
const QString UsbConnector::Attributes::Item::sBaudRate = QStringLiteral("baudRate");
const QString UsbConnector::Attributes::Item::sPort = QStringLiteral("port");
const QString UsbConnector::Attributes::Item::Protocol::sUsb = QStringLiteral("usb");

UsbConnector::UsbConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sUsb), sId)
{
    // Named with its class because a virtual call in a constructor does not reach a subclass's
    // override.
    UsbConnector::BuildDefaultAttributes();
}

UsbConnector::UsbConnector(const QSharedPointer<Connector> &pConnector)
    : Connector(pConnector ? pConnector->GetAttributes() : ConnectorAttributes::Ptr_t())
{
    if (pConnector && pConnector->IsConnected())
        Utils::LogWarning({s_sCopyWarning, pConnector->GetId()});
}

// The notifier goes with the connector (its child); the device itself is the owner's to close.
UsbConnector::~UsbConnector() = default;

bool UsbConnector::Init()
{
    // The protocol is checked only here; a direct call to Open goes without it.
    if (!CheckProtocol(Attributes::Item::Protocol::sUsb))
        return false;
    return Open();
}

bool UsbConnector::Open()
{
    // An open device counts as success, but none of the settings below are applied again, so a
    // baud rate changed in the tree has no effect through this path.
    if (IsConnected())
    {
        Utils::LogWarning({s_sFailedAlreadyOpen, GetId()});
        return true;
    }

    const unsigned int nBaudRate = GetValue(Attributes::Item::sBaudRate).toUInt();
    // Kept in a variable because constData() points into it and has to stay valid during
    // FT_OpenEx.
    const QByteArray serialNumber = GetValue(Attributes::Item::sSerialNumber).toString().toUtf8();

    FT_HANDLE handle = nullptr;
    FT_STATUS status = FT_OpenEx(serialNumber.constData(), FT_OPEN_BY_SERIAL_NUMBER, &handle);
    if (status != FT_OK)
    {
        Utils::LogWarning({s_sFailedToOpen, GetId(), QString::number(status)});
        return false;
    }
    m_handle = handle;

    // Every set-up call is made whatever the others returned; one warning carries them all.
    std::int32_t nPortNumber = 0;
    // The codes are combined with OR, so the logged number may belong to no single call: results 2
    // and 4 would appear as 6.
    status = FT_SetUSBParameters(m_handle, s_nTransferSize, s_nTransferSize);
    status |= FT_SetTimeouts(m_handle, s_nTimeoutMs, s_nTimeoutMs);
    status |= FT_SetLatencyTimer(m_handle, s_nLatencyMs);
    status |= FT_SetFlowControl(m_handle, FT_FLOW_NONE, 0, 0);
    status |= FT_SetBaudRate(m_handle, nBaudRate);
    status |= FT_SetDataCharacteristics(m_handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE);
    status |= FT_GetComPortNumber(m_handle, &nPortNumber);
    if (status != FT_OK)
    {
        Utils::LogWarning({s_sFailedToOpen, GetId(), QString::number(status)});
        return false;
    }

    // "port" is unsigned: a device without a COM port (every one on Linux) has port 0.
    const unsigned int nPort = nPortNumber > 0 ? unsigned(nPortNumber) : 0u;
    SetValues({AttributeItem::ItemView_t(Attributes::Item::sPort, nPort)});

    // Auto-reset and initially set, so IncomingData comes once as soon as the event loop runs.
    const FT_EVENT event = Ftdi::FtdiEvent::Create(false, true);
    // The driver sets the event whenever received characters arrive, which is what wakes the
    // notifier.
    status = FT_SetEventNotification(m_handle, FT_EVENT_RXCHAR, event);
    if (!event || status != FT_OK)
    {
        Utils::LogWarning({s_sFailedToSetNotification, GetId(), QString::number(status)});
        return false;
    }

    // A notifier can still exist when the device stopped answering and Open is called without a
    // Close in between. It watches the old event, so it is replaced; deleting a null pointer does
    // nothing.
    delete m_pNotifier;
    m_pNotifier = new Ftdi::FtdiEventNotifier(event, this);
    connect(m_pNotifier, &Ftdi::FtdiEventNotifier::Activated, this, &Connector::IncomingData);
    // Enabled after the connection is made, because the event starts out set and its first
    // activation would otherwise reach no one.
    m_pNotifier->SetEnabled(true);
    return true;
}

void UsbConnector::Close()
{
    if (m_handle)
    {
        // When the driver refuses to close, handle and notifier are both kept, so the connector
        // stays as it was and Close can be called again.
        const FT_STATUS status = FT_Close(m_handle);
        if (status != FT_OK)
        {
            Utils::LogWarning({s_sFailedToClose, GetId()});
            return;
        }
    }
    if (m_pNotifier)
    {
        // Disconnected before deletion, so nothing more is relayed as IncomingData while the
        // notifier goes away.
        m_pNotifier->disconnect();
        delete m_pNotifier;
        m_pNotifier = nullptr;
    }
    m_handle = nullptr;
}

bool UsbConnector::IsConnected() const
{
    if (!m_handle)
        return false;
    std::uint32_t nRxBytes = 0;
    std::uint32_t nTxBytes = 0;
    std::uint32_t nEventStatus = 0;
    // The counts are not used; the call serves to learn whether the device still answers. After
    // unplugging, the handle is still set but the status is no longer FT_OK, so the result turns
    // false without a Close.
    return FT_GetStatus(m_handle, &nRxBytes, &nTxBytes, &nEventStatus) == FT_OK;
}

bool UsbConnector::Write(const QByteArray &data) const
{
    if (!IsConnected())
    {
        Utils::LogWarning({s_sConnectorNotOpened, GetId()});
        return false;
    }

    std::uint32_t nWritten = 0;
    const FT_STATUS status = FT_Write(m_handle, data.constData(), std::uint32_t(data.size()), &nWritten);
    if (status != FT_OK)
    {
        Utils::LogWarning({s_sFailedToWrite, GetId()});
        return false;
    }
    // FT_Write can return FT_OK with fewer bytes when its timeout expires. If 60 of 100 bytes were
    // taken, the result is false, and a caller that repeats the whole array sends those 60 twice.
    if (qsizetype(nWritten) != data.size())
    {
        // What was not taken is not sent again.
        Utils::LogWarning({s_sIncompleteWrite, GetId()});
        return false;
    }
    return true;
}

bool UsbConnector::Read(QByteArray &data) const
{
    if (!IsConnected())
    {
        Utils::LogWarning({s_sConnectorNotOpened, GetId()});
        return false;
    }

    // Only the bytes already waiting are requested, so FT_Read normally has no need to wait for
    // its timeout. Bytes that arrive during the loop are left for the next Read.
    std::uint32_t nWaiting = 0;
    if (FT_GetQueueStatus(m_handle, &nWaiting) != FT_OK)
    {
        Utils::LogWarning({s_sFailedToRead, GetId()});
        return false;
    }

    data = QByteArray(qsizetype(nWaiting), '\0');
    std::uint32_t nTotal = 0;
    // Asked at least once, also for nothing.
    do
    {
        const std::uint32_t nWanted = nWaiting - nTotal;
        std::uint32_t nRead = 0;
        // Each turn continues where the last one ended: with 10 waiting and 6 read, the next call
        // asks for 4 at offset 6.
        if (FT_Read(m_handle, data.data() + nTotal, nWanted, &nRead) != FT_OK)
        {
            // Bytes from earlier turns stay in `data` although the result is false.
            data.truncate(qsizetype(nTotal));
            Utils::LogWarning({s_sFailedToRead, GetId()});
            return false;
        }
        // A successful read of nothing means the timeout expired, and leaving here keeps the loop
        // from running on without progress.
        if (nRead == 0)
            break;
        // The cap keeps nTotal from passing nWaiting; the unsigned subtraction above would
        // otherwise wrap to a huge count.
        nTotal += std::min(nRead, nWanted);
    } while (nTotal < nWaiting);

    if (nTotal != nWaiting)
    {
        // Hand on only what was read: a zero tail would look like data to the parser.
        data.truncate(qsizetype(nTotal));
        Utils::LogWarning({s_sIncompleteRead, GetId()});
        return false;
    }
    return true;
}

void UsbConnector::BuildDefaultAttributes() const
{
    GetAttributes()->AddProperty(Attributes::Item::sSerialNumber, AttributeItem::String);
    GetAttributes()->AddProperty(Attributes::Item::sDescription, AttributeItem::String);
    GetAttributes()->AddProperty(Attributes::Item::sBaudRate, AttributeItem::UnsignedInteger);
    GetAttributes()->AddProperty(Attributes::Item::sPort, AttributeItem::UnsignedInteger);
}

void UsbConnector::SetBaudRate(unsigned int nBaudRate)
{
    if (GetValue(Attributes::Item::sBaudRate).toUInt() == nBaudRate)
        return;
    // The device comes first and the tree second, so a refused rate leaves the old value in the
    // tree.
    if (FT_SetBaudRate(m_handle, nBaudRate) != FT_OK)
    {
        Utils::LogWarning({s_sFailedToSetBaudRate, GetId()});
        return;
    }
    GetAttributes()->SetValue(Attributes::Item::sBaudRate, nBaudRate);
}
} // namespace K7V
