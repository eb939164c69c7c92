/*
 * Implements one leaf of an attribute tree: a sorted map of sub-items holding the value, its
 * types, optional limits and, for a config leaf, the state of a requested change. A write is
 * converted, validated, compared with what is stored and put in the map when it differs. Store
 * keeps the cached value pointer, value type and flags in step with the map. A request waits until
 * SetValue sees the value change or the timer runs out; it is then cleared, and noted as failed
 * unless the new value matches it. Changes go to the relay and out as a signal.
 */
#include "MapAttributeItem.h"

#include "NestedMapAttributeItem.h"

#include "Utils.h"

#include <QDateTime>
#include <QTimerEvent>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
const QString s_sSubItemAlreadyExists = QStringLiteral("Cannot add sub-item: sub-item already exists");
const QString s_sSubItemDoesNotExist = QStringLiteral("Cannot set sub-item value: sub-item does not exist");
const QString s_sFailedToCreateAttributeType = QStringLiteral("Cannot create attribute item of unknown attribute type");
const QString s_sUnknownAttributeType = QStringLiteral("Unknown attribute type");
const QString s_sRequestNotConfirmed =
    QStringLiteral("A requested change was not confirmed by the device in time and is dropped");

// Shared by all leaves and read when a request's timer starts, so a new setting does not alter
// timers that already run. Relaxed access is enough because no other data depends on it.
std::atomic<int> s_nRequestTimeoutMs{K7V::MapAttributeItem::s_nDefaultRequestTimeoutMs};

// How Validate treats a value, chosen by the value's own type.
enum class Rule_e
{
    SignedNumber,
    UnsignedNumber,
    RealNumber,
    Text,
    Unchanged,
    Unknown
};

// Groups the value's own type, not the leaf's declared one. Types under Unchanged pass through
// Validate silently; those that end up as Unknown are kept as well, but logged.
Rule_e RuleFor(int nTypeId)
{
    switch (nTypeId)
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
        return Rule_e::SignedNumber;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Rule_e::UnsignedNumber;
    case QMetaType::Double:
    case QMetaType::Float:
        return Rule_e::RealNumber;
    case QMetaType::QString:
        return Rule_e::Text;
    case QMetaType::Bool:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return Rule_e::Unchanged;
    default:
        return Rule_e::Unknown;
    }
}

// A NaN or infinite real is never stored.
bool IsNonFiniteReal(const QVariant &value)
{
    switch (value.typeId())
    {
    case QMetaType::Double:
        return !std::isfinite(value.value<double>());
    case QMetaType::Float:
        return !std::isfinite(value.value<float>());
    default:
        return false;
    }
}

// Without limits Validate keeps these as they are, whichever sub-item they are for.
bool IsWholeNumberOrText(int nTypeId)
{
    return nTypeId == QMetaType::Int || nTypeId == QMetaType::UInt || nTypeId == QMetaType::QString;
}

// A whole number or a text that ConvertToValueType gives back as it is for a leaf of `valueType`.
bool HasLeafType(int nTypeId, K7V::AttributeItem::ValueType_e valueType)
{
    using K7V::AttributeItem;
    switch (valueType)
    {
    case AttributeItem::Variant:
        return IsWholeNumberOrText(nTypeId);
    case AttributeItem::SignedInteger:
        return nTypeId == QMetaType::Int;
    case AttributeItem::UnsignedInteger:
        return nTypeId == QMetaType::UInt;
    case AttributeItem::String:
        return nTypeId == QMetaType::QString;
    default:
        return false;
    }
}

// The pointer leads into the map's own storage. It saves copying the QVariant, but must not be
// used after the map is detached, reassigned or loses that entry.
const QVariant *Find(const K7V::AttributeItem::SubItemMap_t &map, const QString &sKey)
{
    const auto it = map.constFind(sKey);
    return it == map.constEnd() ? nullptr : &it.value();
}

// A config leaf is built with its limit sub-items present but null, so a limit counts only when it
// exists and holds something.
bool IsSet(const QVariant *pLimit)
{
    return pLimit && !pLimit->isNull();
}

// Writes of these sub-items are converted to the leaf's value type.
bool HasLeafValueType(const QString &sSubItem)
{
    using SubItem = K7V::MapAttributeItem::Item::SubItem;
    return sSubItem == SubItem::sValue || sSubItem == SubItem::sRequestedValue ||
           sSubItem == SubItem::sFailedRequestValue;
}

