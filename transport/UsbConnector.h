#pragma once

#include "Connector.h"
#include "FtdiApi.h"

namespace K7V
{
namespace Ftdi
{
class FtdiEventNotifier;
}

/// USB serial transport over an FTDI converter: opens the device by its "serialNumber", sets the
/// line up (4096-byte transfers, 25 ms time-outs, 16 ms latency, no flow control, "baudRate",
/// 8N1), records the "port" and raises IncomingData whenever the driver reports received
/// characters, and once right after Open. Never raises Disconnected: a device that is gone shows
/// as IsConnected() false. Used from the thread it lives in; its receive notifier is its QObject
/// child and moves with it. The owner closes it before dropping it.
class UsbConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sSerialNumber;
            static const QString sDescription;
            static const QString sBaudRate;
            static const QString sPort;
            struct Protocol
            {
                static const QString sUsb;
            };
        };
    };

    /// A tree with "protocol" "usb", the given id and the four USB leaves without values.
    explicit UsbConnector(const QString &sId);
    /// A copy of the source's tree, never open; warns when the source is connected.
    explicit UsbConnector(const QSharedPointer<Connector> &pConnector);
    ~UsbConnector() override;

    /// The protocol check, then Open().
    bool Init() override;
    /// Opens the device by serial number and sets it up; true also when it was open already.
    /// After false the device may stay half open: Close() releases it.
    bool Open() override;
    /// Closes the device; when the driver refuses, the connector stays as it was.
    void Close() override;
    /// A device is held and the driver reports it alive.
    bool IsConnected() const override;
    bool Write(const QByteArray &data) const override;
    /// Replaces `data` with the bytes waiting in the driver. When fewer could be read, `data` holds
    /// just those and the result is false.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    /// Changes the rate of the open device and "baudRate"; nothing happens when the rate is the
    /// stored one. On a closed connector the driver refuses and "baudRate" stays.
    void SetBaudRate(unsigned int nBaudRate);

private:
    FT_HANDLE m_handle = nullptr;
    /// Child of the connector while open; null while closed.
    Ftdi::FtdiEventNotifier *m_pNotifier = nullptr;
};
} // namespace K7V
