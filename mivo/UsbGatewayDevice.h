#pragma once

#include "MivoGatewayDevice.h"
#include "MivoUsbConnector.h"

#include <QSharedPointer>

namespace K7V::Mivo
{
/// A Mivo gateway attached by USB through an FTDI serial converter. Carries the same packets as
/// the network gateway over the serial link; the link's baud rate follows the gateway's operating
/// mode (115200 in application and terminal mode, 38400 in bootloader mode) and is applied again
/// before every write and every read. A USB gateway offers terminal mode (firmware newer than 1.9),
/// accepts no device commands and gets no keep-alive: its link check only asks the driver.
///
/// Constructed and initialised on a pool worker, then moved with its connector (a QObject child)
/// to the controller's thread, where every later call arrives.
class UsbGatewayDevice : public GatewayDevice
{
    Q_OBJECT

public:
    /// Takes its own copy of the connector (the given one is not used further).
    explicit UsbGatewayDevice(QSharedPointer<UsbConnector> pConnector);
    ~UsbGatewayDevice() override;

    /// Opens the serial link, then confirms the gateway and loads its attributes.
    bool Init() override;
    /// Cuts the connector's signals and closes the link.
    void Close() override;
    /// The link state as the driver reports it; nothing is written.
    bool IsConnected() override;
    Connector::Ptr_t GetConnector() const override;

    /// Applies the baud rate of the current operating mode; warns when the mode has none.
    void SetOperationModeBaudRate();

protected Q_SLOTS:
    void OnIncomingData() override;
    /// A USB gateway takes no commands: one debug line, nothing sent.
    void SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList) override;

protected:
    void WritePacket(const QByteArray &packet) override;
    void LoadBootloaderModeAttributes() override;
    void LoadAttributesFromConnector() override;

private:
    QSharedPointer<UsbConnector> m_pConnector;
};
} // namespace K7V::Mivo
