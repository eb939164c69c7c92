#pragma once

#include "RoleSorter.h"

namespace qqsfpm
{
/// Orders rows by how long before `now` the time in one role (or in its `subKey` entry) lies, in the
/// steps a person reads it: under a minute, whole minutes under an hour, whole hours under a day,
/// whole days. Rows in the same step are left to the next sorter. A row without a time counts as
/// older than every other. `now` is milliseconds since the epoch; setting it sorts again.
class AgeSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY nowChanged)

public:
    using RoleSorter::RoleSorter;

    double now() const { return m_now; }
    void setNow(double now);

    /// The step of an age of `ageMs` milliseconds, in minutes: 0 under a minute, then whole minutes,
    /// whole hours (60 each) or whole days (1440 each). A negative age is under a minute.
    static qint64 StepMinutes(qint64 ageMs);

    /// The step (as `StepMinutes`) of `time` (a date and time, or milliseconds since the epoch)
    /// seen at `now`; -1 when `time` holds no time.
    Q_INVOKABLE double stepOf(const QVariant &time, double now) const;

Q_SIGNALS:
    void nowChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    double m_now = 0;
};
} // namespace qqsfpm
