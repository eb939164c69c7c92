#include "UsbScanner.h"

#include "FtdiApi.h"
#include "UsbConnector.h"
#include "Utils.h"

#include <vector>

namespace
{
const QString s_sFailedToListDevices = QStringLiteral("Failed to list USB devices");
const QString s_sFailedToGetInfo = QStringLiteral("Failed to get information from the connected devices");

// Every converter is tried at the gateways' application-mode rate.
constexpr unsigned int s_nDefaultBaudRate = 115200;
} // namespace

namespace K7V
{
UsbScanner::UsbScanner(QObject *pParent) : Scanner(pParent) {}

UsbScanner::~UsbScanner() = default;

void UsbScanner::Scan()
{
    std::uint32_t nDevices = 0;
    if (FT_CreateDeviceInfoList(&nDevices) != FT_OK)
    {
        Utils::LogWarning({s_sFailedToListDevices});
        return;
    }

    std::vector<FT_DEVICE_LIST_INFO_NODE> nodes(nDevices);
    std::uint32_t nListed = nDevices;
    if (FT_GetDeviceInfoList(nodes.data(), &nListed) != FT_OK)
    {
        Utils::LogWarning({s_sFailedToGetInfo});
        return;
    }
    nodes.resize(std::min(nListed, nDevices));

    for (const FT_DEVICE_LIST_INFO_NODE &node : nodes)
    {
        // Open, but not through a handle of ours: another program holds it.
        if ((node.Flags & FT_FLAGS_OPENED) && !node.ftHandle)
            continue;

        // Each text ends at its first zero byte and never runs past its field.
        const QString sDescription = Utils::QConcat(node.Description);
        const QString sSerialNumber = Utils::QConcat(node.SerialNumber);
        const QByteArray nodeBytes(reinterpret_cast<const char *>(&node), qsizetype(sizeof node));

        const Connector::Ptr_t pConnector(new UsbConnector(Utils::QConcat(sDescription, "::", sSerialNumber)));
        // No COM port is known before the device is opened; "port" is unsigned, so 0.
        pConnector->SetValues({
            AttributeItem::ItemView_t(UsbConnector::Attributes::Item::sDescription, sDescription),
            AttributeItem::ItemView_t(UsbConnector::Attributes::Item::sSerialNumber, sSerialNumber),
            AttributeItem::ItemView_t(UsbConnector::Attributes::Item::sBaudRate, s_nDefaultBaudRate),
            AttributeItem::ItemView_t(UsbConnector::Attributes::Item::sPort, 0u),
        });
        const ExternalDevicePayload::Ptr_t pPayload(new ExternalDevicePayload(nodeBytes));
        Q_EMIT ConnectorFound(pConnector, pPayload);
    }
}
} // namespace K7V
