// Feeds relayed payloads into one Mivo transmitter device: raw relay bytes, and heartbeat frames
// around arbitrary heartbeat payloads (so the decoding and the attribute writes are reached), from
// a handful of gateways, with time moving on a manual clock. Checks the RSSI summary afterwards.
// The events each input posts are delivered before the next one, so the queued hop that passes the
// tree's attribute reports on to the device's listeners is fuzzed too: every report must come out
// once, in order, under the device's family and id.

#include "DevicePayload.h"
#include "DeviceAttributes.h"
#include "DummyConnector.h"
#include "FuzzSupport.h"
#include "MivoTransmitterDevice.h"
#include "TransmitterPacketBuilder.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;
using K7V::Mivo::TransmitterClock;
using K7V::Mivo::TransmitterDevice;
using K7V::Mivo::TransmitterPacketBuilder;
using CommandId_e = K7V::Mivo::TransmitterDevicePayload::CommandId_e;

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameReports(const QList<ItemViewList_t> &a, const QList<ItemViewList_t> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
    {
        if (a[i].size() != b[i].size())
            return false;
        for (qsizetype j = 0; j < a[i].size(); ++j)
            if (a[i][j].nestedItems != b[i][j].nestedItems || a[i][j].sItem != b[i][j].sItem ||
                a[i][j].value != b[i][j].value)
                return false;
    }
    return true;
}

struct Fixture_t
{
    Fixture_t()
    {
        // Reports from setting the device up are not part of any input.
        FuzzSupport::DeliverPostedEvents();
        // What the tree reports (at once) and what the device passes on after the queued hop.
        QObject::connect(pDevice->GetAttributes().data(), &K7V::Attributes::AttributesUpdated,
                         [this](const QString &sDeviceId, const ItemViewList_t &changes) {
                             Check(sDeviceId == pDevice->GetId());
                             fromTree.append(changes);
                         });
        QObject::connect(pDevice.data(), &K7V::Device::AttributesUpdated,
                         [this](const QString &sFamily, const QString &sDeviceId, const ItemViewList_t &changes) {
                             Check(sFamily == pDevice->GetFamily() && sDeviceId == pDevice->GetId());
                             // The device's own summary reports come straight from the input, not
                             // through the hop.
                             if (bDelivering)
                                 passedOn.append(changes);
                         });
    }

    TransmitterClock::Ptr_t pClock = TransmitterClock::CreateManual(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    QSharedPointer<TransmitterDevice> pDevice = QSharedPointer<TransmitterDevice>::create(
        QSharedPointer<K7V::DummyConnector>::create(QStringLiteral("258")), pClock);
    QList<ItemViewList_t> fromTree;
    QList<ItemViewList_t> passedOn;
    bool bDelivering = false;
};

// Delivers what the input posted and checks that the tree's reports came out of the hop unchanged.
void DeliverReports(Fixture_t &fixture)
{
    fixture.bDelivering = true;
    FuzzSupport::DeliverPostedEvents();
    fixture.bDelivering = false;
    Check(SameReports(fixture.fromTree, fixture.passedOn));
    fixture.fromTree.clear();
    fixture.passedOn.clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::EnsureApplication();
    static Fixture_t fixture;
    if (size < 3)
        return 0;
    // Wrapped without a copy, so a read past the input is caught by the address sanitizer.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const quint8 control = quint8(input.at(0));
    fixture.pClock->Advance(qint64(quint8(input.at(1))) * 100);

    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = (control & 0x80) ? (control & 0x07) : 1;
    pPayload->sSourceId = QString::number(control & 0x03);
    if (control & 0x04)
        pPayload->settings.insert(QStringLiteral("rfChannel"), int(quint8(input.at(2))));
    const QByteArray rest = input.mid(3);
    if (control & 0x40)
        pPayload->data = rest;
    else
        pPayload->data = QByteArray(1, '\x01') + input.at(2) +
                         TransmitterPacketBuilder::BuildFramePacket(CommandId_e::Heartbeat, rest, 258, 0, 1,
                                                                    quint16(control), (control & 0x20) != 0) +
                         QByteArray(2, '\0');
    fixture.pDevice->RequestSendDevicePayload(pPayload);
    DeliverReports(fixture);

    const auto pTree = fixture.pDevice->GetAttributes();
    const QStringList gatewayIds = pTree->GetIdsList(QStringLiteral("rssiList"));
    // At most one entry per gateway.
    if (gatewayIds.size() > 4)
        std::abort();
    const QVariant maxRssi = pTree->GetValue(QStringLiteral("maxRssi"));
    if (maxRssi.isNull())
    {
        // No relay has been read yet, so no gateway is listed either.
        if (!gatewayIds.isEmpty())
            std::abort();
        return 0;
    }
    // The summary names the strongest gateway in the list (-128 and no gateway when none is
    // heard above that).
    const auto entryValue = [&pTree](const QString &gatewayId, const char *key) {
        return pTree->GetValue({{QStringLiteral("rssiList"), gatewayId}}, QString::fromLatin1(key));
    };
    int strongest = -128;
    for (const QString &gatewayId : gatewayIds)
        strongest = qMax(strongest, entryValue(gatewayId, "rssi").toInt());
    if (maxRssi.toInt() != strongest)
        std::abort();
    const QString bestId = pTree->GetValue(QStringLiteral("maxRssiGatewayId")).toString();
    const uint bestChannel = pTree->GetValue(QStringLiteral("maxRssiGatewayRfChannel")).toUInt();
    if (strongest == -128 ? !bestId.isEmpty() || bestChannel != 0
                          : entryValue(bestId, "rssi").toInt() != strongest ||
                                entryValue(bestId, "rfChannel").toUInt() != bestChannel)
        std::abort();
    return 0;
}
