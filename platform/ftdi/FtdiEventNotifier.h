#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace K7V::Ftdi
{
class FtdiEvent;

/// Watches an FtdiEvent and emits Activated() on the notifier's own thread (it follows the
/// notifier when it is moved) each time it takes the set event. Sets that come faster than the
/// thread's event loop runs make one Activated(). Created disabled. Thread affinity: its thread.
class FtdiEventNotifier : public QObject
{
    Q_OBJECT

public:
    FtdiEventNotifier(std::shared_ptr<FtdiEvent> event, QObject *parent = nullptr);
    ~FtdiEventNotifier() override;

    /// Enabling a notifier whose event is set already activates it once the event loop runs.
    void SetEnabled(bool enabled);
    bool IsEnabled() const;

Q_SIGNALS:
    void Activated();

private:
    void PostDelivery();
    void Deliver();

    std::shared_ptr<FtdiEvent> m_event;
    int m_watcherId = 0;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_deliveryPosted{false};
};
} // namespace K7V::Ftdi
