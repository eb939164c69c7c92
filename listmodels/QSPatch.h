#pragma once

#include <QList>
#include <QSharedDataPointer>
#include <QVariantList>
#include <QVariantMap>

class QDebug;
class QSPatchPriv;

/// One list patch of the diff engine: insert, remove, move or update. An implicitly shared value:
/// copies share their record until one of them is changed. Positions refer to the list as it stands
/// after every earlier patch of the same list has been applied.
class QSPatch
{
public:
    enum Type
    {
        Null = 0,
        Insert = 1,
        Remove = 2,
        Update = 3,
        Move = 4
    };

    QSPatch();
    QSPatch(Type type, int from, int to, int count);
    QSPatch(Type type, int from, int to, int count, const QVariantList &data);
    /// The map becomes a one-element data list.
    QSPatch(Type type, int from, int to, int count, const QVariantMap &data);
    QSPatch(const QSPatch &other);
    QSPatch &operator=(const QSPatch &other);
    ~QSPatch();

    /// A Remove of the rows from .. to.
    static QSPatch createRemove(int from, int to);
    /// An Update of row `index` with the changed fields.
    static QSPatch createUpdate(int index, const QVariantMap &diff);

    Type type() const;
    void setType(const Type &type);
    int from() const;
    void setFrom(int from);
    int to() const;
    void setTo(int to);
    int count() const;
    void setCount(int count);
    /// The data as a list; empty when the patch carries none.
    QVariantList data() const;
    void setData(const QVariantList &data);
    void setData(const QVariantMap &data);
    bool isNull() const;

    /// Whether `other` continues this patch so that both can be one.
    bool canMerge(const QSPatch &other) const;
    /// Merges `other` into this patch when it can; otherwise changes nothing.
    QSPatch &merge(const QSPatch &other);
    /// A merged copy, or a Null patch when the two cannot merge.
    QSPatch merged(const QSPatch &other) const;

    bool operator==(const QSPatch &other) const;
    bool operator!=(const QSPatch &other) const { return !(*this == other); }

private:
    QSharedDataPointer<QSPatchPriv> d;
};

QDebug operator<<(QDebug debug, const QSPatch &patch);