// Writes of any other sub-item are converted to the type of what it holds (Variant when nothing).
K7V::AttributeItem::ValueType_e StoredValueType(const QVariant *pStored)
{
    using K7V::AttributeItem;
    // An empty sub-item has no type to keep, so the first real value written to it is stored in
    // whatever type it arrives in.
    if (!pStored || pStored->isNull())
        return AttributeItem::Variant;
    switch (pStored->typeId())
    {
    case QMetaType::Bool:
        return AttributeItem::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
        return AttributeItem::SignedInteger;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return AttributeItem::UnsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return AttributeItem::Real;
    case QMetaType::QString:
        return AttributeItem::String;
    default:
        return AttributeItem::Variant;
    }
}

// The default sub-item maps built last on this thread, with the kind of leaf each was built for.
struct DefaultSubItems_t
{
    QString sAttributeType;
    K7V::AttributeItem::ValueType_e valueType = K7V::AttributeItem::Variant;
    QVariant defaultValue;
    K7V::AttributeItem::SubItemMap_t subItems;
};
// A small ring per thread: no lock is needed, and the linear search stays short. A slot whose map
// is empty has not been filled yet.
constexpr std::size_t s_nSharedDefaults = 32;
thread_local std::array<DefaultSubItems_t, s_nSharedDefaults> t_sharedDefaults;
thread_local std::size_t t_nNextSharedDefault = 0;

