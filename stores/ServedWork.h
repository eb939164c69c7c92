#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace K7V
{
/// Long work on the GUI thread (a large session being restored) that lets the event loop run between
/// its steps, so that the window is drawn and answers meanwhile. While one lives, Step() counts the
/// steps done and, every few tens of milliseconds, serves the events that wait, after telling the
/// progress. Actions raised meanwhile wait, as during any dispatch. When the application is asked to
/// end meanwhile (its main window closed, File › Quit, a termination signal), the process ends there
/// at once, with exit code 0 and no session written (what a close writes is written first, by
/// Utils::EndRunNow). Outside one, Step() only honours a termination signal every few steps. GUI
/// thread; one at a time (a second one made while one lives serves nothing).
class ServedWork
{
public:
    using Progress_t = std::function<void(qsizetype nDone, qsizetype nSteps)>;

    /// `nSteps`: the steps the work is expected to take; `progress` is told the steps done before
    /// each time the events are served.
    ServedWork(qsizetype nSteps, Progress_t progress);
    ~ServedWork();
    ServedWork(const ServedWork &) = delete;
    ServedWork &operator=(const ServedWork &) = delete;

    /// One step of the work is done.
    static void Step();
    /// How often the events are served while one lives, in milliseconds of work.
    static constexpr qint64 s_nServeEveryMs = 30;

    /// Whether events can be served here: on the GUI thread while its event loop runs. Before it
    /// runs (the start-up), a termination request served here would be lost when the loop starts.
    static bool CanServe();
    /// Runs `work` on a pool thread while the event loop runs here: the window is drawn and
    /// answers, and actions raised meanwhile wait, as during any dispatch. When the application is
    /// asked to end meanwhile, the process ends (as in a step). Runs it here, at once, where events
    /// cannot be served.
    static void Away(const std::function<void()> &work);
    /// Ends the process at once, with exit code 0 and no session written: what is half read or
    /// restored is of no use to anyone.
    [[noreturn]] static void EndRun();

private:
    bool m_bServing = false;
};
} // namespace K7V
