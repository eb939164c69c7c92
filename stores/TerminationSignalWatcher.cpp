#include "TerminationSignalWatcher.h"

#include "UtilsWait.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace K7V
{
namespace
{
const QString s_szSignalPipeFailed = QStringLiteral("Failed to watch termination signals");

// Written by the signal handler, read by the notifier: the only state a handler may touch.
int s_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t s_bRequested = 0;
struct sigaction s_previousTerm;
struct sigaction s_previousInt;

void OnTerminationSignal(int nSignal)
{
    const int savedErrno = errno;
    s_bRequested = 1;
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    // Nothing can be done about a full pipe: a byte is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject *parent) : QObject(parent)
{
    if (s_signalPipe[0] >= 0 || ::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        qWarning().noquote().nospace() << s_szSignalPipeFailed << ": " << std::strerror(errno);
        return;
    }

    s_bRequested = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &s_previousTerm);
    ::sigaction(SIGINT, &action, &s_previousInt);

    m_pNotifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignalWatcher::OnPipeReadable);
    m_bActive = true;
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    if (!m_bActive)
        return;
    ::sigaction(SIGTERM, &s_previousTerm, nullptr);
    ::sigaction(SIGINT, &s_previousInt, nullptr);
    delete m_pNotifier;
    ::close(s_signalPipe[0]);
    ::close(s_signalPipe[1]);
    s_signalPipe[0] = -1;
    s_signalPipe[1] = -1;
    s_bRequested = 0;
}

bool TerminationSignalWatcher::IsActive() const
{
    return m_bActive;
}

bool TerminationSignalWatcher::Requested()
{
    return s_bRequested != 0;
}

void TerminationSignalWatcher::EndIfRequested()
{
    if (s_bRequested == 0)
        return;
    // As a termination in the event loop ends the run: code 0, no session written, what a close
    // writes written first (Utils::EndRunNow).
    Utils::EndRunNow("Ended by a termination signal while a file was being read");
}

void TerminationSignalWatcher::OnPipeReadable()
{
    unsigned char byte = 0;
    while (::read(s_signalPipe[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}
} // namespace K7V
