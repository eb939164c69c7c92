/*
 * Stores rows as variant maps and answers views through roles derived from the field names. Rows
 * that arrive with a uuid already held are dropped. m_rowUuids runs parallel to m_storage, and an
 * index maps each uuid to its row. Changes that shift rows merely lower m_staleFrom, the first row
 * whose index number may be out of date, and look-ups that need a number refresh from there. A new
 * mutator has to change storage and uuids together, between the begin and end calls.
 */
#include "QSListModel.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
const QString s_szModelUuidDefault = QStringLiteral("modelUuid");
// Larger than any row, so std::min with a changed row takes that row.
constexpr int s_nIndexFresh = std::numeric_limits<int>::max();
} // namespace

QSListModel::QSListModel(QObject *parent) : QSListModel(s_szModelUuidDefault, parent) {}

QSListModel::QSListModel(const QString &key, QObject *parent)
    : QAbstractListModel(parent), m_staleFrom(s_nIndexFresh), m_uuidKey(key)
{}

QSListModel::~QSListModel() = default;

int QSListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_storage.size());
}

int QSListModel::count() const
{
    return int(m_storage.size());
}

QVariant QSListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= count())
        return QVariant();
    const auto found = m_roleKeys.constFind(role);
    if (found == m_roleKeys.cend())
        return QVariant();
    const QVariant &item = m_storage.at(row);
    // Reading through the pointer avoids copying the map for each cell; other types go through a
    // conversion.
    if (item.metaType() == QMetaType::fromType<QVariantMap>())
        return static_cast<const QVariantMap *>(item.constData())->value(found.value());
    return item.toMap().value(found.value());
}

QHash<int, QByteArray> QSListModel::roleNames() const
{
    return m_roles;
}

