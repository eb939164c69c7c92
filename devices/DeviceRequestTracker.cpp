#include "DeviceRequestTracker.h"

#include "DeviceController.h"
#include "MapAttributeItem.h"
#include "Utils.h"

namespace K7V
{
namespace
{
using SubItem = MapAttributeItem::Item::SubItem;

const QString s_sLeafKeySeparator = QStringLiteral("\x1f");
const QString s_sRequestNotConfirmed = QStringLiteral("Device request not confirmed in time");
const QString s_sRequestAppliedLate = QStringLiteral("Device request confirmed late");
const QString s_sRequestNotSent = QStringLiteral("Device request not sent");
const QString s_sRequestEnded = QStringLiteral("Device request ended");

bool IsEmptyText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}
} // namespace

const QString DeviceRequestTracker::s_sNoticeNotConnected =
    QStringLiteral("The change was not sent: the device is not connected.");
const QString DeviceRequestTracker::s_sNoticeValueNotTaken =
    QStringLiteral("The change was not sent: the device does not take this value.");
const QString DeviceRequestTracker::s_sNoticeRefused =
    QStringLiteral("The change was not applied: the device refused it.");
const QString DeviceRequestTracker::s_sNoticeNoAnswer =
    QStringLiteral("The change is not confirmed: the device has not answered yet.");
const QString DeviceRequestTracker::s_sNoticeWentOffline =
    QStringLiteral("The change is not confirmed: the device is no longer connected.");
const QString DeviceRequestTracker::s_sNoticeAppliedLate =
    QStringLiteral("The change was applied: the device has confirmed it.");

DeviceRequestTracker::DeviceRequestTracker(Clock::Ptr_t pClock, QObject *parent)
    : QObject(parent), m_pClock(pClock ? pClock : Clock::System())
{
    qRegisterMetaType<K7V::DeviceRequestTracker::Request_t>();
}

DeviceRequestTracker::~DeviceRequestTracker() = default;

void DeviceRequestTracker::SetClock(Clock::Ptr_t pClock)
{
    m_pClock = pClock ? pClock : Clock::System();
}

void DeviceRequestTracker::AddController(DeviceController *pController)
{
    if (!pController)
        return;
    connect(pController, &DeviceController::AttributesUpdated, this, &DeviceRequestTracker::OnAttributesUpdated);
    connect(pController, &DeviceController::DeviceAdded, this, &DeviceRequestTracker::OnDeviceAdded);
    connect(pController, &DeviceController::DeviceRemoved, this, &DeviceRequestTracker::OnDeviceRemoved);
}

QString DeviceRequestTracker::LeafKey(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                      const QString &sItem)
{
    QString sKey = sDeviceId;
    for (const auto &[sList, sId] : nestedItems)
        sKey += s_sLeafKeySeparator + sList + s_sLeafKeySeparator + sId;
    return sKey + s_sLeafKeySeparator + s_sLeafKeySeparator + sItem;
}

AttributeItem::NestedItems_t DeviceRequestTracker::NestedItemsFromMap(const QVariantMap &map)
{
    AttributeItem::NestedItems_t nestedItems;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        nestedItems.append({it.key(), it.value().toString()});
    return nestedItems;
}

QVariant DeviceRequestTracker::FormByLeaf(const QString &sItem, const QVariantMap &leaf, const QVariant &value)
{
    if (leaf.isEmpty() || value.isNull())
        return value;
    // A leaf of the same sub-items converts and limits the value as the device's own leaf does.
    const MapAttributeItem model(sItem, leaf);
    return model.Validate(SubItem::sValue, model.ConvertToValueType(model.GetValueType(), value));
}

