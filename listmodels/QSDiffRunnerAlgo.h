#pragma once

#include "QSAlgoTypes.h"
#include "QSPatch.h"
#include "QSTree.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// The state of one comparison of the diff engine; made per call and discarded.
class QSDiffRunnerAlgo
{
public:
    QSDiffRunnerAlgo() = default;

    /// The whole comparison: positional without a key field, keyed otherwise.
    QList<QSPatch> compare(const QVariantList &from, const QVariantList &to);
    /// Row i against row i; surplus rows removed one by one at the end, missing ones inserted.
    QList<QSPatch> compareWithoutKey(const QVariantList &from, const QVariantList &to);

    /// Every entry of `after` that `before` lacks or holds with another value, in key order.
    static QVariantMap compareMap(const QVariantMap &before, const QVariantMap &after);

    /// An Insert at `from` of the rows source[from .. to].
    QSPatch createInsertPatch(int from, int to, const QVariantList &source);

    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &keyField) { m_keyField = keyField; }

private:
    void preprocess();
    /// False when a key repeats among the rows after the common prefix; the walk does not end with
    /// such keys, so the caller replaces the rest of both lists instead.
    bool buildHashTable();
    void markItemAtFromList(QSAlgoTypes::Type type, QSAlgoTypes::State &state);
    void markItemAtToList(QSAlgoTypes::Type type, QSAlgoTypes::State &state);
    void appendPatch(const QSPatch &patch, bool merge);
    void appendRemovePatches();
    void appendMovePatch(QSAlgoTypes::MoveOp &moveOp);
    void updateTree();
    QList<QSPatch> combine();
    QString keyOf(const QVariantMap &row) const;

    QVariantList m_from;
    QVariantList m_to;
    QList<QSPatch> m_patches;
    QList<QSPatch> m_updatePatches;
    QHash<QString, QSAlgoTypes::State> m_hash;
    int m_removeStart = -1;
    int m_removeCount = 0;
    int m_insertStart = -1;
    int m_skipped = 0;
    QString m_fromKey;
    QString m_toKey;
    int m_indexF = -1;
    int m_indexT = -1;
    QVariantMap m_fromItem;
    QVariantMap m_toItem;
    QSAlgoTypes::MoveOp m_pendingMove;
    QSTree m_tree;
    QString m_keyField;
    /// The key of each row after the common prefix, read once (index i - skipped).
    QStringList m_fromKeys;
    QStringList m_toKeys;
};
