#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace K7V::Ftdi
{
/// The receive signal of an FTDI device: an event that a back end sets from any thread when
/// characters arrive, and that an FtdiEventNotifier turns into a Qt signal on its own thread.
/// An auto-reset event is cleared when a notifier takes it; a manual-reset one stays set until
/// Reset(). Thread-safe.
class FtdiEvent
{
public:
    /// Never null.
    static std::shared_ptr<FtdiEvent> Create(bool manualReset, bool initiallySignalled);

    FtdiEvent(bool manualReset, bool initiallySignalled);
    FtdiEvent(const FtdiEvent &) = delete;
    FtdiEvent &operator=(const FtdiEvent &) = delete;

    void Set();
    void Reset();
    bool IsSignalled() const;
    /// True when the event was set; clears an auto-reset event.
    bool Take();

    /// `watcher` runs on the setting thread at every Set(), under the event's lock: it must only
    /// post work elsewhere. After RemoveWatcher returns the watcher never runs again.
    int AddWatcher(std::function<void()> watcher);
    void RemoveWatcher(int id);

private:
    mutable std::mutex m_mutex;
    const bool m_manualReset;
    bool m_signalled;
    int m_nextWatcherId = 1;
    std::map<int, std::function<void()>> m_watchers;
};
} // namespace K7V::Ftdi
