#include "ServedWork.h"

#include "LoadProblems.h"
#include "TerminationSignalWatcher.h"
#include "UtilsWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdlib>
#include <memory>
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
    // One pass of the event loop. A loop that ends before the pass is over was ended by the
    // application's exit, which ends every running loop with the code it was given (any code), and a
    // loop started after it at once.
    bool bServed = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop, &bServed] {
        bServed = true;
        loop.quit();
    });
    loop.exec();
    if (!bServed)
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
    // As closing the application ends the run: code 0, no session written, what a close writes
    // written first (Utils::EndRunNow); nothing is unwound.
    Utils::EndRunNow("Ended as asked while a file was being read or restored");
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
    // The work says it is done by this flag, as its last act on the pool thread. The loop's exit code
    // tells nothing: the application's exit ends every running loop with the code it was given.
    const auto pDone = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&work, pDone] {
        work();
        pDone->store(true, std::memory_order_release);
    }));
    const LoadProblems::Paused paused;
    loop.exec();
    // A loop ended while the work still runs was ended by the application's exit; returning would
    // leave the work writing into the caller's frame.
    if (!pDone->load(std::memory_order_acquire))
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