void QSListModel::setStorage(const QVariantList &rows)
{
    if (m_roles.isEmpty() && !rows.isEmpty())
        setRoleNames(rows.first().toMap());
    const int before = count();
    beginResetModel();
    // The index has to go before the filter runs, since RemoveDuplicateUuid() also drops rows
    // whose uuid the index holds; an incoming row that is already in the model would be lost.
    m_uuidIndex.reset();
    m_staleFrom = s_nIndexFresh;
    m_storage = RemoveDuplicateUuid(rows);
    m_rowUuids.clear();
    m_rowUuids.reserve(m_storage.size());
    for (int i = 0; i < m_storage.size(); ++i)
    {
        m_rowUuids.append(uuidOfItem(m_storage.at(i)));
        UpdatelUuidIndexCache(m_storage.at(i).toMap(), i);
    }
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void QSListModel::append(QVariantMap value)
{
    if (ModelUuidExist(value))
        return;
    if (m_roles.isEmpty())
        setRoleNames(value);
    const int n = count();
    beginInsertRows(QModelIndex(), n, n);
    UpdatelUuidIndexCache(value, n);
    m_storage.append(value);
    m_rowUuids.append(uuidOf(value));
    endInsertRows();
    emit countChanged();
}

void QSListModel::insert(int index, QVariantMap value)
{
    if (index < 0 || index > count())
        return;
    if (ModelUuidExist(value))
        return;
    if (m_roles.isEmpty())
        setRoleNames(value);
    beginInsertRows(QModelIndex(), index, index);
    m_storage.insert(index, value);
    m_rowUuids.insert(index, uuidOf(value));
    ShiftUuidIndexCache(index, +1);
    UpdatelUuidIndexCache(value, index);
    endInsertRows();
    emit countChanged();
}

void QSListModel::insert(int index, const QVariantList &rows)
{
    if (index < 0 || index > count() || rows.isEmpty())
        return;
    if (rows.size() == 1)
    {
        insert(index, rows.first().toMap());
        return;
    }
    if (m_roles.isEmpty())
        setRoleNames(rows.first().toMap());
    const QVariantList kept = RemoveDuplicateUuid(rows);
    const int n = int(kept.size());
    if (n == 0)
        return;
    // Views are told of the kept rows alone: three rows of which one has a known uuid announce
    // two.
    beginInsertRows(QModelIndex(), index, index + n - 1);
    // The rows before `index` keep their places; the kept rows follow, then the former tail, each
    // entered at its new row number.
    m_storage.insert(index, n, QVariant());
    std::copy(kept.cbegin(), kept.cend(), m_storage.begin() + index);
    m_rowUuids.insert(index, n, std::nullopt);
    for (int i = 0; i < n; ++i)
    {
        const std::optional<QString> uuid = uuidOfItem(kept.at(i));
        m_rowUuids[index + i] = uuid;
        // The kept rows enter the index at once, so that the next append, insert or set finds them
        // before any look-up has refreshed it.
        if (uuid)
        {
            if (!m_uuidIndex)
                m_uuidIndex.emplace();
            m_uuidIndex->insert(*uuid, index + i);
        }
    }
    // The former tail is entered at its new numbers with the next refresh.
    ShiftUuidIndexCache(index, n);
    endInsertRows();
    emit countChanged();
}

void QSListModel::clear()
{
    // Without this, an empty list would announce the range 0 to -1. The roles outlive the rows.
    if (m_storage.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    m_storage.clear();
    m_rowUuids.clear();
    m_uuidIndex.reset();
    m_staleFrom = s_nIndexFresh;
    endRemoveRows();
    emit countChanged();
}

void QSListModel::move(int from, int to, int count)
{
    if (count < 1)
        return;
    if (from > to)
    {
        // Move the rows that the block passes over the other way instead.
        const int passed = from - to;
        // A move of row 5 to 2 becomes a move of the three rows 2 to 4 to start at 3. After the
        // swap to + count is still the end of the whole span, so the bounds test below fits both
        // directions.
        from = to;
        to = to + count;
        count = passed;
    }
    const int n = this->count();
    if (from == to || from + count > n || to + count > n || from < 0 || to < 0)
        return;
    // Qt wants the row before which the block lands, counted before the move, hence to + count: 6
    // for rows 2 to 4 moving to 3.
    beginMoveRows(QModelIndex(), from, from + count - 1, QModelIndex(), to + count);
    // Rotating brings the rows behind the block to `from` and leaves the block starting at `to`;
    // the uuids take the same turn to stay parallel.
    std::rotate(m_storage.begin() + from, m_storage.begin() + from + count, m_storage.begin() + to + count);
    std::rotate(m_rowUuids.begin() + from, m_rowUuids.begin() + from + count, m_rowUuids.begin() + to + count);
    // Every row of the span gets a new number: entered with the next refresh.
    m_staleFrom = std::min(m_staleFrom, from);
    endMoveRows();
}

void QSListModel::remove(int i, int count)
{
    if (count < 1 || i < 0 || i + count > this->count())
        return;
    beginRemoveRows(QModelIndex(), i, i + count - 1);
    // The uuids leave the index while m_rowUuids still holds them; a leftover entry would make a
    // later insert of that row look like a duplicate.
    for (int k = 0; k < count; ++k)
    {
        if (m_uuidIndex && m_rowUuids.at(i + k))
            m_uuidIndex->remove(*m_rowUuids.at(i + k));
    }
    m_storage.remove(i, count);
    m_rowUuids.remove(i, count);
    // The tail now begins at i: removing three rows at 2 passes 5 and -3, so renumbering starts at
    // 2.
    ShiftUuidIndexCache(i + count, -count);
    endRemoveRows();
    emit countChanged();
}

int QSListModel::indexOf(QString field, QVariant value) const
{
    if (field == m_uuidKey)
    {
        if (!m_uuidIndex)
            return -1;
        refreshUuidIndex();
        // Uuids are compared as text, so the number 7 finds the string 7; other fields are
        // compared as variants in a scan for the first match.
        const auto found = m_uuidIndex->constFind(value.toString());
        if (found == m_uuidIndex->cend())
            return -1;
        return (found.value() >= 0 && found.value() < count()) ? found.value() : -1;
    }
    for (int i = 0; i < m_storage.size(); ++i)
    {
        const QVariantMap row = m_storage.at(i).toMap();
        const auto found = row.constFind(field);
        if (found != row.cend() && found.value() == value)
            return i;
    }
    return -1;
}

QVariantMap QSListModel::get(int i) const
{
    if (i < 0 || i >= count())
        return QVariantMap();
    return m_storage.at(i).toMap();
}

void QSListModel::setProperty(int index, QString property, QVariant value)
{
    setProperties(index, QVariantMap{{property, value}});
}

void QSListModel::setProperties(int index, QVariantMap values)
{
    if (index < 0 || index >= count())
        return;
    const auto uuid = values.constFind(m_uuidKey);
    // A write that would change the uuid is refused whole, which is why no index update follows.
    // The same uuid may be included and is left out of the write.
    if (uuid != values.cend() && uuid.value() != m_storage.at(index).toMap().value(m_uuidKey))
        return;
    QList<int> roles;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        if (it.key() == m_uuidKey)
            continue;
        if (!m_roleIds.contains(it.key()))
            addRoleName(it.key());
        roles.append(m_roleIds.value(it.key()));
    }
    // The row leaves the storage while it is written, so that a write copies only what it replaces,
    // not the whole row map (a meter report touches a few roles of a row of sixty).
    QVariantMap row = std::exchange(m_storage[index], QVariant()).toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        if (it.key() != m_uuidKey)
            row.insert(it.key(), it.value());
    }
    m_storage[index] = std::move(row);
    const QModelIndex changed = this->index(index, 0);
    emit dataChanged(changed, changed, roles);
}