DeviceRequestTracker::Request_t DeviceRequestTracker::HandOver(DeviceController &controller, const QString &sDeviceId,
                                                               const AttributeItem::NestedItems_t &nestedItems,
                                                               const QString &sItem, const QVariant &value,
                                                               const QVariantMap &leaf,
                                                               const std::function<void()> &handOver)
{
    Request_t request;
    request.nId = ++m_nLastId;
    request.sFamily = controller.GetFamily();
    request.sDeviceId = sDeviceId;
    request.nestedItems = nestedItems;
    request.sItem = sItem;
    request.requested = value;
    const QString sLeafKey = LeafKey(sDeviceId, nestedItems, sItem);

    // A newer request of the leaf takes the place of an earlier one, without a word of it: one left
    // unconfirmed waits no longer, and views hold a new value back while one is pending.
    Close(sLeafKey);

    const bool bThere = controller.HasDevice(sDeviceId);
    const QVariant familyForm = value.isNull() ? value : controller.RequestedForm(nestedItems, sItem, value);
    const bool bTaken = value.isNull() || !familyForm.isNull();
    const QVariant form = bTaken ? FormByLeaf(sItem, leaf, familyForm) : QVariant();
    // A text the product takes none of (its leaf's longest text is none) is not offered at all.
    const bool bTakesNoText =
        !leaf.isEmpty() && bTaken && IsEmptyText(form) && !IsEmptyText(value) && value.typeId() == QMetaType::QString;
    if (!bThere || !bTaken || bTakesNoText)
    {
        request.eOutcome = Outcome_e::NotSendable;
        request.sNotice = !bThere ? s_sNoticeNotConnected : !bTaken ? s_sNoticeValueNotTaken : QString();
        request.bFinal = true;
        Utils::LogInfo({s_sRequestNotSent, sDeviceId, sItem, value.toString()});
        Record(request);
        EmitStartedAndEnded(request);
        return request;
    }
    request.expected = leaf.isEmpty() ? QVariant() : form;

    Open_t &open = m_open[sLeafKey];
    open.request = request;
    open.pController = &controller;
    open.nHandedOverMs = m_pClock->MonotonicMs();
    open.pTimer = m_pClock->CreateTimer(MapAttributeItem::RequestTimeoutMs(), this);
    const quint64 nId = request.nId;
    connect(open.pTimer, &ClockTimer::Timeout, this, [this, nId] { OnTimeout(nId); });
    open.pTimer->Start();
    m_openByDevice.insert(sDeviceId, sLeafKey);
    Record(request);
    emit RequestStarted(request);
    emit requestStarted(ToMap(request));

    if (handOver)
        handOver();
    // The device holds the value already: its tree clears the request at once and sends nothing.
    if (m_open.contains(sLeafKey) && m_open.value(sLeafKey).request.nId == nId && !request.expected.isNull() &&
        leaf.value(SubItem::sRequestedValue).isNull() && leaf.value(SubItem::sValue) == request.expected)
        End(sLeafKey, Outcome_e::Confirmed, QString(), true);
    return m_last.value(sLeafKey);
}

void DeviceRequestTracker::HandOver(DeviceRequestTracker *pTracker, DeviceController &controller,
                                    const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem, const QVariant &value, const QVariantMap &leaf,
                                    const std::function<void()> &handOver)
{
    if (pTracker)
        pTracker->HandOver(controller, sDeviceId, nestedItems, sItem, value, leaf, handOver);
    else if (handOver)
        handOver();
}

void DeviceRequestTracker::EmitStartedAndEnded(const Request_t &request)
{
    LogEnded(request);
    emit RequestStarted(request);
    emit requestStarted(ToMap(request));
    emit RequestEnded(request);
    emit requestEnded(ToMap(request));
}

void DeviceRequestTracker::LogEnded(const Request_t &request)
{
    Utils::LogInfo({s_sRequestEnded, request.sDeviceId, request.sItem, request.requested.toString(),
                    OutcomeName(request.eOutcome)});
}

void DeviceRequestTracker::Record(const Request_t &request)
{
    m_last.insert(LeafKey(request.sDeviceId, request.nestedItems, request.sItem), request);
}

DeviceRequestTracker::Request_t DeviceRequestTracker::LastRequest(const QString &sDeviceId,
                                                                  const AttributeItem::NestedItems_t &nestedItems,
                                                                  const QString &sItem) const
{
    return m_last.value(LeafKey(sDeviceId, nestedItems, sItem));
}

bool DeviceRequestTracker::IsPending(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                     const QString &sItem) const
{
    const auto it = m_open.constFind(LeafKey(sDeviceId, nestedItems, sItem));
    return it != m_open.cend() && it->request.eOutcome == Outcome_e::Pending;
}

QVariantMap DeviceRequestTracker::lastRequest(const QString &family, const QString &deviceId,
                                              const QVariantMap &nestedItems, const QString &key) const
{
    const Request_t request = LastRequest(deviceId, NestedItemsFromMap(nestedItems), key);
    if (request.nId == 0 || request.sFamily != family)
        return {};
    return ToMap(request);
}

bool DeviceRequestTracker::isPending(const QString &family, const QString &deviceId, const QVariantMap &nestedItems,
                                     const QString &key) const
{
    const auto nestedList = NestedItemsFromMap(nestedItems);
    return IsPending(deviceId, nestedList, key) && LastRequest(deviceId, nestedList, key).sFamily == family;
}

QString DeviceRequestTracker::OutcomeName(Outcome_e eOutcome)
{
    switch (eOutcome)
    {
    case Outcome_e::Pending:
        return QStringLiteral("pending");
    case Outcome_e::Confirmed:
        return QStringLiteral("confirmed");
    case Outcome_e::Refused:
        return QStringLiteral("refused");
    case Outcome_e::NotSendable:
        return QStringLiteral("notSendable");
    case Outcome_e::Unconfirmed:
        return QStringLiteral("unconfirmed");
    case Outcome_e::AppliedLate:
        return QStringLiteral("applied");
    }
    return {};
}

QVariantMap DeviceRequestTracker::ToMap(const Request_t &request)
{
    QVariantMap nestedItems;
    for (const auto &[sList, sId] : request.nestedItems)
        nestedItems.insert(sList, sId);
    return {
        {QStringLiteral("id"), request.nId},
        {QStringLiteral("family"), request.sFamily},
        {QStringLiteral("deviceId"), request.sDeviceId},
        {QStringLiteral("nestedItems"), nestedItems},
        {QStringLiteral("key"), request.sItem},
        {QStringLiteral("requested"), request.requested},
        {QStringLiteral("expected"), request.expected},
        {QStringLiteral("outcome"), OutcomeName(request.eOutcome)},
        {QStringLiteral("notice"), request.sNotice},
        {QStringLiteral("final"), request.bFinal},
    };
}

