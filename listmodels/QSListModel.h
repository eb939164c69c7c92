#pragma once

#include "QSPatchable.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

/// The keyed list model through which stores publish their records: one row per record, each row a
/// map from item key to value, the record id under the uuid key. Roles come from the keys of the
/// first row that enters the model and grow as later writes bring new keys. A uuid index beside the
/// rows answers indexOf on the uuid key without a scan and refuses a second row with the same uuid.
///
/// GUI thread only. Notifications are delivered directly: handlers of the "about to" notifications
/// still see the rows as they were. Refusals are silent.
class QSListModel : public QAbstractListModel, public QSPatchable
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit QSListModel(QObject *parent = nullptr);
    QSListModel(const QString &key, QObject *parent);
    ~QSListModel() override;

    /// 0 for a valid parent: a list has no child rows.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int count() const;
    /// The row's item under the role's name; invalid for an unknown row, role or item.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString getModelUuidKey() const { return m_uuidKey; }
    QVariantList storage() const { return m_storage; }
    /// Replaces every row at once (a model reset); repeated uuids within `rows` keep the first.
    void setStorage(const QVariantList &rows);

    /// Inserts the rows at `index` in one notification, dropping those whose uuid is present. An
    /// index outside [0, count] is refused.
    void insert(int index, const QVariantList &rows) override;

    using QObject::setProperty;

Q_SIGNALS:
    void countChanged();

public Q_SLOTS:
    /// Appends the row unless its uuid is present.
    void append(QVariantMap value);
    /// Inserts one row at `index` unless its uuid is present; an index outside [0, count] is refused.
    void insert(int index, QVariantMap value);
    void clear();
    void move(int from, int to, int count = 1) override;
    void remove(int i, int count = 1) override;
    /// On the uuid key: the row from the uuid index alone. On any other field: the first row whose
    /// item equals `value`. -1 when nothing matches.
    int indexOf(QString field, QVariant value) const;
    /// Row `i` as a map; empty outside [0, count).
    QVariantMap get(int i) const;
    void setProperty(int index, QString property, QVariant value);
    /// Writes every given key of row `index` (an existing row); refused as a whole when `values`
    /// changes the row's uuid.
    void setProperties(int index, QVariantMap values);
    /// Writes the keys whose values differ into row `index`, or appends at `index` = count; refused
    /// when another row holds the uuid of `data`.
    void set(int index, QVariantMap data) override;
    /// The role's name; "" for an unknown role.
    QString getRoleName(int role) const;
    /// The name's role number; -1 for an unknown name.
    int getRole(QString roleName) const;

protected:
    /// Replaces both role tables by the keys of the row (in the map's key order), from 256 on.
    void setRoleNames(const QVariantMap &row);
    /// Replaces both role tables by the names, in list order, from 256 on.
    void setRoleNames(const QStringList &names);
    /// Gives one new key the next role number.
    void addRoleName(const QString &key);

    bool ModelUuidExist(const QVariantMap &row) const;
    void UpdatelUuidIndexCache(const QVariantMap &row, int index);
    void RemoveUuidIndexCache(const QVariantMap &row);
    /// Moves the row numbers at and after `from` by `delta`. The entries are brought up to date from
    /// the rows' uuids when a row number is next needed, so that a run of patches costs one pass.
    void ShiftUuidIndexCache(int from, int delta);
    /// The rows without those whose uuid is in the index or repeats an earlier one of `rows`.
    QVariantList RemoveDuplicateUuid(const QVariantList &rows) const;

private:
    /// The row's uuid text, or nothing when the row lacks the uuid key.
    std::optional<QString> uuidOf(const QVariantMap &row) const;
    std::optional<QString> uuidOfItem(const QVariant &item) const;
    /// Enters the rows from the first stale one on at their row numbers.
    void refreshUuidIndex() const;

    QHash<int, QByteArray> m_roles;
    QHash<QString, int> m_roleIds;
    /// Absent until the first row with a uuid is entered; dropped by clear and setStorage.
    /// Uuids in the index are exact; the row numbers of rows from m_staleFrom on may be behind.
    mutable std::optional<QHash<QString, int>> m_uuidIndex;
    mutable int m_staleFrom;
    QVariantList m_storage;
    /// The uuid of each row, beside the rows, so that the index is rebuilt without reading rows.
    QList<std::optional<QString>> m_rowUuids;
    QString m_uuidKey;
};
