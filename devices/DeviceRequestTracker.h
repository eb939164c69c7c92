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
/// late; its time starts at the hand-over. The views are told each outcome (RequestEnded and its QML
/// form requestEnded), with the words for the person when there is something to tell; no view
/// works an outcome out for itself. GUI thread only.
///
/// A request ends as one of:
/// - Confirmed: the device reports the value in its own form, the form its family records (a
///   name in upper case, a number on its step and within its limits), also when it held it already.
/// - Refused: the device said no to it.
/// - NotSendable: it was never handed on: the device is gone, or the product does not take the
///   value. A text the product takes none of (a name to a transmitter that takes no names) is not
///   offered at all and tells nothing: the view's own mark says the names differ.
/// - Unconfirmed: no confirming report within the request time-out (the attribute leaf's), or the
///   device went after the hand-over. It may still arrive: a report of the value within
///   s_nLateWindowMs of the hand-over ends it as AppliedLate, told once.
/// A newer request of the same leaf takes the place of an earlier one still open, without a word
/// of the earlier one.
class DeviceRequestTracker : public QObject
{
    Q_OBJECT

public:
    enum class Outcome_e
    {
        Pending,
        Confirmed,
        Refused,
        NotSendable,
        Unconfirmed,
        AppliedLate,
    };
    Q_ENUM(Outcome_e)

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
        /// In the device's own form, as its report will hold it; null while not known.
        QVariant expected;
        Outcome_e eOutcome = Outcome_e::Pending;
        /// What the person is told of the outcome so far; empty when nothing.
        QString sNotice;
        /// False while a confirmation may still come (pending, or unconfirmed within the window).
        bool bFinal = false;
    };

    /// How long after its hand-over an unconfirmed request may still be confirmed, in milliseconds.
    static constexpr qint64 s_nLateWindowMs = 5 * 60 * 1000;

    static const QString s_sNoticeNotConnected;
    static const QString s_sNoticeValueNotTaken;
    static const QString s_sNoticeRefused;
    static const QString s_sNoticeNoAnswer;
    static const QString s_sNoticeWentOffline;
    static const QString s_sNoticeAppliedLate;

    /// Goes by `pClock` (the system clock when null).
    explicit DeviceRequestTracker(Clock::Ptr_t pClock = Clock::Ptr_t(), QObject *parent = nullptr);
    ~DeviceRequestTracker() override;

    /// Goes by another clock for the requests handed over from now on.
    void SetClock(Clock::Ptr_t pClock);
    /// Follows the reports, arrivals and removals of the controller's devices.
    void AddController(DeviceController *pController);

    /// Follows the request of `value` for the leaf `sItem` under `nestedItems` of the device and
    /// runs `handOver` (which gives it to `controller`) unless it cannot be sent. `leaf` is the
    /// leaf's sub-item map as the device last reported it (empty when not known): it gives the
    /// device's form of the value at once. Returns the request as it stands after the hand-over
    /// (ended at once when it was not sendable or the device holds the value already).
    Request_t HandOver(DeviceController &controller, const QString &sDeviceId,
                       const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                       const QVariantMap &leaf, const std::function<void()> &handOver);

    /// HandOver on `pTracker`, or `handOver` alone without a tracker.
    static void HandOver(DeviceRequestTracker *pTracker, DeviceController &controller, const QString &sDeviceId,
                         const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                         const QVariantMap &leaf, const std::function<void()> &handOver);

    /// The last request made of that leaf, with its outcome so far; nId 0 when there is none.
    Request_t LastRequest(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                          const QString &sItem) const;
    /// Whether a request of that leaf was handed over and has no outcome yet.
    bool IsPending(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                   const QString &sItem) const;

    /// QML form of a request: "id", "family", "deviceId", "nestedItems" (list name → id),
    /// "key", "requested", "expected", "outcome" (OutcomeName), "notice", "final".
    static QVariantMap ToMap(const Request_t &request);
    /// "pending", "confirmed", "refused", "notSendable", "unconfirmed", "applied".
    static QString OutcomeName(Outcome_e eOutcome);
    /// The device's form of `value` by the leaf's value type and limits (`leaf` its sub-item map);
    /// `value` itself when the map is empty.
    static QVariant FormByLeaf(const QString &sItem, const QVariantMap &leaf, const QVariant &value);

    /// QML: lastRequest(family, deviceId, nestedItems, key): the QML form of the last request of
    /// that leaf; an empty map when there is none.
    Q_INVOKABLE QVariantMap lastRequest(const QString &family, const QString &deviceId, const QVariantMap &nestedItems,
                                        const QString &key) const;
    /// QML: whether a request of that leaf has no outcome yet.
    Q_INVOKABLE bool isPending(const QString &family, const QString &deviceId, const QVariantMap &nestedItems,
                               const QString &key) const;

Q_SIGNALS:
    /// A request was handed over (or found not sendable, just before RequestEnded).
    void RequestStarted(const K7V::DeviceRequestTracker::Request_t &request);
    /// The outcome of a request is known: once when it ends, and once more when a request that
    /// was unconfirmed is confirmed later (AppliedLate).
    void RequestEnded(const K7V::DeviceRequestTracker::Request_t &request);
    /// QML forms of the two (ToMap).
    void requestStarted(const QVariantMap &request);
    void requestEnded(const QVariantMap &request);

private:
    struct Open_t
    {
        Request_t request;
        /// The time-out, then the late window.
        ClockTimer *pTimer = nullptr;
        qint64 nHandedOverMs = 0;
        QPointer<DeviceController> pController;
        /// The device's leaf showed this request pending.
        bool bPendingSeen = false;
    };

    static QString LeafKey(const QString &sDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                           const QString &sItem);
    static AttributeItem::NestedItems_t NestedItemsFromMap(const QVariantMap &map);

    void OnAttributesUpdated(const QString &sFamily, const QString &sDeviceId,
                             const AttributeItem::ItemViewList_t &views);
    void OnDeviceAdded(const QString &sFamily, const QString &sDeviceId);
    void OnDeviceRemoved(const QString &sFamily, const QString &sDeviceId);
    void OnTimeout(quint64 nId);
    /// Judges the open request by a report of its leaf.
    void Judge(const QString &sLeafKey, const QVariantMap &leaf);
    /// Sets the outcome and tells it; a final outcome closes the request.
    void End(const QString &sLeafKey, Outcome_e eOutcome, const QString &sNotice, bool bFinal);
    void Close(const QString &sLeafKey);
    void Record(const Request_t &request);
    void EmitStartedAndEnded(const Request_t &request);
    /// One log line per outcome: device, item, value asked, outcome.
    static void LogEnded(const Request_t &request);

    Clock::Ptr_t m_pClock;
    quint64 m_nLastId = 0;
    /// Requests without their final outcome, by leaf (one per leaf: a newer one replaces it).
    QHash<QString, Open_t> m_open;
    /// The last request of every leaf that had one, by leaf.
    QHash<QString, Request_t> m_last;
    /// Open requests by device id, for the reports: their leaf keys.
    QMultiHash<QString, QString> m_openByDevice;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::DeviceRequestTracker::Request_t)