void DeviceRequestTracker::OnAttributesUpdated(const QString &, const QString &sDeviceId,
                                               const AttributeItem::ItemViewList_t &views)
{
    if (!m_openByDevice.contains(sDeviceId))
        return;
    const QStringList leafKeys = m_openByDevice.values(sDeviceId);
    for (const auto &view : views)
    {
        const QString sLeafKey = LeafKey(sDeviceId, view.nestedItems, view.sItem);
        if (leafKeys.contains(sLeafKey))
            Judge(sLeafKey, view.value.toMap());
    }
}

void DeviceRequestTracker::Judge(const QString &sLeafKey, const QVariantMap &leaf)
{
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    Request_t &request = it->request;
    const QVariant pending = leaf.value(SubItem::sRequestedValue);
    if (!pending.isNull())
    {
        // The device records the request in its own form: that is what its report will hold.
        if (request.eOutcome == Outcome_e::Pending && !it->bPendingSeen)
        {
            request.expected = pending;
            it->bPendingSeen = true;
        }
        return;
    }
    if (request.expected.isNull())
    {
        const QVariant familyForm =
            it->pController ? it->pController->RequestedForm(request.nestedItems, request.sItem, request.requested)
                            : request.requested;
        request.expected = FormByLeaf(request.sItem, leaf, familyForm);
    }
    if (leaf.value(SubItem::sValue) == request.expected)
    {
        if (request.eOutcome == Outcome_e::Pending)
        {
            End(sLeafKey, Outcome_e::Confirmed, QString(), true);
        }
        else
        {
            Utils::LogInfo({s_sRequestAppliedLate, request.sDeviceId, request.sItem, request.expected.toString()});
            End(sLeafKey, Outcome_e::AppliedLate, s_sNoticeAppliedLate, true);
        }
        return;
    }
    // The leaf's own time-out ran out before ours.
    if (request.eOutcome == Outcome_e::Pending && it->bPendingSeen &&
        leaf.value(SubItem::sFailedRequestValue) == request.expected)
        End(sLeafKey, Outcome_e::Unconfirmed, s_sNoticeNoAnswer, false);
}

void DeviceRequestTracker::OnTimeout(quint64 nId)
{
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
    {
        if (it->request.nId != nId)
            continue;
        if (it->request.eOutcome == Outcome_e::Pending)
            End(it.key(), Outcome_e::Unconfirmed, s_sNoticeNoAnswer, false);
        else
            Close(it.key());
        return;
    }
}

void DeviceRequestTracker::OnDeviceAdded(const QString &, const QString &sDeviceId)
{
    // A device that comes back may hold what was asked of it before it went.
    const QStringList leafKeys = m_openByDevice.values(sDeviceId);
    for (const QString &sLeafKey : leafKeys)
    {
        const auto it = m_open.constFind(sLeafKey);
        if (it == m_open.cend() || !it->pController)
            continue;
        const auto pTree = it->pController->GetAttributes(sDeviceId);
        if (pTree)
            Judge(sLeafKey, pTree->GetSubItemMap(it->request.nestedItems, it->request.sItem));
    }
}

void DeviceRequestTracker::OnDeviceRemoved(const QString &, const QString &sDeviceId)
{
    const QStringList leafKeys = m_openByDevice.values(sDeviceId);
    for (const QString &sLeafKey : leafKeys)
    {
        const auto it = m_open.constFind(sLeafKey);
        if (it != m_open.cend() && it->request.eOutcome == Outcome_e::Pending)
            End(sLeafKey, Outcome_e::Unconfirmed, s_sNoticeWentOffline, false);
    }
}

void DeviceRequestTracker::End(const QString &sLeafKey, Outcome_e eOutcome, const QString &sNotice, bool bFinal)
{
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    Request_t &request = it->request;
    request.eOutcome = eOutcome;
    request.sNotice = sNotice;
    request.bFinal = bFinal;
    if (eOutcome == Outcome_e::Unconfirmed)
    {
        Utils::LogInfo({s_sRequestNotConfirmed, request.sDeviceId, request.sItem, request.requested.toString()});
        // A confirmation may still come within the late window, counted from the hand-over.
        const qint64 nLeftMs = std::max<qint64>(1, s_nLateWindowMs - (m_pClock->MonotonicMs() - it->nHandedOverMs));
        it->pTimer->SetInterval(int(nLeftMs));
        it->pTimer->Start();
    }
    const Request_t ended = request;
    LogEnded(ended);
    Record(ended);
    if (bFinal)
        Close(sLeafKey);
    emit RequestEnded(ended);
    emit requestEnded(ToMap(ended));
}

void DeviceRequestTracker::Close(const QString &sLeafKey)
{
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    if (it->pTimer)
    {
        it->pTimer->Stop();
        it->pTimer->deleteLater();
    }
    m_openByDevice.remove(it->request.sDeviceId, sLeafKey);
    m_open.erase(it);
}
} // namespace K7V