// Only defaults that no conversion or check can tell apart when they compare equal here are shared,
// and none of them makes Validate log.
bool IsShareableDefault(const QVariant &value)
{
    switch (value.typeId())
    {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

bool SameDefault(const QVariant &a, const QVariant &b)
{
    // QVariant compares numbers across types, so int 1 equals double 1.0. Without this check a
    // leaf could be given a default map holding a value of the wrong type.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.typeId())
    {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Double: // bit for bit: 0.0 and -0.0 are different defaults
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::QString: {
        const auto &sA = *static_cast<const QString *>(a.constData());
        const auto &sB = *static_cast<const QString *>(b.constData());
        // QString's comparison treats a null and an empty text as equal, so nullness is compared
        // separately.
        return sA.isNull() == sB.isNull() && sA == sB;
    }
    default:
        return a == b;
    }
}

const K7V::AttributeItem::SubItemMap_t *
SharedDefaults(const QString &sAttributeType, K7V::AttributeItem::ValueType_e valueType, const QVariant &defaultValue)
{
    if (!IsShareableDefault(defaultValue))
        return nullptr;
    // The pointer returned from here leads into a ring slot that a later ShareDefaults may
    // overwrite; the caller copies the map at once.
    for (const auto &entry : t_sharedDefaults)
    {
        if (!entry.subItems.isEmpty() && entry.valueType == valueType && entry.sAttributeType == sAttributeType &&
            SameDefault(entry.defaultValue, defaultValue))
            return &entry.subItems;
    }
    return nullptr;
}

void ShareDefaults(const QString &sAttributeType, K7V::AttributeItem::ValueType_e valueType,
                   const QVariant &defaultValue, const K7V::AttributeItem::SubItemMap_t &subItems)
{
    if (!IsShareableDefault(defaultValue))
        return;
    // Overwrites the slots in turn: after slot 31 the index returns to 0 and the oldest entry is
    // replaced. Copying the map in only shares its data.
    t_sharedDefaults[t_nNextSharedDefault] = {sAttributeType, valueType, defaultValue, subItems};
    t_nNextSharedDefault = (t_nNextSharedDefault + 1) % s_nSharedDefaults;
}
} // namespace

namespace K7V
{
// These texts are the keys of the map itself, and the constructor that takes a saved map looks
// them up again. Changing one makes earlier saved entries unrecognised, and can also upset the key
// order that BuildDefaultSubItems files in.
const QString MapAttributeItem::Item::sId = QStringLiteral("id");
const QString MapAttributeItem::Item::SubItem::sValue = QStringLiteral("value");
const QString MapAttributeItem::Item::SubItem::sAttributeType = QStringLiteral("attributeType");
const QString MapAttributeItem::Item::SubItem::sValueType = QStringLiteral("valueType");
const QString MapAttributeItem::Item::SubItem::sRequestedValue = QStringLiteral("requestedValue");
const QString MapAttributeItem::Item::SubItem::sFailedRequestValue = QStringLiteral("failedRequestValue");
const QString MapAttributeItem::Item::SubItem::sLengthMax = QStringLiteral("lengthMax");
const QString MapAttributeItem::Item::SubItem::sValueMax = QStringLiteral("valueMax");
const QString MapAttributeItem::Item::SubItem::sValueMin = QStringLiteral("valueMin");
const QString MapAttributeItem::Item::SubItem::sValueStep = QStringLiteral("valueStep");
const QString MapAttributeItem::Item::AttributeType::sConfig = QStringLiteral("config");
const QString MapAttributeItem::Item::AttributeType::sProperty = QStringLiteral("property");
const QString MapAttributeItem::Item::AttributeType::sStatus = QStringLiteral("status");
const QString MapAttributeItem::Item::AttributeType::sCommand = QStringLiteral("command");

int MapAttributeItem::RequestTimeoutMs()
{
    return s_nRequestTimeoutMs.load(std::memory_order_relaxed);
}

void MapAttributeItem::SetRequestTimeoutMs(int nTimeoutMs)
{
    s_nRequestTimeoutMs.store(nTimeoutMs, std::memory_order_relaxed);
}

MapAttributeItem::MapAttributeItem(const QString &sItem, const QString &sAttributeType, ValueType_e valueType)
    : MapAttributeItem(sItem, sAttributeType, valueType, QVariant())
{}

MapAttributeItem::MapAttributeItem(const QString &sItem, const QString &sAttributeType, ValueType_e valueType,
                                   const QVariant &defaultValue)
    : AttributeItem(Shape_e::Leaf), m_sItem(sItem)
{
    BuildDefaultSubItems(sAttributeType, valueType, defaultValue);
}

// Rebuilds a leaf from its saved sub-items: the defaults for its attribute type come first, then
// the saved entries are laid over them. They go straight to Store, so they are not checked against
// the limits again.
MapAttributeItem::MapAttributeItem(const QString &sItem, const SubItemMap_t &subItemMap)
    : AttributeItem(Shape_e::Leaf), m_sItem(sItem)
{
    const QVariant attributeType = subItemMap.value(Item::SubItem::sAttributeType);
    // Without an attribute type there is nothing to choose the defaults by, so the leaf is left
    // with no sub-items and the reason is logged.
    if (attributeType.isNull())
    {
        Utils::LogDebug({s_sFailedToCreateAttributeType, sItem});
        return;
    }

    ValueType_e valueType = Variant;
    const QVariant storedValueType = subItemMap.value(Item::SubItem::sValueType);
    // The saved form may hold the number in another type. One that cannot be converted leaves the
    // leaf a Variant, which takes values as they come.
    if (!storedValueType.isNull() && QMetaType::canConvert(storedValueType.metaType(), QMetaType::fromType<uint>()))
        valueType = ValueType_e(storedValueType.toUInt());

    // Gives the leaf its full set of sub-items even when the saved map lacks some of them.
    BuildDefaultSubItems(attributeType.toString(), valueType, QVariant());

    for (auto it = subItemMap.constBegin(); it != subItemMap.constEnd(); ++it)
    {
        // Writes the number as a quint32 whatever type it was saved in, so the stored sub-item and
        // the cached value type agree.
        if (it.key() == Item::SubItem::sValueType)
            Store(it.key(), quint32(valueType));
        else if (it.key() == Item::SubItem::sRequestedValue)
            continue; // a request from an earlier run has no timer and no device waiting for it
        else if (IsNonFiniteReal(it.value()))
            Store(it.key(), QVariant());
        else
            Store(it.key(), it.value());
    }
}

MapAttributeItem::~MapAttributeItem() = default;

bool MapAttributeItem::Contains(const QString &sSubItem) const
{
    return m_subItemMap.contains(sSubItem);
}

QVariant MapAttributeItem::GetSubItemValue(const QString &sSubItem) const
{
    // Gives a null variant both for a missing sub-item and for one that is present but empty;
    // Contains tells the two apart.
    return m_subItemMap.value(sSubItem);
}

QVariant MapAttributeItem::GetValue() const
{
    return m_pValue ? *m_pValue : QVariant();
}

// The reference avoids a copy but leads into the map, so a caller must not hold it across a write
// to this leaf. A leaf without "value" gives a shared null variant instead.
const QVariant &MapAttributeItem::ValueRef() const
{
    static const QVariant s_null;
    return m_pValue ? *m_pValue : s_null;
}

QVariant MapAttributeItem::GetRequestedValue(bool bFallback) const
{
    // With the fallback a caller sees the value the leaf is heading for: the pending request if
    // there is one, else the current value.
    const QVariant requested = m_subItemMap.value(Item::SubItem::sRequestedValue);
    if (requested.isNull() && bFallback)
        return GetValue();
    return requested;
}

AttributeItem::ValueType_e MapAttributeItem::GetValueType() const
{
    return m_eValueType;
}

QString MapAttributeItem::GetType() const
{
    return m_subItemMap.value(Item::SubItem::sAttributeType).toString();
}

bool MapAttributeItem::IsTypeConfig() const
{
    // Answered from a flag that Store and BuildDefaultSubItems keep up to date, so SetValue can
    // ask without a lookup.
    return m_bConfig;
}

bool MapAttributeItem::IsTypeProperty() const
{
    return GetType() == Item::AttributeType::sProperty;
}

bool MapAttributeItem::IsTypeStatus() const
{
    return GetType() == Item::AttributeType::sStatus;
}

bool MapAttributeItem::IsTypeCommand() const
{
    return GetType() == Item::AttributeType::sCommand;
}

AttributeItem::ValueType_e MapAttributeItem::GetSubItemValueType(const QString &sSubItem) const
{
    if (HasLeafValueType(sSubItem))
        return GetValueType();
    return StoredValueType(Find(m_subItemMap, sSubItem));
}

AttributeItem::SubItemMap_t MapAttributeItem::GetSubItemMap() const
{
    return m_subItemMap;
}

QVariant MapAttributeItem::Convert() const
{
    return QVariant(m_subItemMap);
}

// Brings a value to the leaf's type, or gives null when it is invalid, not finite or of a type
// that cannot be converted. A value type outside the listed ones is treated as String.
QVariant MapAttributeItem::ConvertToValueType(ValueType_e valueType, const QVariant &value) const
{
    if (!value.isValid() || IsNonFiniteReal(value))
        return QVariant();

    QMetaType target;
    switch (valueType)
    {
    case Variant:
        return value;
    case SignedInteger:
        target = QMetaType::fromType<int>();
        break;
    case UnsignedInteger:
        target = QMetaType::fromType<uint>();
        break;
    case Real:
        target = QMetaType::fromType<double>();
        break;
    case Boolean:
        target = QMetaType::fromType<bool>();
        break;
    case DateTime:
        target = QMetaType::fromType<QDateTime>();
        break;
    case String:
    default:
        target = QMetaType::fromType<QString>();
        break;
    }

    if (value.metaType() == target)
        return value;
    // Looks at the types only, not at the content: a text without a number in it still passes for
    // an integer target, and toInt then gives 0.
    if (!QMetaType::canConvert(value.metaType(), target))
        return QVariant();

    switch (target.id())
    {
    case QMetaType::Int:
        return QVariant(value.toInt());
    case QMetaType::UInt:
        return QVariant(value.toUInt());
    case QMetaType::Double: {
        // Checked again after the conversion because a text such as "inf" is not a real beforehand
        // but becomes an infinite one here.
        const double real = value.toReal();
        if (!std::isfinite(real))
            return QVariant();
        return QVariant(real);
    }
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime());
    default:
        return QVariant(value.toString());
    }
}

// Fits a value to the leaf's limits: raise it to the minimum, round it to the nearest step counted
// from that minimum, then cut it to the maximum. Texts are cut to their longest length. A value
// that already fits comes back as it is, with its type unchanged.
QVariant MapAttributeItem::Validate(const QString &sSubItem, const QVariant &value) const
{
    const int nTypeId = value.typeId();
    // The shortcut for the common case: with no limit sub-items a whole number or text cannot be
    // altered below, whichever sub-item it is for.
    if (!m_bHasLimits && IsWholeNumberOrText(nTypeId))
        return value;
    // Limits bind the value and a request for it. The other sub-items, among them the limits
    // themselves, are stored as given.
    if (value.isNull() || (sSubItem != Item::SubItem::sValue && sSubItem != Item::SubItem::sRequestedValue))
        return value;

    switch (RuleFor(nTypeId))
    {
    case Rule_e::SignedNumber: {
        const QVariant *pMin = Limit(Item::SubItem::sValueMin);
        const QVariant *pStep = Limit(Item::SubItem::sValueStep);
        const QVariant *pMax = Limit(Item::SubItem::sValueMax);
        // The value is read as a 32-bit int but worked on in 64 bits, so the distance from the
        // minimum and the rounding up cannot overflow.
        const qint64 original = value.toInt();
        qint64 v = original;
        qint64 base = 0;
        if (IsSet(pMin))
        {
            base = pMin->toInt();
            if (v < base)
                v = base;
        }
        if (IsSet(pStep))
        {
            const qint64 step = pStep->toInt();
            if (step > 0)
            {
                // With minimum 5 and step 10, 22 lies 17 above the minimum, so r is 7 and it goes
                // up to 25. For 20, r is 5, which is exactly half, and it goes down to 15.
                const qint64 r = qint64(std::fmod(double(v - base), double(step)));
                if (r != 0)
                    v = r <= step / 2 ? v - r : v + (step - r);
            }
        }
        // Applied last, so the maximum wins over the step: with minimum 0, step 10 and maximum 25,
        // 28 is rounded to 30 and then cut to 25, which is not on a step.
        if (IsSet(pMax))
        {
            const qint64 max = pMax->toInt();
            if (v > max)
                v = max;
        }
        if (v == original && nTypeId == QMetaType::Int)
            return value;
        // An adjusted value becomes a qlonglong even if an int came in. The comparison is by
        // number, so a short or long that was not altered keeps its own type.
        const QVariant result(qlonglong{v});
        return value == result ? value : result;
    }
    case Rule_e::UnsignedNumber: {
        const QVariant *pMin = Limit(Item::SubItem::sValueMin);
        const QVariant *pStep = Limit(Item::SubItem::sValueStep);
        const QVariant *pMax = Limit(Item::SubItem::sValueMax);
        const quint64 original = value.toUInt();
        quint64 v = original;
        quint64 base = 0;
        if (IsSet(pMin))
        {
            // Raising v to the minimum also guarantees that v - base below cannot wrap around.
            base = pMin->toUInt();
            if (v < base)
                v = base;
        }
        // A step of 0 or below means no step; a negative step must not wrap into a huge one.
        if (IsSet(pStep) && pStep->toDouble() > 0)
        {
            const quint64 step = pStep->toUInt();
            // A fractional step such as 0.4 passes the test above but turns into 0 as a whole
            // number, and fmod by 0 would give NaN.
            if (step > 0)
            {
                const quint64 r = quint64(std::fmod(double(v - base), double(step)));
                if (r != 0)
                    v = r <= (step >> 1) ? v - r : v + (step - r);
            }
        }
        if (IsSet(pMax))
        {
            const quint64 max = pMax->toUInt();
            if (v > max)
                v = max;
        }
        if (v == original && nTypeId == QMetaType::UInt)
            return value;
        const QVariant result(qulonglong{v});
        return value == result ? value : result;
    }
    case Rule_e::RealNumber: {
        // Follows the same order as the whole numbers, but a limit that is not finite is ignored
        // as if it were not set.
        const double original = value.toReal();
        if (!std::isfinite(original))
            return QVariant();
        const QVariant *pMin = Limit(Item::SubItem::sValueMin);
        const QVariant *pStep = Limit(Item::SubItem::sValueStep);
        const QVariant *pMax = Limit(Item::SubItem::sValueMax);
        double v = original;
        double base = 0.0;
        if (IsSet(pMin))
        {
            const double min = pMin->toReal();
            if (std::isfinite(min))
            {
                base = min;
                if (v < min)
                    v = min;
            }
        }
        if (IsSet(pStep))
        {
            const double step = pStep->toReal();
            if (std::isfinite(step) && step > 0.0)
            {
                // With minimum 0 and step 0.5, 1.75 leaves r at 0.25, exactly half a step, and
                // goes down to 1.5.
                const double r = std::fmod(v - base, step);
                if (r != 0.0)
                    v = r <= step * 0.5 ? v - r : v + (step - r);
            }
        }
        if (IsSet(pMax))
        {
            const double max = pMax->toReal();
            if (std::isfinite(max) && v > max)
                v = max;
        }
        // A huge value and a huge minimum of opposite signs make v - base infinite, and fmod then
        // gives NaN. Such a result is turned into null.
        if (!std::isfinite(v))
            return QVariant();
        if (v == original && nTypeId == QMetaType::Double)
            return value;
        const QVariant result(v);
        return value == result ? value : result;
    }
    case Rule_e::Text: {
        const QVariant *pLengthMax = Limit(Item::SubItem::sLengthMax);
        if (!IsSet(pLengthMax))
            return value;
        // The length counts UTF-16 units, as QString does: with a limit of 4, "abcdef" becomes
        // "abcd".
        const qsizetype nLengthMax = pLengthMax->toUInt();
        const QString text = value.toString();
        if (text.size() > nLengthMax)
            return QVariant(text.left(nLengthMax));
        return value;
    }
    case Rule_e::Unchanged:
        return value;
    case Rule_e::Unknown:
        break;
    }
    Utils::LogDebug({s_sUnknownAttributeType, QString::number(nTypeId), m_sItem, sSubItem});
    return value;
}

// Creates a sub-item and refuses to touch one that exists. A value that cannot be converted still
// creates it, holding null, so that later writes find it.
bool MapAttributeItem::AddSubItem(const QString &sSubItem, ValueType_e valueType, const QVariant &value)
{
    if (m_subItemMap.contains(sSubItem))
    {
        Utils::LogDebug({s_sSubItemAlreadyExists, sSubItem});
        return false;
    }
    // Stored as an unsigned number whatever `valueType` says, because Store derives the cached
    // value type from it.
    if (sSubItem == Item::SubItem::sValueType)
        Store(sSubItem, value.toUInt());
    else
        Store(sSubItem, Validate(sSubItem, ConvertToValueType(valueType, value)));
    return true;
}

bool MapAttributeItem::AddSubItem(const QString &sSubItem, ValueType_e valueType)
{
    return AddSubItem(sSubItem, valueType, QVariant());
}

void MapAttributeItem::BuildDefaultSubItems(const QString &sAttributeType, ValueType_e valueType,
                                            const QVariant &defaultValue)
{
    if (m_subItemMap.isEmpty())
    {
        // A new leaf, as every constructor has: the sub-items the calls below would add, with the same
        // values. Leaves of one kind share one default map until their first write copies it (maps are
        // implicitly shared), and a map is built by filing its entries in key order in one pass: an
        // inventory restore builds thousands of leaves of a dozen kinds.
        const bool bConfig = sAttributeType == Item::AttributeType::sConfig;
        // Assigning the map shares its data, so no entry is built or copied until this leaf is
        // first written.
        if (const SubItemMap_t *pShared = SharedDefaults(sAttributeType, valueType, defaultValue))
        {
            m_subItemMap = *pShared;
        }
        else
        {
            // The end position is a hint that fits only when keys arrive in ascending order, as
            // they do below: "attributeType", "failedRequestValue", "lengthMax" and so on to
            // "valueType". A new sub-item belongs at its sorted place; elsewhere the map would
            // still be right, but slower to build.
            const auto file = [this](const QString &sSubItem, const QVariant &value) {
                m_subItemMap.insert(m_subItemMap.cend(), sSubItem, value);
            };
            // "value" is validated before any limit exists, as below.
            const QVariant value = Validate(Item::SubItem::sValue, ConvertToValueType(valueType, defaultValue));
            file(Item::SubItem::sAttributeType,
                 Validate(Item::SubItem::sAttributeType, ConvertToValueType(String, sAttributeType)));
            if (bConfig)
            {
                file(Item::SubItem::sFailedRequestValue, QVariant());
                file(Item::SubItem::sLengthMax, QVariant());
                file(Item::SubItem::sRequestedValue, QVariant());
            }
            file(Item::SubItem::sValue, value);
            if (bConfig)
            {
                file(Item::SubItem::sValueMax, QVariant());
                file(Item::SubItem::sValueMin, QVariant());
                file(Item::SubItem::sValueStep, QVariant());
            }
            file(Item::SubItem::sValueType, QVariant(quint32(valueType)));
            ShareDefaults(sAttributeType, valueType, defaultValue, m_subItemMap);
        }
        // This branch bypasses Store, so the cached members are set by hand. The pointer may lead
        // into data shared with other leaves, which is why writes detach the map and look it up
        // again.
        m_pValue = Find(m_subItemMap, Item::SubItem::sValue);
        m_eValueType = valueType;
        m_bConfig = bConfig;
        m_bHasLimits = bConfig;
        return;
    }
    // A leaf that already has sub-items only gains the ones it lacks; AddSubItem logs and keeps
    // the others.
    AddSubItem(Item::SubItem::sAttributeType, String, sAttributeType);
    AddSubItem(Item::SubItem::sValueType, UnsignedInteger, quint32(valueType));
    AddSubItem(Item::SubItem::sValue, valueType, defaultValue);
    if (sAttributeType == Item::AttributeType::sConfig)
    {
        AddSubItem(Item::SubItem::sFailedRequestValue, Variant);
        AddSubItem(Item::SubItem::sRequestedValue, Variant);
        AddSubItem(Item::SubItem::sLengthMax, Variant);
        AddSubItem(Item::SubItem::sValueMax, Variant);
        AddSubItem(Item::SubItem::sValueMin, Variant);
        AddSubItem(Item::SubItem::sValueStep, Variant);
    }
}

// Returns what the sub-item holds afterwards, or null when there is none. `bChanged` is raised on
// a change but not cleared otherwise, so a caller can pass one flag through several writes and
// notify once.
QVariant MapAttributeItem::SetSubItemValue(const QString &sSubItem, const QVariant &value, bool &bChanged)
{
    const QVariant *pStored = sSubItem == Item::SubItem::sValue ? m_pValue : Find(m_subItemMap, sSubItem);
    if (!pStored)
    {
        Utils::LogDebug({s_sSubItemDoesNotExist, sSubItem});
        return QVariant();
    }
    return WriteSubItem(sSubItem, pStored, value, bChanged);
}

void MapAttributeItem::MergeSubItemValue(const QString &sSubItem, const QVariant &value, bool &bChanged)
{
    // One lookup serves the check and the write.
    const QVariant *pStored = sSubItem == Item::SubItem::sValue ? m_pValue : Find(m_subItemMap, sSubItem);
    if (pStored)
    {
        WriteSubItem(sSubItem, pStored, value, bChanged);
        return;
    }
    // Adds the missing sub-item empty first, so the real value then takes the same path as other
    // writes and raises `bChanged`.
    AddSubItem(sSubItem, Variant, QVariant());
    SetSubItemValue(sSubItem, value, bChanged);
}

// `pStored` must lead into the current map. It is read only before Store, which may copy the map
// and leave the pointer behind.
QVariant MapAttributeItem::WriteSubItem(const QString &sSubItem, const QVariant *pStored, const QVariant &value,
                                        bool &bChanged)
{
    // The stored sub-item gives the value type too, without a second lookup.
    const ValueType_e valueType = HasLeafValueType(sSubItem) ? GetValueType() : StoredValueType(pStored);
    const QVariant newValue = value.isNull() ? QVariant() : Validate(sSubItem, ConvertToValueType(valueType, value));
    // Equal values end here, so an unchanged write neither copies a shared map nor triggers a
    // report. Numbers are equal across types: an int 5 and a qlonglong 5 count as no change.
    if (*pStored == newValue)
        return *pStored;

    Store(sSubItem, newValue);
    bChanged = true;
    // Ties the timer to the stored request, so the places that set or clear "requestedValue"
    // through here need not handle it themselves.
    if (sSubItem == Item::SubItem::sRequestedValue)
        UpdateRequestTimer(!newValue.isNull());
    return newValue;
}

QVariant MapAttributeItem::SetSubItemValue(const QString &sSubItem, const QVariant &value)
{
    bool bChanged = false;
    return SetSubItemValue(sSubItem, value, bChanged);
}

// The direct route for the value itself: it uses the cached pointer and type in place of lookups,
// and keeps the same rules for conversion, comparison and `bChanged` as WriteSubItem.
QVariant MapAttributeItem::StoreValue(const QVariant &value, bool &bChanged)
{
    if (!m_pValue)
        return SetSubItemValue(Item::SubItem::sValue, value, bChanged); // logs the missing sub-item

    // Meter readings arrive as numbers or texts of the leaf's own type, which a leaf without limits
    // stores as they come: conversion and validation would give them back unchanged.
    QVariant newValue;
    if (!m_bHasLimits && HasLeafType(value.typeId(), m_eValueType))
        newValue = value;
    else if (!value.isNull())
        newValue = Validate(Item::SubItem::sValue, ConvertToValueType(m_eValueType, value));
    if (*m_pValue == newValue)
        return *m_pValue;

    // A map a report still shares is copied first, which moves every node; the value is then
    // written in place.
    if (!m_subItemMap.isDetached())
    {
        // After the detach the old pointer still leads into the copy that others hold. Without the
        // new lookup the write below would change their map and not this one.
        m_subItemMap.detach();
        m_pValue = Find(m_subItemMap, Item::SubItem::sValue);
    }
    *const_cast<QVariant *>(m_pValue) = newValue;
    bChanged = true;
    return newValue;
}

QVariant MapAttributeItem::SetValue(const QVariant &value, bool bEmit, bool &bChanged)
{
    // Kept apart from the caller's flag, which may already be raised by an earlier write;
    // otherwise that would look like an answer to the pending request.
    bool bValueChanged = false;
    const QVariant result = StoreValue(value, bValueChanged);
    bChanged = bChanged || bValueChanged;
    // Only a report that changes the value settles a request. With value 20 and request 25,
    // another report of 20 leaves it pending, 25 confirms it, and 22 moves 25 to
    // "failedRequestValue".
    const QVariant requested =
        m_bConfig && bValueChanged ? GetSubItemValue(Item::SubItem::sRequestedValue) : QVariant();
    if (!requested.isNull())
    {
        // The device's report of the requested value confirms the request; a report that changes
        // the value to another one is the device's answer too: the request has failed.
        if (result != requested)
            SetSubItemValue(Item::SubItem::sFailedRequestValue, requested, bChanged);
        // Clearing the request also stops its timer, through WriteSubItem.
        SetSubItemValue(Item::SubItem::sRequestedValue, QVariant(), bChanged);
    }
    // Sent after the last write, so listeners see value and request settled together. A change the
    // caller flagged beforehand is reported here as well.
    if (bChanged && bEmit)
        TellUpdated();
    return result;
}

QVariant MapAttributeItem::SetValue(const QVariant &value)
{
    bool bChanged = false;
    return SetValue(value, true, bChanged);
}

// Starts a request and returns it as stored. The result is null when an earlier request is still
// pending, when the leaf holds the wanted value already, or when nothing could be stored.
QVariant MapAttributeItem::SetRequestedValue(const QVariant &value, bool bEmit, bool &bChanged)
{
    if (!GetSubItemValue(Item::SubItem::sRequestedValue).isNull())
        return QVariant();

    const QVariant current = GetValue();
    const QVariant requested = SetSubItemValue(Item::SubItem::sRequestedValue, value, bChanged);
    // A new request makes the note of the last failed one out of date.
    SetSubItemValue(Item::SubItem::sFailedRequestValue, QVariant(), bChanged);
    // The comparison uses the converted and limited form, so a request that is cut back to the
    // current value needs no answer. Clearing it stops the timer just started, though `bChanged`
    // stays raised.
    if (current == requested)
        SetSubItemValue(Item::SubItem::sRequestedValue, QVariant(), bChanged);
    if (bChanged && bEmit)
        TellUpdated();
    return GetSubItemValue(Item::SubItem::sRequestedValue);
}

QVariant MapAttributeItem::SetRequestedValue(const QVariant &value)
{
    bool bChanged = false;
    return SetRequestedValue(value, true, bChanged);
}

// Shows the form in which SetRequestedValue would store a value, without storing it, so a caller
// can compare beforehand. It is null for a leaf that is not a config leaf.
QVariant MapAttributeItem::RequestForm(const QVariant &value) const
{
    if (!m_bConfig || value.isNull())
        return {};
    return Validate(Item::SubItem::sRequestedValue, ConvertToValueType(GetValueType(), value));
}

void MapAttributeItem::OnRequestTimeout()
{
    const QVariant pending = GetSubItemValue(Item::SubItem::sRequestedValue);
    if (pending.isNull())
        return;
    // The person is told in the window; the log keeps which item and value the device never took.
    Utils::LogInfo({s_sRequestNotConfirmed, m_sItem, pending.toString()});
    // The pending value was copied out above, since clearing the request removes it from the map.
    // Both writes finish before the one report, so no listener sees the value as pending and
    // failed at once.
    bool bChanged = false;
    SetSubItemValue(Item::SubItem::sRequestedValue, QVariant(), bChanged);
    SetSubItemValue(Item::SubItem::sFailedRequestValue, pending, bChanged);
    if (bChanged)
        TellUpdated();
}

void MapAttributeItem::TellUpdated()
{
    // The cast is unchecked, so a relay that is set must be a NestedMapAttributeItem. It is called
    // directly and before the signal. Both receive the map itself; whoever keeps a copy shares its
    // data until this leaf's next write.
    if (m_pRelay != nullptr)
        static_cast<NestedMapAttributeItem *>(m_pRelay)->OnMapAttributeItemUpdated(m_sItem, m_subItemMap);
    Q_EMIT MapAttributeItemUpdated(m_sItem, m_subItemMap);
}

void MapAttributeItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_requestTimer.timerId())
    {
        AttributeItem::timerEvent(event);
        return;
    }
    // The timer would fire again and again if left running. It is stopped before the handling
    // because a listener told there may place a new request, whose timer must keep running.
    m_requestTimer.stop();
    OnRequestTimeout();
}

