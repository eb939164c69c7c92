/*
 * Collects the wrong values met while a file is loaded into a list per thread, counting all that
 * are reported but keeping text for the first few. Scope objects switch the checks on or off, name
 * the current place or set a separate list up; their destructors undo this, so they must end in
 * reverse order on the thread that made them. The two Check functions walk entries against a
 * schema, let IsWrongValue judge them and hand the bad ones to Report. Take then moves the result
 * out, for Summary or for Add on another thread.
 */
#include "LoadProblems.h"

#include "Attributes.h"
#include "MapAttributeItem.h"
#include "UtilsJson.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <utility>

namespace K7V
{
namespace
{
constexpr qsizetype s_nFoundLength = 60;

struct ThreadState_t
{
    // A depth, not a flag: the end of an inner Collecting leaves the outer one in force.
    int nCollecting = 0;
    QString sPlace;
    QStringList listed;
    int nCount = 0;
};

ThreadState_t &State()
{
    // Made at a thread's first call and destroyed with the thread, so no lock is needed, and a
    // list nobody took by then is lost.
    thread_local ThreadState_t state;
    return state;
}

// The number a value gives (a number, or a text that is one); std::nullopt otherwise.
std::optional<double> NumberOf(const QVariant &value)
{
    bool bOk = false;
    double dNumber = 0.0;
    if (Utils::IsNumberType(value.typeId()))
    {
        dNumber = value.toDouble(&bOk);
    }
    else if (value.typeId() == QMetaType::QString)
    {
        const QString text = value.toString().trimmed();
        // Reads by the C locale whatever the user's settings: "6.5" is a number, "6,5" is not.
        dNumber = text.toDouble(&bOk);
        if (!bOk)
        {
            // Whole numbers beyond a double's exact range are still whole numbers.
            dNumber = double(text.toLongLong(&bOk));
        }
    }
    // The texts "nan" and "inf" convert without an error, so they have to be turned away here.
    if (!bOk || !std::isfinite(dNumber))
        return std::nullopt;
    return dNumber;
}

bool IsWholeIn(const QVariant &value, double dMin, double dMax)
{
    const std::optional<double> number = NumberOf(value);
    // 12.0 and the text "12" pass, 12.5 does not; both bounds are included.
    return number && std::trunc(*number) == *number && *number >= dMin && *number <= dMax;
}
} // namespace

LoadProblems::Collecting::Collecting()
{
    ++State().nCollecting;
}

LoadProblems::Collecting::~Collecting()
{
    --State().nCollecting;
}

// Zero switches the checks off at whatever depth they were. A Collecting made inside counts up
// from zero and must end before this object, whose destructor overwrites the depth.
LoadProblems::Paused::Paused() : m_nCollecting(std::exchange(State().nCollecting, 0))
{
}

LoadProblems::Paused::~Paused()
{
    State().nCollecting = m_nCollecting;
}

LoadProblems::Apart::Apart(bool bCollecting)
{
    ThreadState_t &state = State();
    // The thread starts over with an empty place and list, so what is found here does not use up
    // the outer list's few lines.
    m_nCollecting = std::exchange(state.nCollecting, bCollecting ? 1 : 0);
    m_sPlace = std::exchange(state.sPlace, QString());
    m_listed = std::exchange(state.listed, {});
    m_nCount = std::exchange(state.nCount, 0);
}

LoadProblems::Apart::~Apart()
{
    ThreadState_t &state = State();
    // Overwrites whatever is still in the separate list, so Take has to be called before this
    // object ends.
    state.nCollecting = m_nCollecting;
    state.sPlace = std::move(m_sPlace);
    state.listed = std::move(m_listed);
    state.nCount = m_nCount;
}

LoadProblems LoadProblems::Apart::Take()
{
    // Takes the calling thread's present list, which is this object's only on the thread that made
    // it and while no inner Apart lives.
    return LoadProblems::Take();
}

LoadProblems::Place::Place(const QString &sWhere) : m_sPrevious(State().sPlace)
{
    // An inner place replaces the outer one and is not joined to it, so the text has to name the
    // whole place.
    State().sPlace = sWhere;
}

LoadProblems::Place::~Place()
{
    State().sPlace = m_sPrevious;
}

bool LoadProblems::IsCollecting()
{
    return State().nCollecting > 0;
}

void LoadProblems::Report(const QString &sKey, const QVariant &found)
{
    ThreadState_t &state = State();
    if (state.nCollecting <= 0)
        return;
    // Counted before the limit is tested: eight reports leave five lines and a count of 8.
    ++state.nCount;
    if (state.listed.size() >= s_nListed)
        return;
    QString line = state.sPlace;
    // With the place "row 7", the key "frequency" and the text abc, the line reads: row 7,
    // frequency: "abc". Without a place it starts at the key.
    if (!sKey.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + sKey;
    line += QStringLiteral(": ") + FoundText(found);
    state.listed.append(line);
}

QString LoadProblems::FoundText(const QVariant &found)
{
    QString text;
    const int nTypeId = found.typeId();
    if (nTypeId == QMetaType::QString)
        text = QLatin1Char('"') + found.toString() + QLatin1Char('"');
    else if (nTypeId == QMetaType::QVariantList || nTypeId == QMetaType::QVariantMap)
        text = QString::fromUtf8(QJsonDocument::fromVariant(found).toJson(QJsonDocument::Compact));
    else if (nTypeId == QMetaType::Bool)
        text = found.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (!found.isValid() || found.isNull())
        text = QStringLiteral("null");
    else
        text = found.toString();
    // A longer text keeps 59 characters plus the ellipsis, 60 in all. The quotes count too, and
    // the closing one is cut off.
    if (text.size() > s_nFoundLength)
        text = text.left(s_nFoundLength - 1) + QChar(0x2026);
    return text;
}

bool LoadProblems::IsWrongValue(const QVariant &value, AttributeItem::ValueType_e valueType)
{
    const int nTypeId = value.typeId();
    if (!value.isValid() || value.isNull())
        return false;
    // Has to come before the test for lists and maps, which a Variant leaf may hold.
    if (valueType == AttributeItem::Variant)
        return false;
    if (nTypeId == QMetaType::QVariantList || nTypeId == QMetaType::QVariantMap)
        return true;
    switch (valueType)
    {
    case AttributeItem::Real:
        // A bool is refused by its type, as QVariant itself would convert true to 1.
        return nTypeId == QMetaType::Bool || !NumberOf(value);
    case AttributeItem::SignedInteger:
        // 3000000000 is wrong here, being above 2147483647, but right for an unsigned leaf, where
        // -1 is wrong.
        return nTypeId == QMetaType::Bool ||
               !IsWholeIn(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    case AttributeItem::UnsignedInteger:
        return nTypeId == QMetaType::Bool || !IsWholeIn(value, 0.0, double(std::numeric_limits<uint>::max()));
    case AttributeItem::Boolean: {
        if (nTypeId == QMetaType::Bool)
            return false;
        if (nTypeId == QMetaType::QString)
        {
            // Case and outer blanks do not matter and an empty text passes: " TRUE " is accepted,
            // "yes" is reported.
            const QString text = value.toString().trimmed().toLower();
            return !(text.isEmpty() || text == QLatin1String("true") || text == QLatin1String("false") ||
                     text == QLatin1String("0") || text == QLatin1String("1"));
        }
        const std::optional<double> number = NumberOf(value);
        return !number || (*number != 0.0 && *number != 1.0);
    }
    case AttributeItem::DateTime:
        return !(nTypeId == QMetaType::QDateTime ||
                 (nTypeId == QMetaType::QString && value.toDateTime().isValid()));
    case AttributeItem::String:
        // Numbers and bools pass because they have a plain text form.
        return !(nTypeId == QMetaType::QString || nTypeId == QMetaType::Bool || Utils::IsNumberType(nTypeId));
    case AttributeItem::Variant:
        break;
    }
    return false;
}

void LoadProblems::CheckSavedForm(const Attributes &schema, const QVariantMap &form)
{
    if (!IsCollecting())
        return;
    for (auto it = form.cbegin(); it != form.cend(); ++it)
    {
        // One lookup per entry: a record has every leaf checked.
        const QSharedPointer<AttributeItem> pItem = schema.GetAttributeItem(it.key());
        if (!pItem)
            continue;
        const QVariant &entry = it.value();
        if (entry.isNull())
            continue;
        if (pItem->GetShape() == AttributeItem::Shape_e::MapList)
        {
            if (entry.typeId() != QMetaType::QVariantList)
                Report(it.key(), entry);
            continue;
        }
        if (entry.typeId() != QMetaType::QVariantMap)
        {
            Report(it.key(), entry);
            continue;
        }
        // The type test above makes this cast valid; it reads the map in place instead of copying
        // it for each entry.
        const QVariant value = static_cast<const QVariantMap *>(entry.constData())->value(
            MapAttributeItem::Item::SubItem::sValue);
        // Only an item of Leaf shape may be cast to MapAttributeItem. The others are judged as
        // Variant, which accepts whatever value they hold.
        const auto valueType = pItem->GetShape() == AttributeItem::Shape_e::Leaf
                                   ? static_cast<const MapAttributeItem *>(pItem.data())->GetValueType()
                                   : AttributeItem::Variant;
        if (IsWrongValue(value, valueType))
            Report(it.key(), value);
    }
}

void LoadProblems::CheckPlainValues(const Attributes &schema, const QVariantMap &values)
{
    if (!IsCollecting())
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        // Keys the schema lacks and its map lists are passed over before a value type is asked
        // for.
        if (schema.Contains(it.key()) && !schema.GetMapList(it.key()) &&
            IsWrongValue(it.value(), schema.GetValueType(it.key())))
            Report(it.key(), it.value());
    }
}

void LoadProblems::Add(const LoadProblems &problems)
{
    ThreadState_t &state = State();
    if (state.nCollecting <= 0 || problems.IsEmpty())
        return;
    // The full count is added even when lines no longer fit: 3 found here and 6 apart give a count
    // of 9 and five lines.
    state.nCount += problems.m_nCount;
    for (const QString &line : problems.m_listed)
    {
        if (state.listed.size() >= s_nListed)
            break;
        state.listed.append(line);
    }
}

LoadProblems LoadProblems::Take()
{
    ThreadState_t &state = State();
    LoadProblems problems;
    // Depth and place stay as they are, so collecting goes on into an empty list.
    problems.m_listed = std::exchange(state.listed, {});
    problems.m_nCount = std::exchange(state.nCount, 0);
    return problems;
}

bool LoadProblems::IsEmpty() const
{
    return m_nCount == 0;
}

int LoadProblems::Count() const
{
    return m_nCount;
}

QString LoadProblems::Summary() const
{
    QString text = m_listed.join(QLatin1Char('\n'));
    // Eight problems with five lines end in "and 3 more"; with none the text is empty.
    if (m_nCount > m_listed.size())
        text += QStringLiteral("\nand %1 more").arg(m_nCount - m_listed.size());
    return text;
}
} // namespace K7V
