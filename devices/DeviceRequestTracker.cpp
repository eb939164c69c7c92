/*
 * Keeps one open entry for each device leaf that was asked to change, and moves it to a final
 * outcome as events arrive. HandOver checks that the value can be sent unaltered, opens the entry,
 * starts its timer and runs the caller's callback. OnRequestAnswered notes what the device's leaf
 * recorded, and Judge compares later reports with it. Time-outs and removals also lead into End,
 * which sets the outcome, closes a final entry and emits requestEnded. m_open and m_openByDevice
 * describe the same requests and have to change together. Claims wait beside them, with timers of
 * their own, until HandOver takes them.
 */
#include "DeviceRequestTracker.h"

#include "DeviceController.h"
#include "MapAttributeItem.h"
#include "Utils.h"

namespace K7V
{
namespace
{
using SubItem = MapAttributeItem::Item::SubItem;

// A control character, so that the parts of a leaf key stay apart as long as no id, list name or
// item name contains it.
const QString s_sLeafKeySeparator = QStringLiteral("\x1f");
// These texts go to the log only; the words for the person are the s_sNotice constants below.
const QString s_sRequestNotConfirmed = QStringLiteral("Device request not confirmed in time");
const QString s_sRequestOtherValue = QStringLiteral("Device request not confirmed: the device reports another value");
const QString s_sRequestAppliedLate = QStringLiteral("Device request confirmed late");
const QString s_sRequestNotSent = QStringLiteral("Device request not sent");
const QString s_sRequestRefusedPending =
    QStringLiteral("Device request not taken: the device awaits an earlier request of the item");
const QString s_sRequestRefusedValue =
    QStringLiteral("Device request not taken: the device has no such setting or value");
const QString s_sRequestEnded = QStringLiteral("Device request ended");
const QString s_sClaimNotTaken = QStringLiteral("Device request claimed by a view never handed over");

bool IsEmptyText(const QVariant &value)
{
    // The type is checked first because toString() also gives an empty text for a null value,
    // which is no text at all.
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}
} // namespace

// The notices travel in the "notice" entry of a request's map. Those with "%1" must go through
// arg() before they are stored in a request.
const QString DeviceRequestTracker::s_sNoticeNotConnected =
    QStringLiteral("The change was not sent: the device is not connected.");
const QString DeviceRequestTracker::s_sNoticeValueNotTaken =
    QStringLiteral("The change was not sent: the device does not take this value.");
const QString DeviceRequestTracker::s_sNoticeEarlierPending =
    QStringLiteral("The change was not sent: the device has not confirmed an earlier change of this setting yet.");
const QString DeviceRequestTracker::s_sNoticeNoAnswer =
    QStringLiteral("The change is not confirmed: the device has not answered yet.");
const QString DeviceRequestTracker::s_sNoticeWentOffline =
    QStringLiteral("The change is not confirmed: the device is no longer connected.");
const QString DeviceRequestTracker::s_sNoticeAppliedLate =
    QStringLiteral("The change was applied: the device has confirmed it.");
const QString DeviceRequestTracker::s_sNoticeOtherValue =
    QStringLiteral("The change is not confirmed: the device reports \"%1\".");
const QString DeviceRequestTracker::s_sNoticeValueRefused = QStringLiteral("The change was not sent: %1.");

DeviceRequestTracker::DeviceRequestTracker(Clock::Ptr_t pClock, QObject *parent)
    : QObject(parent), m_pClock(pClock ? pClock : Clock::System())
{}

DeviceRequestTracker::~DeviceRequestTracker() = default;

void DeviceRequestTracker::SetClock(Clock::Ptr_t pClock)
{
    m_pClock = pClock ? pClock : Clock::System();
}

void DeviceRequestTracker::AddController(DeviceController *pController)
{
    if (!pController)
        return;
    // Call this once per controller: Qt would connect a second time and run each slot twice per
    // signal.
    connect(pController, &DeviceController::RequestAnswered, this, &DeviceRequestTracker::OnRequestAnswered);
    connect(pController, &DeviceController::DeviceAdded, this, &DeviceRequestTracker::OnDeviceAdded);
    connect(pController, &DeviceController::DeviceRemoved, this, &DeviceRequestTracker::OnDeviceRemoved);
}

QString DeviceRequestTracker::LeafKey(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                      const QString &sItem)
{
    // For device "7", list "zones" with id "2" and item "name" the key reads 7|zones|2||name, with
    // | for the separator; without nested items it is 7||name. The doubled separator marks where
    // the nested part ends.
    QString sKey = sDeviceId;
    for (const auto &[sList, sId] : nestedItems)
        sKey += s_sLeafKeySeparator + sList + s_sLeafKeySeparator + sId;
    return sKey + s_sLeafKeySeparator + s_sLeafKeySeparator + sItem;
}

QVariant DeviceRequestTracker::FormByLeaf(const QString &sItem, const QVariantMap &leaf, const QVariant &value,
                                          QVariant *pHeld)
{
    // On this early return pHeld stays untouched, so a caller must not compare it when the map is
    // empty or the value null.
    if (leaf.isEmpty() || value.isNull())
        return value;
    // A leaf of the same sub-items converts and limits the value as the device's own leaf does.
    const MapAttributeItem model(sItem, leaf);
    // Conversion and limits are kept apart: the return value is what was asked, in the leaf's
    // type, and pHeld is what the leaf would make of it. With an upper limit of 100, a request of
    // 120 returns 120 and sets pHeld to 100, which is how HandOver sees that the value would be
    // altered.
    const QVariant converted = model.ConvertToValueType(model.GetValueType(), value);
    if (pHeld)
        *pHeld = model.Validate(SubItem::sValue, converted);
    return converted;
}

void DeviceRequestTracker::HandOver(DeviceController &controller, const QString &sDeviceId,
                                    const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                    const QVariant &value, const QVariantMap &leaf, const HandOver_t &handOver)
{
    Request_t request;
    request.nId = ++m_nLastId;
    request.sFamily = controller.GetFamily();
    request.sDeviceId = sDeviceId;
    request.nestedItems = nestedItems;
    request.sItem = sItem;
    request.requested = value;
    const QString sLeafKey = LeafKey(sDeviceId, nestedItems, sItem);
    // Claims are taken before the checks, so that a request found not sendable names them too and
    // the view that raised it learns the outcome.
    request.claims = TakeClaims(request.sFamily, sLeafKey, value);

    // A newer request of the leaf takes the place of an earlier one still open: one left
    // unconfirmed waits no longer, and views hold a new value back while one is pending.
    if (m_open.contains(sLeafKey))
        End(sLeafKey, Outcome_e::Replaced, QString(), true);

    // All checks are made before anything is opened or sent. A null value skips the family's rule
    // and the leaf's limits, so only a missing device can stop it here.
    const bool bThere = controller.HasDevice(sDeviceId);
    // The family's rule takes the value only as it is: one it would send otherwise (in capitals,
    // composed) is not what the person asked.
    const ValueCheck_t check =
        value.isNull() ? ValueCheck_t{value, {}} : controller.CheckValue(nestedItems, sItem, value);
    // If the rule turns "ab" into "AB", the form differs from the value and the request is not
    // sent, although the rule did not refuse it.
    const bool bAsItIs = check.IsTaken() && check.form == value;
    // Filled only when the value passed the family's rule and the leaf map is known. In the other
    // cases bHeld is true, so that a failed rule is not also counted as a failure of the leaf.
    QVariant held;
    const QVariant form = bAsItIs ? FormByLeaf(sItem, leaf, value, &held) : QVariant();
    const bool bHeld = !bAsItIs || leaf.isEmpty() || value.isNull() || held == form;
    // A text the product takes none of (its leaf's longest text is none) is not offered at all.
    const bool bTakesNoText = !bHeld && IsEmptyText(held) && value.typeId() == QMetaType::QString;
    if (!bThere || !bAsItIs || !bHeld)
    {
        // The first reason that applies gives the notice: a missing device goes before anything
        // about the value. The empty notice for a leaf that takes no text tells views that there
        // is nothing to say.
        request.eOutcome = Outcome_e::NotSendable;
        if (!bThere)
            request.sNotice = s_sNoticeNotConnected;
        else if (bTakesNoText)
            request.sNotice = QString();
        else if (!check.IsTaken())
            request.sNotice = s_sNoticeValueRefused.arg(check.sRefusal);
        else
            request.sNotice = s_sNoticeValueNotTaken;
        // Such a request never enters m_open, so no timer runs for it and no later report can
        // change its outcome.
        request.bFinal = true;
        QStringList parts{s_sRequestNotSent, sDeviceId, sItem, value.toString()};
        if (!check.IsTaken())
            parts.append(check.sRefusal);
        Utils::LogInfo(parts);
        EmitStartedAndEnded(request);
        return;
    }
    // Without a leaf map the device's form of the value is not known yet; Judge works it out from
    // the first report that awaits no request.
    request.expected = leaf.isEmpty() ? QVariant() : form;

    // The reference is used only until requestStarted is emitted. A slot may change m_open, which
    // can move or remove the entry, so the code after the signal goes by nId and looks the entry
    // up again.
    Open_t &open = m_open[sLeafKey];
    open.request = request;
    // Judge needs the old value to tell a report that merely repeats it from one that brings a new
    // value.
    open.before = leaf.value(SubItem::sValue);
    open.pController = &controller;
    open.nHandedOverMs = m_pClock->MonotonicMs();
    open.pTimer = m_pClock->CreateTimer(MapAttributeItem::RequestTimeoutMs(), this);
    // The timer's slot gets the id and not the leaf key, because the key may belong to a newer
    // request by the time it runs.
    const quint64 nId = request.nId;
    connect(open.pTimer, &ClockTimer::Timeout, this, [this, nId] { OnTimeout(nId); });
    open.pTimer->Start();
    m_openByDevice.insert(sDeviceId, sLeafKey);
    // The start is told before the hand-over, so that a listener knows the request even if the
    // device's answer arrives while handOver is still running.
    emit requestStarted(ToMap(request));

    // The callback may end the request or lead to a newer one for the same leaf, hence the check
    // of presence and id afterwards.
    if (handOver)
        handOver(nId);
    // The device holds the value already: its tree clears the request at once and sends nothing.
    if (m_open.contains(sLeafKey) && m_open.value(sLeafKey).request.nId == nId && !request.expected.isNull() &&
        leaf.value(SubItem::sRequestedValue).isNull() && leaf.value(SubItem::sValue) == request.expected)
        End(sLeafKey, Outcome_e::Confirmed, QString(), true);
}

void DeviceRequestTracker::HandOver(DeviceRequestTracker *pTracker, DeviceController &controller,
                                    const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem, const QVariant &value, const QVariantMap &leaf,
                                    const HandOver_t &handOver)
{
    // Without a tracker none of the checks are made and no signal is emitted; the callback simply
    // runs. Id 0 cannot be mistaken for a tracked request, since the tracker counts from 1.
    if (pTracker)
        pTracker->HandOver(controller, sDeviceId, nestedItems, sItem, value, leaf, handOver);
    else if (handOver)
        handOver(0);
}

void DeviceRequestTracker::EmitStartedAndEnded(const Request_t &request)
{
    // Both signals carry the same map, so the start already shows the outcome and "final" as true.
    // A view that waits for an end after each start needs no special case.
    LogEnded(request);
    const QVariantMap map = ToMap(request);
    emit requestStarted(map);
    emit requestEnded(map);
}

void DeviceRequestTracker::LogEnded(const Request_t &request)
{
    Utils::LogInfo({s_sRequestEnded, request.sDeviceId, request.sItem, request.requested.toString(),
                    OutcomeName(request.eOutcome)});
}

quint64 DeviceRequestTracker::claim(const QString &family, const QString &deviceId, const QVariantMap &nestedItems,
                                    const QString &key, const QVariant &requested)
{
    Claim_t claim;
    claim.nId = ++m_nLastClaimId;
    claim.sFamily = family;
    // The key is built by the same function as in HandOver; a claim is found only if both give the
    // same text.
    claim.sLeafKey = LeafKey(deviceId, AttributeItem::NestedItemsFromMap(nestedItems), key);
    claim.sDeviceId = deviceId;
    claim.sItem = key;
    claim.requested = requested;
    claim.pTimer = m_pClock->CreateTimer(MapAttributeItem::RequestTimeoutMs(), this);
    // The id is copied for the slot because the local claim is gone when the timer fires.
    const quint64 nClaim = claim.nId;
    connect(claim.pTimer, &ClockTimer::Timeout, this, [this, nClaim] { OnClaimTimeout(nClaim); });
    claim.pTimer->Start();
    m_claims.append(claim);
    return nClaim;
}

QList<quint64> DeviceRequestTracker::TakeClaims(const QString &sFamily, const QString &sLeafKey, const QVariant &value)
{
    // The family is compared on its own, as the leaf key does not contain it. The loop goes on
    // after a match: two views that claimed the same value are both named by the one request.
    QList<quint64> taken;
    for (auto it = m_claims.begin(); it != m_claims.end();)
    {
        // Numbers compare by value, whatever type the view's engine gave them.
        if (it->sFamily == sFamily && it->sLeafKey == sLeafKey && it->requested == value)
        {
            taken.append(it->nId);
            // The timer is not stopped here. Should it still fire before it is deleted,
            // OnClaimTimeout finds no claim with that id and does nothing.
            it->pTimer->deleteLater();
            it = m_claims.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return taken;
}

void DeviceRequestTracker::OnClaimTimeout(quint64 nClaim)
{
    for (auto it = m_claims.begin(); it != m_claims.end(); ++it)
    {
        if (it->nId != nClaim)
            continue;
        Utils::LogInfo({s_sClaimNotTaken, it->sDeviceId, it->sItem, it->requested.toString()});
        it->pTimer->deleteLater();
        // Removed before the signal, so that a slot which makes a new claim works on a list
        // without the ended one. The loop must not go on after this, as the iterator is no longer
        // valid.
        m_claims.erase(it);
        emit claimEnded(nClaim);
        return;
    }
}

QString DeviceRequestTracker::OutcomeName(Outcome_e eOutcome)
{
    // These words are the values views see in "outcome", so changing one changes the QML
    // interface; AppliedLate is told as "applied". There is no default branch, which lets a
    // compiler warn when a new outcome has no word.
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
    case Outcome_e::Replaced:
        return QStringLiteral("replaced");
    }
    return {};
}

QVariantMap DeviceRequestTracker::ToMap(const Request_t &request)
{
    // As a map keyed by list name, this holds one id per list, the same shape that claim()
    // accepts.
    QVariantMap nestedItems;
    for (const auto &[sList, sId] : request.nestedItems)
        nestedItems.insert(sList, sId);
    QVariantList claims;
    for (const quint64 nClaim : request.claims)
        claims.append(nClaim);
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
        {QStringLiteral("claims"), claims},
    };
}

void DeviceRequestTracker::Shown(const QString &sDeviceId, const AttributeItem::ItemViewList_t &views)
{
    if (!m_openByDevice.contains(sDeviceId))
        return;
    // A copy, because Judge may end a request and thereby remove its key from m_openByDevice
    // during the loop. A key that has become stale does no harm: Judge looks it up again and
    // returns when it is gone.
    const QStringList leafKeys = m_openByDevice.values(sDeviceId);
    for (const auto &view : views)
    {
        const QString sLeafKey = LeafKey(sDeviceId, view.nestedItems, view.sItem);
        if (leafKeys.contains(sLeafKey))
            Judge(sLeafKey, view.value.toMap());
    }
}

void DeviceRequestTracker::OnRequestAnswered(const QString &, const QString &sDeviceId, quint64 nRequestId,
                                             const AttributeItem::ItemView_t &answered, const QVariant &awaited)
{
    const QString sLeafKey = LeafKey(sDeviceId, answered.nestedItems, answered.sItem);
    const auto it = m_open.find(sLeafKey);
    // A request replaced in the meantime has ended already.
    if (it == m_open.end() || it->request.nId != nRequestId)
        return;
    // Points into m_open and is lost once End closes the entry, so the log lines are written
    // before End.
    Request_t &request = it->request;
    const QVariant &form = answered.value;
    // A null form means refusal only if a value was asked; for a request of null it is the
    // expected form.
    if (form.isNull() && !request.requested.isNull())
    {
        Utils::LogInfo({s_sRequestRefusedValue, request.sDeviceId, request.sItem, request.requested.toString()});
        End(sLeafKey, Outcome_e::Refused, s_sNoticeValueNotTaken, true);
        return;
    }
    // The leaf still awaits an earlier request of another value and took none of this one; one of
    // the same value is this request's too.
    if (!awaited.isNull() && awaited != form)
    {
        // If the leaf awaits 5 and this request asks 7, the request is refused. If it awaits 7
        // already, the request carries on and the report of 7 confirms it.
        Utils::LogInfo({s_sRequestRefusedPending, request.sDeviceId, request.sItem, request.requested.toString(),
                        awaited.toString()});
        End(sLeafKey, Outcome_e::Refused, s_sNoticeEarlierPending, true);
        return;
    }
    // Recorded (awaited now), or met at once: the report the views' rows show confirms it, if it
    // holds the very value asked.
    it->recorded = form;
    // Kept apart from the recorded form because that form may itself be null.
    it->bRecorded = true;
}

void DeviceRequestTracker::Judge(const QString &sLeafKey, const QVariantMap &leaf)
{
    // Take a leaf that held 20 and a recorded request of 30, with nothing awaited any more. A
    // report of 30 confirms it; 20 alone changes nothing; 20 with 30 as the failed request leaves
    // it unconfirmed but open; 25 ends it for good with 25 in the notice.
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    Request_t &request = it->request;
    // The leaf awaits a request, this one or an earlier one: no report of its value counts yet.
    if (!leaf.value(SubItem::sRequestedValue).isNull())
        return;
    // Uses the conversion without the limits: if 120 was asked and the leaf recorded 100, a report
    // of 100 must not pass as a confirmation.
    if (request.expected.isNull())
        request.expected = FormByLeaf(request.sItem, leaf, request.requested);
    const QVariant value = leaf.value(SubItem::sValue);
    if (value == request.expected)
    {
        // Entries in m_open are either pending or unconfirmed within the late window, so the other
        // branch means that the person was already told of a missing confirmation.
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
    // Before the device took the request, a report tells nothing of it.
    if (request.eOutcome != Outcome_e::Pending || !it->bRecorded)
        return;
    // The leaf's own time-out ran out before ours, the value as it was (or as nobody knew it at
    // hand-over: no other value is known to have come then).
    const bool bLeafTimedOut = leaf.value(SubItem::sFailedRequestValue) == it->recorded;
    // Not final, since the device may only be slow: a matching report within the late window still
    // ends the request as AppliedLate.
    if (bLeafTimedOut && (it->before.isNull() || value == it->before))
    {
        End(sLeafKey, Outcome_e::Unconfirmed, s_sNoticeNoAnswer, false);
        return;
    }
    // The device took the request and now holds another value: that is its answer. A report of the
    // value it held before, with its request still to come in the report's step, tells nothing.
    if (bLeafTimedOut || value == it->recorded || (!it->before.isNull() && value != it->before))
    {
        // This also covers a report of the recorded form when that form differs from the value
        // asked, so a device that altered the value does not count as having confirmed it.
        Utils::LogInfo(
            {s_sRequestOtherValue, request.sDeviceId, request.sItem, request.requested.toString(), value.toString()});
        End(sLeafKey, Outcome_e::Unconfirmed, s_sNoticeOtherValue.arg(value.toString()), true);
    }
}

void DeviceRequestTracker::OnTimeout(quint64 nId)
{
    // The timer knows only the request's id while m_open is keyed by leaf, hence the search. One
    // timer serves both phases, and the outcome so far tells which has run out: the request
    // time-out while pending, the late window afterwards.
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
    {
        if (it->request.nId != nId)
            continue;
        if (it->request.eOutcome == Outcome_e::Pending)
            End(it.key(), Outcome_e::Unconfirmed, s_sNoticeNoAnswer, false);
        else
            // The late window has passed: no confirmation counts any more.
            End(it.key(), Outcome_e::Unconfirmed, QString(), true);
        // End may have erased the entry, so the iterator must not be advanced.
        return;
    }
}

void DeviceRequestTracker::OnDeviceAdded(const QString &, const QString &sDeviceId)
{
    // A device that comes back may hold what was asked of it before it went.
    const QStringList leafKeys = m_openByDevice.values(sDeviceId);
    // Each key is looked up afresh, because ending one request emits a signal whose slots may
    // change the others.
    for (const QString &sLeafKey : leafKeys)
    {
        const auto it = m_open.constFind(sLeafKey);
        if (it == m_open.cend() || !it->pController)
            continue;
        // Here the leaf comes from the controller's tree, not from a view's row. A request that
        // became unconfirmed when the device went can only change to AppliedLate, by a matching
        // value; with another value it stays open until the late window ends.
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
        // Requests already unconfirmed are left alone: the person has been told, and their late
        // window keeps running.
        if (it != m_open.cend() && it->request.eOutcome == Outcome_e::Pending)
            End(sLeafKey, Outcome_e::Unconfirmed, s_sNoticeWentOffline, false);
    }
}

void DeviceRequestTracker::End(const QString &sLeafKey, Outcome_e eOutcome, const QString &sNotice, bool bFinal)
{
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    // The outcome is written into the stored entry, so a request that is not final keeps it for
    // Judge and OnTimeout to go by.
    Request_t &request = it->request;
    request.eOutcome = eOutcome;
    request.sNotice = sNotice;
    request.bFinal = bFinal;
    if (!bFinal)
    {
        Utils::LogInfo({s_sRequestNotConfirmed, request.sDeviceId, request.sItem, request.requested.toString()});
        // A confirmation may still come within the late window, counted from the hand-over.
        const qint64 nLeftMs = std::max<qint64>(1, s_nLateWindowMs - (m_pClock->MonotonicMs() - it->nHandedOverMs));
        // If the request time-out strikes 10000 ms after the hand-over, 300000 - 10000 = 290000 ms
        // remain. The lower bound of 1 keeps the interval positive when the window has already
        // passed.
        it->pTimer->SetInterval(int(nLeftMs));
        it->pTimer->Start();
    }
    // The map is made before Close, which destroys the entry that request refers to.
    const QVariantMap ended = ToMap(request);
    LogEnded(request);
    // Closed before the signal, so that a slot which hands over a new request of this leaf finds
    // it free and does not end this one again as replaced.
    if (bFinal)
        Close(sLeafKey);
    emit requestEnded(ended);
}

void DeviceRequestTracker::Close(const QString &sLeafKey)
{
    const auto it = m_open.find(sLeafKey);
    if (it == m_open.end())
        return;
    if (it->pTimer)
    {
        it->pTimer->Stop();
        // Deleted later, not at once, because Close can run inside this timer's own Timeout
        // signal, by way of OnTimeout and End.
        it->pTimer->deleteLater();
    }
    // The device index goes first: the device id lives in the entry, and sLeafKey may be a
    // reference to the entry's own key, as when OnTimeout passes it. Both are gone after the
    // erase.
    m_openByDevice.remove(it->request.sDeviceId, sLeafKey);
    m_open.erase(it);
}
} // namespace K7V
