/*
 * Carries an event set on some other thread over to this object's thread: the watcher keeps at
 * most one queued delivery pending, which takes the event and emits the signal.
 */
#include "FtdiEventNotifier.h"

#include "FtdiEvent.h"

namespace K7V::Ftdi
{
FtdiEventNotifier::FtdiEventNotifier(std::shared_ptr<FtdiEvent> event, QObject *parent)
    : QObject(parent), m_event(std::move(event))
{
    if (m_event)
        m_watcherId = m_event->AddWatcher([this] { PostDelivery(); });
}

FtdiEventNotifier::~FtdiEventNotifier()
{
    // After this no setter can reach us; a delivery already posted dies with the object.
    if (m_event)
        m_event->RemoveWatcher(m_watcherId);
}

void FtdiEventNotifier::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // Sets made while disabled posted nothing, so a signal still up is picked up here.
    if (enabled && m_event && m_event->IsSignalled())
        PostDelivery();
}

bool FtdiEventNotifier::IsEnabled() const
{
    return m_enabled;
}

void FtdiEventNotifier::PostDelivery()
{
    if (!m_enabled || m_deliveryPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void FtdiEventNotifier::Deliver()
{
    // Cleared before Take(), so a Set() arriving after the take posts a new delivery instead of
    // being dropped.
    m_deliveryPosted = false;
    if (m_enabled && m_event && m_event->Take())
        Q_EMIT Activated();
}
} // namespace K7V::Ftdi
