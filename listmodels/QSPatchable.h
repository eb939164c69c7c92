#pragma once

#include <QVariantList>
#include <QVariantMap>

/// What the diff engine needs of a list to apply its patches to it. No virtual destructor: nothing is
/// ever deleted through this interface.
class QSPatchable
{
public:
    /// Inserts the rows so that the first one stands at `index`.
    virtual void insert(int index, const QVariantList &rows) = 0;
    /// Moves the `count` rows that start at `from` so that they start at `to`.
    virtual void move(int from, int to, int count) = 0;
    /// Removes `count` rows from `index` on.
    virtual void remove(int index, int count) = 0;
    /// Writes the items of `data` into row `index`, or appends a row when `index` is the count.
    virtual void set(int index, QVariantMap data) = 0;

protected:
    ~QSPatchable() = default;
};