void QSListModel::set(int index, QVariantMap data)
{
    if (index < 0 || index > count())
        return;
    if (ModelUuidExist(data))
    {
        refreshUuidIndex();
        // A known uuid is accepted only in its own row, and its number is current only after the
        // refresh. With the uuid at row 4, set() on row 2 does nothing.
        if (m_uuidIndex->value(*uuidOf(data)) != index)
            return;
    }
    if (index == count())
    {
        append(data);
        return;
    }
    const QVariantMap before = m_storage.at(index).toMap();
    QVariantMap row = before;
    QList<int> roles;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
    {
        const auto found = row.constFind(it.key());
        if (found != row.cend() && found.value() == it.value())
            continue;
        if (!m_roleIds.contains(it.key()))
            addRoleName(it.key());
        roles.append(m_roleIds.value(it.key()));
        row.insert(it.key(), it.value());
    }
    // The merged row may bring a new uuid, so the old one is taken out first; otherwise it would
    // keep pointing at this row and block its reuse.
    RemoveUuidIndexCache(before);
    m_storage[index] = row;
    m_rowUuids[index] = uuidOf(row);
    UpdatelUuidIndexCache(row, index);
    const QModelIndex changed = this->index(index, 0);
    emit dataChanged(changed, changed, roles);
}

QString QSListModel::getRoleName(int role) const
{
    const auto found = m_roles.constFind(role);
    return found == m_roles.cend() ? QString() : QString::fromUtf8(found.value());
}

int QSListModel::getRole(QString roleName) const
{
    return m_roleIds.value(roleName, -1);
}

void QSListModel::setRoleNames(const QVariantMap &row)
{
    setRoleNames(row.keys());
}

// The three tables must stay in step: names for views, name to role for writes, role to name for
// data(). Roles count up from Qt::UserRole in the given order; a map delivers its keys sorted, so
// fields b and a get a = 256 and b = 257.
void QSListModel::setRoleNames(const QStringList &names)
{
    m_roles.clear();
    m_roleIds.clear();
    m_roleKeys.clear();
    int role = Qt::UserRole;
    for (const QString &name : names)
    {
        m_roles.insert(role, name.toUtf8());
        m_roleIds.insert(name, role);
        m_roleKeys.insert(role, name);
        ++role;
    }
}

