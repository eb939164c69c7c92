#pragma once

#include <functional>

namespace K7V::Utils
{
/// Raises the process-wide about-to-quit flag; it stays raised until the process ends. The device
/// controllers raise it when the application is about to quit, so that no wait and no device
/// creation starts any more, and every sleep under way (QSleep, hence WaitForCondition) ends. Callable
/// from any thread.
void SetAboutToQuitFlag();
/// Whether the about-to-quit flag is raised. Callable from any thread.
bool GetAboutToQuitFlag();

/// Waits `ms` milliseconds while the calling thread's events run (timers, sockets, queued calls), and
/// returns true. Returns false at once, without waiting, when the about-to-quit flag is raised, and
/// false as soon as it is raised while the sleep runs: a sleep ends at quit whatever it waits for,
/// also when the application object is already gone and no event reaches the thread any more.
/// Events are processed at least once, so QSleep(0) runs what waits. Needs an event dispatcher on the
/// calling thread (every QThread has one).
bool QSleep(unsigned int ms);

/// Blocks the calling thread for `ms` milliseconds without processing events.
void Sleep(unsigned int ms);

/// Calls `condition` every `period` ms, sleeping with QSleep in between, until it holds (true) or
/// `timeout` ms have passed by the wall clock or the application is about to quit (false). The
/// condition is called first, so one that already holds costs no sleep; a timeout of 0 gives false
/// without calling it.
bool WaitForCondition(unsigned int period, unsigned int timeout, const std::function<bool()> &condition);

/// Sets what EndRunNow calls first when it is called on the application object's thread: the
/// application writes there what a close of it writes (window places, the held log counts), so a run
/// that must end at once loses none of it. Null (the default) calls nothing. Set once, before the
/// event loop runs.
void SetRunEndKeeper(void (*pKeeper)());

/// Ends the process at once with exit code 0, nothing unwound and no session saved, after the run
/// end keeper (on the application object's thread) and after telling `szReason` (one line, without
/// its line feed) to the application's log, flushed with the lines queued before it, and to the
/// standard error. For a run that must end and cannot wait any more.
[[noreturn]] void EndRunNow(const char *szReason);
} // namespace K7V::Utils
