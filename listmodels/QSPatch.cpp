/*
 * Holds one list patch as a shared record and joins neighbouring patches into one. Reading goes
 * through the shared pointer as it is, while a setter or a merge that writes through it first
 * detaches the record, so other copies keep their values. Both merge() and merged() ask canMerge()
 * first, so the rules there decide what may be joined. The positions and the count are stored as
 * given, without a check that they agree.
 */
#include "QSPatch.h"

#include <QDebug>
#include <QSharedData>

#include <algorithm>

// QSharedData supplies the reference count by which QSharedDataPointer knows that a record must be
// copied before a write.
class QSPatchPriv : public QSharedData
{
public:
    QSPatch::Type type = QSPatch::Null;
    /// A QVariantList, or null for Null, Remove and Move patches.
    QVariant data;
    int from = 0;
    // For a Move, merging treats this as the destination of the first moved row, not as the end of
    // a range.
    int to = 0;
    int count = 0;
};

QSPatch::QSPatch() : d(new QSPatchPriv)
{
}

QSPatch::QSPatch(Type type, int from, int to, int count) : d(new QSPatchPriv)
{
    d->type = type;
    d->from = from;
    d->to = to;
    d->count = count;
}

QSPatch::QSPatch(Type type, int from, int to, int count, const QVariantList &data) : QSPatch(type, from, to, count)
{
    d->data = data;
}

QSPatch::QSPatch(Type type, int from, int to, int count, const QVariantMap &data)
    : QSPatch(type, from, to, count, QVariantList{data})
{
}

// Defaulted here because QSPatchPriv is complete in this place; the header only declares it, and
// the shared pointer needs the full type to copy or delete the record.
QSPatch::QSPatch(const QSPatch &other) = default;
QSPatch &QSPatch::operator=(const QSPatch &other) = default;
QSPatch::~QSPatch() = default;

QSPatch QSPatch::createRemove(int from, int to)
{
    // Both ends are included: createRemove(2, 4) covers three rows.
    return QSPatch(Remove, from, to, to - from + 1);
}

QSPatch QSPatch::createUpdate(int index, const QVariantMap &diff)
{
    return QSPatch(Update, index, index, 1, diff);
}

QSPatch::Type QSPatch::type() const
{
    return d->type;
}

void QSPatch::setType(const Type &type)
{
    d->type = type;
}

int QSPatch::from() const
{
    return d->from;
}

void QSPatch::setFrom(int from)
{
    d->from = from;
}

int QSPatch::to() const
{
    return d->to;
}

void QSPatch::setTo(int to)
{
    d->to = to;
}

int QSPatch::count() const
{
    return d->count;
}

void QSPatch::setCount(int count)
{
    d->count = count;
}

QVariantList QSPatch::data() const
{
    return d->data.toList();
}

void QSPatch::setData(const QVariantList &data)
{
    d->data = data;
}

void QSPatch::setData(const QVariantMap &data)
{
    d->data = QVariantList{data};
}

bool QSPatch::isNull() const
{
    return d->type == Null;
}

bool QSPatch::canMerge(const QSPatch &other) const
{
    if (type() != other.type())
        return false;
    switch (type())
    {
    case Remove:
        return other.to() + 1 == from() || other.from() - 1 == to();
    case Move:
        // Both positions must continue by the count: moving one row from 5 to 0 and then one from
        // 6 to 1 equals moving two rows from 5 to 0, so merge() only adds the counts.
        return other.from() == from() + count() && other.to() == to() + count();
    case Insert:
        return other.from() == from() || other.from() == to() + 1;
    // Update and Null patches never merge.
    default:
        return false;
    }
}

QSPatch &QSPatch::merge(const QSPatch &other)
{
    if (!canMerge(other))
        return *this;
    switch (type())
    {
    case Remove:
        d->from = std::min(from(), other.from());
        d->to = std::max(to(), other.to());
        // Uses the two ends just written, so it has to come last: 5..6 merged with 3..4 gives 3..6
        // and a count of 4.
        d->count = d->to - d->from + 1;
        break;
    case Move:
        d->count += other.count();
        break;
    case Insert:
    {
        QVariantList rows = data();
        rows.append(other.data());
        d->data = rows;
        // The end and the count follow from the joined rows, not from the old numbers: two rows at
        // 2..3 plus one at 4 give 2 + 3 - 1 = 4.
        d->to = d->from + int(rows.size()) - 1;
        d->count = int(rows.size());
        break;
    }
    default:
        break;
    }
    return *this;
}

QSPatch QSPatch::merged(const QSPatch &other) const
{
    if (!canMerge(other))
        return QSPatch();
    // The copy shares this patch's record until merge() writes to it, so this patch stays
    // unchanged.
    QSPatch copy(*this);
    return copy.merge(other);
}

bool QSPatch::operator==(const QSPatch &other) const
{
    // Compares contents, not records. Null data and an empty list count as equal, because data()
    // returns an empty list for both.
    return type() == other.type() && data() == other.data() && from() == other.from() && to() == other.to() &&
           count() == other.count();
}

QDebug operator<<(QDebug debug, const QSPatch &patch)
{
    switch (patch.type())
    {
    case QSPatch::Insert:
        debug << QStringLiteral("Insert from %1 to %2 with %3").arg(patch.from()).arg(patch.to()).arg(patch.count())
              << patch.data();
        break;
    case QSPatch::Remove:
        debug << QStringLiteral("Remove from %1 to %2 with %3").arg(patch.from()).arg(patch.to()).arg(patch.count());
        break;
    case QSPatch::Move:
        debug << QStringLiteral("Move from %1 to %2 with %3").arg(patch.from()).arg(patch.to()).arg(patch.count());
        break;
    case QSPatch::Update:
        debug << QStringLiteral("Update %12").arg(patch.from()) << patch.data();
        break;
    default:
        debug << "Null";
        break;
    }
    return debug;
}