void QSListModel::addRoleName(const QString &key)
{
    int role = Qt::UserRole;
    // Takes the highest role plus one, so roles already given out keep their numbers: after 256 to
    // 258 comes 259.
    if (!m_roles.isEmpty())
        role = *std::max_element(m_roles.keyBegin(), m_roles.keyEnd()) + 1;
    m_roles.insert(role, key.toUtf8());
    m_roleIds.insert(key, role);
    m_roleKeys.insert(role, key);
}

std::optional<QString> QSListModel::uuidOf(const QVariantMap &row) const
{
    const auto found = row.constFind(m_uuidKey);
    if (found == row.cend())
        return std::nullopt;
    return found.value().toString();
}

// Asks whether the uuid is present, not where, so outdated row numbers do no harm here and no
// refresh is needed.
bool QSListModel::ModelUuidExist(const QVariantMap &row) const
{
    if (row.isEmpty() || !m_uuidIndex)
        return false;
    const auto uuid = uuidOf(row);
    return uuid && m_uuidIndex->contains(*uuid);
}

void QSListModel::UpdatelUuidIndexCache(const QVariantMap &row, int index)
{
    if (row.isEmpty())
        return;
    const auto uuid = uuidOf(row);
    if (!uuid)
        return;
    if (!m_uuidIndex)
        m_uuidIndex.emplace();
    m_uuidIndex->insert(*uuid, index);
}

void QSListModel::RemoveUuidIndexCache(const QVariantMap &row)
{
    if (!m_uuidIndex || m_uuidIndex->isEmpty())
        return;
    const auto uuid = uuidOf(row);
    if (uuid)
        m_uuidIndex->remove(*uuid);
}

void QSListModel::ShiftUuidIndexCache(int from, int delta)
{
    // Without an index no row has a uuid, so there is nothing to renumber.
    if (!m_uuidIndex || delta == 0)
        return;
    m_staleFrom = std::min(m_staleFrom, std::max(from + std::min(delta, 0), 0));
}

// Renumbers the rows from the first stale one on, once for however many changes came before: ten
// inserts at the top cost a single pass at the next look-up. Inserting overwrites the old number
// of a uuid.
void QSListModel::refreshUuidIndex() const
{
    if (m_staleFrom == s_nIndexFresh)
        return;
    for (int i = m_staleFrom; i < m_rowUuids.size(); ++i)
    {
        const auto &uuid = m_rowUuids.at(i);
        if (uuid)
        {
            if (!m_uuidIndex)
                m_uuidIndex.emplace();
            m_uuidIndex->insert(*uuid, i);
        }
    }
    m_staleFrom = s_nIndexFresh;
}

std::optional<QString> QSListModel::uuidOfItem(const QVariant &item) const
{
    if (!item.canConvert<QVariantMap>())
        return std::nullopt;
    const QVariantMap row = item.toMap();
    if (row.isEmpty())
        return std::nullopt;
    return uuidOf(row);
}

QVariantList QSListModel::RemoveDuplicateUuid(const QVariantList &rows) const
{
    QVariantList kept;
    kept.reserve(rows.size());
    QSet<QString> seen;
    for (const QVariant &item : rows)
    {
        if (!item.canConvert<QVariantMap>())
        {
            kept.append(item);
            continue;
        }
        const auto uuid = uuidOf(item.toMap());
        if (!uuid)
        {
            kept.append(item);
            continue;
        }
        // The first row with a uuid wins, and one already in the model wins over both: with a in
        // the index, the rows a, b, b, c leave b, c.
        if ((m_uuidIndex && m_uuidIndex->contains(*uuid)) || seen.contains(*uuid))
            continue;
        seen.insert(*uuid);
        kept.append(item);
    }
    return kept;
}
