#include "ServedWork.h"

#include "LoadProblems.h"
#include "TerminationSignalWatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <unistd.h>

namespace K7V
{
namespace
{
// How many steps pass between two looks at the clock and at a termination signal.
constexpr int s_nStepsPerLook = 64;

struct State_t
{
    bool bServing = false;
    qsizetype nDone = 0;
    qsizetype nSteps = 0;
    ServedWork::Progress_t progress;
    QElapsedTimer sinceServed;
    int nUnlooked = 0;
};

// The GUI thread's only.
State_t &State()
{
    static State_t state;
    return state;
}

void Serve(State_t &state)
{
    if (state.progress)
        state.progress(state.nDone, state.nSteps);
    // What runs meanwhile is no part of the file being restored.
    const LoadProblems::Paused paused;
    // One pass of the event loop. A loop that ends with another code was ended by the application's
    // exit (which ends every running loop, and a loop started after it at once).
    constexpr int s_nServed = 1;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(s_nServed); });
    if (loop.exec() != s_nServed)
        ServedWork::EndRun();
    state.sinceServed.restart();
}
} // namespace

ServedWork::ServedWork(qsizetype nSteps, Progress_t progress)
{
    State_t &state = State();
    if (state.bServing)
        return;
    m_bServing = true;
    state.bServing = true;
    state.nDone = 0;
    state.nSteps = nSteps;
    state.progress = std::move(progress);
    state.sinceServed.start();
}

ServedWork::~ServedWork()
{
    if (!m_bServing)
        return;
    State_t &state = State();
    state.bServing = false;
    state.progress = nullptr;
}

void ServedWork::EndRun()
{
    // As closing the application ends the run: code 0, no session or setting written; nothing is
    // unwound.
    static const char s_message[] = "Ended as asked while a file was being read or restored\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, s_message, sizeof(s_message) - 1);
    std::_Exit(0);
}

bool ServedWork::CanServe()
{
    const QCoreApplication *pApplication = QCoreApplication::instance();
    return pApplication != nullptr && QThread::currentThread() == pApplication->thread() &&
           QThread::currentThread()->loopLevel() > 0;
}

void ServedWork::Away(const std::function<void()> &work)
{
    if (!CanServe())
    {
        work();
        return;
    }
    constexpr int s_nDone = 1;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, [&loop] { loop.exit(s_nDone); });
    watcher.setFuture(QtConcurrent::run(work));
    const LoadProblems::Paused paused;
    // A loop that ends with another code was ended by the application's exit.
    if (loop.exec() != s_nDone)
        EndRun();
}

void ServedWork::Step()
{
    State_t &state = State();
    ++state.nDone;
    if (++state.nUnlooked < s_nStepsPerLook)
        return;
    state.nUnlooked = 0;
    TerminationSignalWatcher::EndIfRequested();
    if (state.bServing && state.sinceServed.elapsed() >= s_nServeEveryMs)
        Serve(state);
}
} // namespace K7V
