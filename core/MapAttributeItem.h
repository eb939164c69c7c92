#pragma once

#include "AttributeItem.h"

#include <QBasicTimer>
#include <QSharedPointer>

namespace K7V
{
/// Attribute leaf: one named attribute with its kind, value type, current value and, for a
/// "config" leaf, the requested and the last failed value and the limits every value must respect.
/// Every write is converted to the leaf's value type and brought within its limits. A request is
/// pending until the value changes: to it (confirmed) or to another value (failed); it fails too
/// when it is not confirmed in time.
/// Lives on one thread: every operation, the request timer and the signal run on the owning thread.
class MapAttributeItem : public AttributeItem
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<MapAttributeItem>;

    struct Item
    {
        static const QString sId;

        struct SubItem
        {
            static const QString sValue;
            static const QString sAttributeType;
            static const QString sValueType;
            static const QString sRequestedValue;
            static const QString sFailedRequestValue;
            static const QString sLengthMax;
            static const QString sValueMax;
            static const QString sValueMin;
            static const QString sValueStep;
        };

        struct AttributeType
        {
            static const QString sConfig;
            static const QString sProperty;
            static const QString sStatus;
            static const QString sCommand;
        };
    };

    /// How long a request may stay unconfirmed before it fails.
    static constexpr int s_nDefaultRequestTimeoutMs = 10000;
    /// The request timeout in force for requests made from now on (tests shorten it).
    static int RequestTimeoutMs();
    static void SetRequestTimeoutMs(int nTimeoutMs);

    MapAttributeItem(const QString &sItem, const QString &sAttributeType, ValueType_e valueType);
    MapAttributeItem(const QString &sItem, const QString &sAttributeType, ValueType_e valueType,
                     const QVariant &defaultValue);
    /// Rebuilds a leaf from its saved sub-item map. A pending request in the map is dropped.
    MapAttributeItem(const QString &sItem, const SubItemMap_t &subItemMap);
    ~MapAttributeItem() override;

    bool Contains(const QString &sSubItem) const;
    /// The sub-item, null when absent.
    QVariant GetSubItemValue(const QString &sSubItem) const;
    QVariant GetValue() const;
    /// "value" without a copy; valid until the leaf is next written.
    const QVariant &ValueRef() const;
    /// "requestedValue"; when none is pending and `bFallback` is set, "value" instead.
    QVariant GetRequestedValue(bool bFallback) const;
    ValueType_e GetValueType() const;
    /// The kind ("config", "property", "status", "command"), empty when absent.
    QString GetType() const;
    bool IsTypeConfig() const;
    bool IsTypeProperty() const;
    bool IsTypeStatus() const;
    bool IsTypeCommand() const;
    /// The value type writes of that sub-item are converted to.
    ValueType_e GetSubItemValueType(const QString &sSubItem) const;
    SubItemMap_t GetSubItemMap() const;
    const QString &GetItem() const { return m_sItem; }

    /// The sub-item map.
    QVariant Convert() const override;

    /// `value` converted to `valueType`; null when it cannot be converted or is a NaN or infinite
    /// real. Does not touch the leaf.
    QVariant ConvertToValueType(ValueType_e valueType, const QVariant &value) const;
    /// `value` brought within the leaf's limits; limits apply to "value" and "requestedValue" only.
    /// A NaN or infinite real gives null. Does not touch the leaf. A value write skips it (and the
    /// conversion) for a whole number or text of the leaf's own type when the leaf has no limits.
    virtual QVariant Validate(const QString &sSubItem, const QVariant &value) const;

    /// Adds a sub-item; false (and the map unchanged) when it exists.
    bool AddSubItem(const QString &sSubItem, ValueType_e valueType, const QVariant &value);
    bool AddSubItem(const QString &sSubItem, ValueType_e valueType);
    void BuildDefaultSubItems(const QString &sAttributeType, ValueType_e valueType, const QVariant &defaultValue);

    /// Stores a converted and validated sub-item; returns what is stored afterwards, or null when
    /// the sub-item does not exist. Sets `bChanged` when the stored value changed. Never emits.
    QVariant SetSubItemValue(const QString &sSubItem, const QVariant &value, bool &bChanged);
    QVariant SetSubItemValue(const QString &sSubItem, const QVariant &value);
    /// Merges one sub-item of a saved form: a sub-item the leaf lacks is added first (Variant, null),
    /// then the value is written as SetSubItemValue writes it. Never emits.
    void MergeSubItemValue(const QString &sSubItem, const QVariant &value, bool &bChanged);
    /// Stores a value; a change of a "config" leaf's value ends its pending request: confirmed when
    /// the value is the request, failed ("failedRequestValue") when it is another one.
    /// Emits MapAttributeItemUpdated when something changed and `bEmit` is set.
    QVariant SetValue(const QVariant &value, bool bEmit, bool &bChanged);
    QVariant SetValue(const QVariant &value);
    /// Requests a value. Refused with null while a request is pending. A request equal to the
    /// current value is cleared at once (null). Returns the pending request.
    QVariant SetRequestedValue(const QVariant &value, bool bEmit, bool &bChanged);
    QVariant SetRequestedValue(const QVariant &value);
    /// `value` as a request of it is recorded (converted to the leaf's value type, within its
    /// limits); null for a leaf that is not a "config" leaf or a value that cannot be one. Does not
    /// touch the leaf.
    QVariant RequestForm(const QVariant &value) const;

Q_SIGNALS:
    void MapAttributeItemUpdated(const QString &sItem, const K7V::AttributeItem::SubItemMap_t &subItemMap);

protected Q_SLOTS:
    /// Expires the pending request, if any.
    void OnRequestTimeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Tells the map that files the leaf, then emits MapAttributeItemUpdated.
    void TellUpdated();
    // Keeps the one request timer in step with "requestedValue": running while a request is
    // pending, restarted for every new request, stopped when it is confirmed, cleared or expired.
    void UpdateRequestTimer(bool bNewRequest);
    // SetSubItemValue once the stored sub-item is found.
    QVariant WriteSubItem(const QString &sSubItem, const QVariant *pStored, const QVariant &value, bool &bChanged);
    // SetSubItemValue for "value" without looking the sub-item up by name.
    QVariant StoreValue(const QVariant &value, bool &bChanged);
    // Stores a sub-item and keeps the facts read on every write (value type, kind, which limits
    // exist) in step with the map.
    void Store(const QString &sSubItem, const QVariant &value);
    // A limit sub-item, null when absent; a leaf that never had a limit looks nothing up.
    const QVariant *Limit(const QString &sLimit) const;

    QString m_sItem;
    SubItemMap_t m_subItemMap;
    QBasicTimer m_requestTimer;
    ValueType_e m_eValueType = Variant;
    bool m_bConfig = false;
    // Set once the map holds any of "valueMin", "valueStep", "valueMax" or "lengthMax" (sub-items
    // are never removed).
    bool m_bHasLimits = false;
    // "value" inside the map, read on every value read and write. Only Store and a new leaf's
    // defaults write the map; a write to a shared map copies it first and so moves every node, and
    // then Store finds it again.
    const QVariant *m_pValue = nullptr;
};
} // namespace K7V
