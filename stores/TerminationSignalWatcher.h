#pragma once

#include <QObject>

class QSocketNotifier;

namespace K7V
{
/// Turns SIGTERM and SIGINT into the signal terminationRequested on the thread that created the
/// watcher (the GUI thread). The signal handler only writes one byte to a pipe; a socket notifier
/// reads it in the event loop. One watcher at a time; the previous handlers come back when it is
/// destroyed.
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalWatcher(QObject *parent = nullptr);
    ~TerminationSignalWatcher() override;

    /// False when the pipe or the handlers could not be installed (a warning says why).
    bool IsActive() const;

    /// Whether a termination signal arrived while the watcher that lives now was watching.
    static bool Requested();
    /// Ends the process at once, with exit code 0 and no session written, when a termination signal
    /// has arrived: for work that keeps the event loop from running for long (a large session
    /// being restored), which checks it every few records. Returns otherwise.
    static void EndIfRequested();

signals:
    /// The number of the signal that arrived.
    void terminationRequested(int nSignal);

private:
    void OnPipeReadable();

    QSocketNotifier *m_pNotifier = nullptr;
    bool m_bActive = false;
};
} // namespace K7V
