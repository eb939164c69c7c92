/*
 * Exposes one row's values to QML, with a count of its holders and a flag for stale readings.
 * Writers insert the values key by key and then call NoteChange once; Clear does both itself.
 */
#include "DeviceLiveData.h"

#include <QDebug>

namespace K7V
{
DeviceLiveData::DeviceLiveData(const QString &szUuid, QObject *parent) : QQmlPropertyMap(this, parent), m_szUuid(szUuid)
{
    insert(m_szIdKey, m_szUuid);
}

QString DeviceLiveData::GetUuid() const
{
    return m_szUuid;
}

bool DeviceLiveData::IsActive() const
{
    return m_checkOutCount != 0;
}

void DeviceLiveData::CheckOut()
{
    ++m_checkOutCount;
}

void DeviceLiveData::CheckIn()
{
    // The count is unsigned: a decrement at 0 would wrap to 4294967295 and leave IsActive true.
    if (m_checkOutCount == 0)
    {
        qWarning() << QStringLiteral("Attempting to check-in an inactive live data model.") << ": " << m_szUuid;
        return;
    }
    --m_checkOutCount;
}

void DeviceLiveData::Clear()
{
    for (const QString &key : keys())
    {
        if (key != m_szIdKey)
            insert(key, QVariant());
    }
    NoteChange();
}

void DeviceLiveData::NoteChange()
{
    emit valuesUpdated();
}

bool DeviceLiveData::AreReadingsCurrent() const
{
    return m_bReadingsCurrent;
}

void DeviceLiveData::SetReadingsCurrent(bool bCurrent)
{
    if (bCurrent == m_bReadingsCurrent)
        return;
    m_bReadingsCurrent = bCurrent;
    emit readingsCurrentChanged();
}
} // namespace K7V
