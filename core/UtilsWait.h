#pragma once

#include <functional>

namespace K7V::Utils
{
/// Raises the process-wide about-to-quit flag; it stays raised until the process ends. The device
/// controllers raise it when the application is about to quit, so that no wait and no device
/// creation starts any more. Callable from any thread.
void SetAboutToQuitFlag();
/// Whether the about-to-quit flag is raised. Callable from any thread.
bool GetAboutToQuitFlag();

/// Waits `ms` milliseconds while the calling thread's events run (timers, sockets, queued calls).
/// Returns false at once, without waiting, when the about-to-quit flag is raised; a sleep that has
/// begun runs to its end. Needs an event dispatcher on the calling thread.
bool QSleep(unsigned int ms);

/// Blocks the calling thread for `ms` milliseconds without processing events.
void Sleep(unsigned int ms);

/// Calls `condition` every `period` ms, sleeping with QSleep in between, until it holds (true) or
/// `timeout` ms have passed by the wall clock or the application is about to quit (false). The
/// condition is called first, so one that already holds costs no sleep; a timeout of 0 gives false
/// without calling it.
bool WaitForCondition(unsigned int period, unsigned int timeout, const std::function<bool()> &condition);
} // namespace K7V::Utils
