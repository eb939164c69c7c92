/*
 * A flag under a mutex with callbacks: setting it raises the flag and runs the watchers, and
 * taking it reads and, for auto-reset, lowers it in one step.
 */
#include "FtdiEvent.h"

namespace K7V::Ftdi
{
std::shared_ptr<FtdiEvent> FtdiEvent::Create(bool manualReset, bool initiallySignalled)
{
    return std::make_shared<FtdiEvent>(manualReset, initiallySignalled);
}

FtdiEvent::FtdiEvent(bool manualReset, bool initiallySignalled)
    : m_manualReset(manualReset), m_signalled(initiallySignalled)
{}

void FtdiEvent::Set()
{
    // Held while the watchers run, so RemoveWatcher waits for a Set in progress; a watcher that
    // calls back into this event would deadlock.
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    for (const auto &[id, watcher] : m_watchers)
        watcher();
}

void FtdiEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool FtdiEvent::IsSignalled() const
{
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

bool FtdiEvent::Take()
{
    std::lock_guard lock(m_mutex);
    const bool signalled = m_signalled;
    if (!m_manualReset)
        m_signalled = false;
    return signalled;
}

int FtdiEvent::AddWatcher(std::function<void()> watcher)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextWatcherId++;
    m_watchers.emplace(id, std::move(watcher));
    return id;
}

void FtdiEvent::RemoveWatcher(int id)
{
    std::lock_guard lock(m_mutex);
    m_watchers.erase(id);
}
} // namespace K7V::Ftdi