// Skips the lookup for leaves that have had no limit sub-item. The result may still be a null
// variant, so callers test it with IsSet.
const QVariant *MapAttributeItem::Limit(const QString &sLimit) const
{
    return m_bHasLimits ? Find(m_subItemMap, sLimit) : nullptr;
}

// Writes one sub-item without checks and brings the cached members up to date. Code that changes
// the map elsewhere has to do the same, as StoreValue and BuildDefaultSubItems do.
void MapAttributeItem::Store(const QString &sSubItem, const QVariant &value)
{
    // Only a shared map is copied by the insert (which moves every node); our own keeps its nodes.
    const bool bCopied = !m_subItemMap.isDetached();
    const auto it = m_subItemMap.insert(sSubItem, value);
    if (sSubItem == Item::SubItem::sValue)
    {
        m_pValue = &it.value();
        return;
    }
    // The copy made by the insert left the old pointer in the data others still share, so it is
    // looked up again even though "value" was not written.
    if (bCopied)
        m_pValue = Find(m_subItemMap, Item::SubItem::sValue);
    // The value type and config flag follow what was just stored. The limits flag is only raised
    // here, even by a null limit: it says that limits are worth looking up, not that one is set.
    if (sSubItem == Item::SubItem::sValueType)
        m_eValueType = ValueType_e(value.toUInt());
    else if (sSubItem == Item::SubItem::sAttributeType)
        m_bConfig = value.toString() == Item::AttributeType::sConfig;
    else if (sSubItem == Item::SubItem::sValueMin || sSubItem == Item::SubItem::sValueStep ||
             sSubItem == Item::SubItem::sValueMax || sSubItem == Item::SubItem::sLengthMax)
        m_bHasLimits = true;
}

void MapAttributeItem::UpdateRequestTimer(bool bNewRequest)
{
    // Starting a timer that already runs restarts it, so a replaced request gets the full time.
    // The timeout arrives through timerEvent and therefore needs an event loop on this object's
    // thread.
    if (bNewRequest)
        m_requestTimer.start(RequestTimeoutMs(), Qt::CoarseTimer, this);
    else
        m_requestTimer.stop();
}
} // namespace K7V
