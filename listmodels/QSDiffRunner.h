#pragma once

#include "QSPatch.h"
#include "QSPatchable.h"

#include <QList>
#include <QString>
#include <QVariantList>

/// Turns one list of rows (maps) into another by a short list of patches, and applies such a list to
/// a QSPatchable. Rows are matched by the value of `keyField`, or by position when it is empty.
class QSDiffRunner
{
public:
    QSDiffRunner() = default;

    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &keyField) { m_keyField = keyField; }

    /// The patches that turn `from` into `to`: structural patches in walk order, then the updates.
    QList<QSPatch> compare(const QVariantList &from, const QVariantList &to);

    /// Applies the patches in order through the patchable's own operations (and its own bounds
    /// rules). Always true.
    bool patch(QSPatchable *patchable, const QList<QSPatch> &patches) const;

private:
    QString m_keyField;
};
