/*
 * Sorts rows by a coarse age instead of an exact time. A role value is turned into epoch
 * milliseconds, subtracted from a reference time and rounded down to a minute, hour or day step,
 * so rows within one step compare equal. The reference time comes from the setter and the clock is
 * not read here, so ages advance only when it is set again.
 */
#include "AgeSorter.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qqsfpm
{
namespace
{
constexpr qint64 s_nMinuteMs = 60 * 1000;
constexpr qint64 s_nHourMinutes = 60;
constexpr qint64 s_nDayMinutes = 24 * s_nHourMinutes;

/// Milliseconds since the epoch of a date and time (or its ISO text) or of a number; false when the
/// value is none of these.
bool TimeMs(const QVariant &time, qint64 &ms)
{
    if (time.metaType().id() == QMetaType::QDateTime)
    {
        const QDateTime dateTime = time.toDateTime();
        if (!dateTime.isValid())
            return false;
        ms = dateTime.toMSecsSinceEpoch();
        return true;
    }
    // Text that is not a valid ISO date is rejected here and is not tried as a number.
    if (time.metaType().id() == QMetaType::QString)
    {
        const QDateTime dateTime = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
        if (!dateTime.isValid())
            return false;
        ms = dateTime.toMSecsSinceEpoch();
        return true;
    }
    const std::optional<double> number = RoleSorter::finiteNumber(time);
    if (!number)
        return false;
    ms = qint64(*number);
    return true;
}
} // namespace

void AgeSorter::setNow(double now)
{
    if (m_now == now)
        return;
    m_now = now;
    emit nowChanged();
    invalidate();
}

qint64 AgeSorter::StepMinutes(qint64 ageMs)
{
    const qint64 minutes = std::max<qint64>(ageMs, 0) / s_nMinuteMs;
    // Dividing and multiplying back drops the remainder: 90 minutes becomes 60, and 3000 minutes
    // becomes 2880.
    if (minutes >= s_nDayMinutes)
        return minutes / s_nDayMinutes * s_nDayMinutes;
    if (minutes >= s_nHourMinutes)
        return minutes / s_nHourMinutes * s_nHourMinutes;
    return minutes;
}

double AgeSorter::stepOf(const QVariant &time, double now) const
{
    qint64 ms = 0;
    // The marker -1 cannot clash with a real step, because StepMinutes clamps negative ages to 0.
    if (!TimeMs(time, ms) || !std::isfinite(now))
        return -1;
    return double(StepMinutes(qint64(now) - ms));
}

int AgeSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                       const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    const auto step = [this](const QVariant &time) {
        const double minutes = stepOf(time, m_now);
        // Puts rows without a time after dated ones and makes them equal to each other.
        return minutes < 0 ? std::numeric_limits<qint64>::max() : qint64(minutes);
    };
    const qint64 left = step(values.first);
    const qint64 right = step(values.second);
    return left < right ? -1 : left > right ? 1 : 0;
}
} // namespace qqsfpm
