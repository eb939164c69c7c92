#pragma once

#include "AttributeItem.h"
#include "Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace K7V
{
class DeviceController;

/// Follows every configuration request a person makes of a device, from its hand-over to the
/// device's controller until its outcome is known: per device and leaf, any number at once. A
/// request that waits before the hand-over (in the dispatcher's queue while a session opens) is not
/// late; its time starts at the hand-over. The views are told each outcome (requestEnded), with the
/// words for the person when there is something to tell; no view works an outcome out for itself.
/// GUI thread only.
///
/// The device's reports are judged once the views' rows hold them: the store that writes a row
/// passes the report on (Shown) right after, so a view told that a request ended already shows the
/// value the device reported. The device's leaf answers each request it is given, named by the
/// request's id (DeviceController::RequestAnswered): the form it recorded the request in is the
/// one a report confirms, and a request it refused ends so. A leaf's pending request is never taken
/// for another request's.
///
/// Nothing is handed on that the device would not get, or report back, exactly as it was asked: the
/// family's rule (DeviceController::CheckValue) must take the value as it is, and the device's leaf
/// (as the views' row shows it) must hold it without cutting, clamping or stepping it.
///
/// Every request the tracker starts ends exactly once with a final outcome, one of:
/// - Confirmed: the device reports the very value asked (in the leaf's value type), also when it
///   held it already.
/// - Refused: the device's leaf took no request of it: it still awaited an earlier request of
///   another value, or it takes no such value (or the device has no such setting). Nothing was sent.
/// - NotSendable: it was never handed on: the device is gone, or the device would not get the value
///   as it is (its family's rule refuses it, or its leaf would cut, clamp or step it). A text the
///   product takes none of (a name to a transmitter that takes no names) is not offered at all and
///   tells nothing: the view's own mark says the names differ.
/// - Unconfirmed: the device took the request and then reported another value (told with that
///   value; final), or no confirming report came within the request time-out (the attribute
///   leaf's), or the device went after the hand-over. The last two are told at once but are not
///   final: a report of the value within s_nLateWindowMs of the hand-over ends them as
///   AppliedLate, told once; at the end of that window they end as Unconfirmed for good, with
///   nothing more to tell.
/// - Replaced: a newer request of the same leaf took its place while it was open (pending, or
///   unconfirmed within the late window). Nobody is told: the newer one says what becomes of the leaf.
///
/// A view follows its own requests by device, leaf and id. Right before it raises a request it
/// claims it (claim): the request of that device and leaf for that value handed over next takes
/// every such claim still open, and its QML form names them ("claims"); from then on the view
/// knows the request by its id. A claim that no request takes within the request time-out (the
/// request was dropped on its way, or never raised) ends (claimEnded).
class DeviceRequestTracker : public QObject
{
    Q_OBJECT

public:
    /// How long after its hand-over an unconfirmed request may still be confirmed, in milliseconds.
    static constexpr qint64 s_nLateWindowMs = 5 * 60 * 1000;

    static const QString s_sNoticeNotConnected;
    static const QString s_sNoticeValueNotTaken;
    static const QString s_sNoticeEarlierPending;
    static const QString s_sNoticeNoAnswer;
    static const QString s_sNoticeWentOffline;
    static const QString s_sNoticeAppliedLate;
    /// With the device's value ("%1").
    static const QString s_sNoticeOtherValue;
    /// With the reason the family's rule gives ("%1").
    static const QString s_sNoticeValueRefused;

    /// Goes by `pClock` (the system clock when null).
    explicit DeviceRequestTracker(Clock::Ptr_t pClock = Clock::Ptr_t(), QObject *parent = nullptr);
    ~DeviceRequestTracker() override;

    /// Goes by another clock for the requests and claims made from now on (the Qt Quick tests'
    /// clock, which they move themselves).
    void SetClock(Clock::Ptr_t pClock);
    /// Follows the answers to requests, the arrivals and the removals of the controller's devices.
    void AddController(DeviceController *pController);

    /// Gives `controller` the request under its id (0 without a tracker), which names it in the
    /// device's answer.
    using HandOver_t = std::function<void(quint64 nRequestId)>;

    /// Follows the request of `value` for the leaf `sItem` under `nestedItems` of the device and
    /// runs `handOver` unless it cannot be sent. `leaf` is the leaf's sub-item map as the views' row
    /// shows it (empty when not known): it gives the device's form of the value until the device
    /// answers. A request that is not sendable, or whose value the row shows the device holds
    /// already, ends at once.
    void HandOver(DeviceController &controller, const QString &sDeviceId,
                  const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                  const QVariantMap &leaf, const HandOver_t &handOver);

    /// HandOver on `pTracker`, or `handOver` alone (with id 0) without a tracker.
    static void HandOver(DeviceRequestTracker *pTracker, DeviceController &controller, const QString &sDeviceId,
                         const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                         const QVariantMap &leaf, const HandOver_t &handOver);

    /// The views' rows of the device now show these leaves as the device reported them (each view
    /// holds a leaf's whole sub-item map): the open requests of those leaves are judged by them.
    /// Called by the store that writes the rows, right after it wrote them.
    void Shown(const QString &sDeviceId, const AttributeItem::ItemViewList_t &views);

    /// QML: claim(family, deviceId, nestedItems, key, requested): a view is about to raise the
    /// request of `requested` for that leaf (`nestedItems` maps a list name to an id). Returns the
    /// claim's id, never 0; the claim is open until a request takes it or the time-out ends it.
    Q_INVOKABLE quint64 claim(const QString &family, const QString &deviceId, const QVariantMap &nestedItems,
                              const QString &key, const QVariant &requested);

Q_SIGNALS:
    /// A request was handed over (or found not sendable, just before requestEnded). Its QML form:
    /// "id", "family", "deviceId", "nestedItems" (list name → id), "key", "requested", "expected",
    /// "outcome" ("pending"), "notice", "final", "claims" (the ids of the claims it took).
    void requestStarted(const QVariantMap &request);
    /// The outcome of a request is known, in the same form ("outcome": "confirmed", "refused",
    /// "notSendable", "unconfirmed", "applied" or "replaced"): once when it has one, and once more
    /// when one that was unconfirmed ends later ("final" true the last time).
    void requestEnded(const QVariantMap &request);
    /// No request took the claim within the request time-out.
    void claimEnded(quint64 claim);

private:
    enum class Outcome_e
    {
        Pending,
        Confirmed,
        Refused,
        NotSendable,
        Unconfirmed,
        AppliedLate,
        Replaced,
    };

    struct Request_t
    {
        /// Never 0 for a request the tracker made.
        quint64 nId = 0;
        QString sFamily;
        QString sDeviceId;
        AttributeItem::NestedItems_t nestedItems;
        QString sItem;
        /// As the person asked it.
        QVariant requested;
        /// In the leaf's value type, as the device's report will hold it; null while not known.
        QVariant expected;
        Outcome_e eOutcome = Outcome_e::Pending;
        /// What the person is told of the outcome so far; empty when nothing.
        QString sNotice;
        /// False while a confirmation may still come (pending, or unconfirmed within the window).
        bool bFinal = false;
        /// The claims the request took.
        QList<quint64> claims;
    };

    struct Open_t
    {
        Request_t request;
        /// The time-out, then the late window.
        ClockTimer *pTimer = nullptr;
        qint64 nHandedOverMs = 0;
        QPointer<DeviceController> pController;
        /// The device's leaf recorded this request (its answer), in the form `recorded` holds.
        bool bRecorded = false;
        QVariant recorded;
        /// The leaf's value as the views' row showed it at the hand-over; null when not known.
        QVariant before;
    };

    struct Claim_t
    {
        quint64 nId = 0;
        QString sFamily;
        QString sLeafKey;
        /// For the log.
        QString sDeviceId;
        QString sItem;
        QVariant requested;
        /// Ends the claim at the request time-out.
        ClockTimer *pTimer = nullptr;
    };

    static QString LeafKey(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                           const QString &sItem);
    /// QML form of a request (requestStarted).
    static QVariantMap ToMap(const Request_t &request);
    static QString OutcomeName(Outcome_e eOutcome);
    /// `value` in the leaf's value type (`leaf` its sub-item map), `value` itself when the map is
    /// empty; with `pHeld`, what the leaf's limits make of that (cut, clamped, stepped), untouched
    /// when the map is empty.
    static QVariant FormByLeaf(const QString &sItem, const QVariantMap &leaf, const QVariant &value,
                               QVariant *pHeld = nullptr);

    void OnRequestAnswered(const QString &sFamily, const QString &sDeviceId, quint64 nRequestId,
                           const AttributeItem::ItemView_t &request, const QVariant &awaited);
    void OnDeviceAdded(const QString &sFamily, const QString &sDeviceId);
    void OnDeviceRemoved(const QString &sFamily, const QString &sDeviceId);
    void OnTimeout(quint64 nId);
    void OnClaimTimeout(quint64 nClaim);
    /// Takes every open claim of the leaf for `value`; their ids.
    QList<quint64> TakeClaims(const QString &sFamily, const QString &sLeafKey, const QVariant &value);
    /// Judges the open request by a report of its leaf.
    void Judge(const QString &sLeafKey, const QVariantMap &leaf);
    /// Sets the outcome and tells it. A final outcome closes the request; an unconfirmed one that
    /// is not final waits for a late confirmation until the late window ends.
    void End(const QString &sLeafKey, Outcome_e eOutcome, const QString &sNotice, bool bFinal);
    void Close(const QString &sLeafKey);
    void EmitStartedAndEnded(const Request_t &request);
    /// One log line per outcome: device, item, value asked, outcome.
    static void LogEnded(const Request_t &request);

    Clock::Ptr_t m_pClock;
    quint64 m_nLastId = 0;
    quint64 m_nLastClaimId = 0;
    /// Requests without their final outcome, by leaf (one per leaf: a newer one replaces it). Only
    /// these are kept: a leaf is forgotten once its request has ended for good.
    QHash<QString, Open_t> m_open;
    /// Open requests by device id, for the reports: their leaf keys.
    QMultiHash<QString, QString> m_openByDevice;
    /// Open claims, oldest first.
    QList<Claim_t> m_claims;
};
} // namespace K7V
