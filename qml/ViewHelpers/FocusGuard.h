#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace K7V
{
/// A check of where the keys rest, for the tests and the checks by keys: before each key and each
/// press of the pointer the window system delivers, it judges the state the person acts on, the one
/// the previous step left, in the window with the keys (QGuiApplication::focusWindow). A fault is
/// the keys on nothing (no control holds them), on an item a person cannot see, or, when the
/// window's last input was a key, on a control whose focus ring cannot be seen (an entry of an open
/// list or menu is marked by its highlight). Each fault is told once (`Report`, with the moment it
/// was found), until the state changes. GUI thread only; it changes nothing it judges.
///
/// Not judged: a modifier key alone, a window that is not a Qt Quick window (a file dialog), a window
/// not yet drawn since it was shown (what the person types there is held for its first control), a
/// window whose popup opens or closes (the keys move at the end of its transition), and a state the
/// event loop has not yet come back to: the work a step queued runs before the next input is read,
/// unless inputs come in one batch (typed ahead, or sent by a test without a pass of the loop
/// between them).
class FocusGuard : public QObject
{
    Q_OBJECT

public:
    /// Receives each fault found, as one line: the window, what is wrong, the item, the moment.
    using Report = std::function<void(const QString &fault)>;
    /// Whether a window is a test's host of pieces of the interface, no window of the application's:
    /// it owes no control the keys (only what a control holds is judged there), and its edges cut
    /// nothing.
    using HostWindow = std::function<bool(const QQuickWindow *window)>;

    /// Installs the guard on the application object, behind the focus keeper (it sees each input
    /// before the keeper does, so the keeper still tells the window's previous input); later calls
    /// do nothing.
    static FocusGuard *Install(Report report, HostWindow isHost = {});

    /// What is wrong with where `window`'s keys rest, "" when nothing; `afterKey`: the window's last
    /// input was a key. A `host` window owes no control the keys, and its edges cut nothing.
    static QString Judge(QQuickWindow *window, bool afterKey, bool host = false);

    /// The steps of a test start: until the next input, no window's last input counts as a key
    /// (the one before was another test's).
    void StartSteps();

    /// Judges the window with the keys as the guard does before an input (its last input as the
    /// focus keeper tells it) and reports a fault not yet told; returns it, "" when nothing.
    /// For the end of a test's steps, after which no input comes.
    QString JudgeNow();

    /// How an item is named in a fault: its objectName, else its type, with two of its ancestors.
    static QString Describe(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    FocusGuard(Report report, HostWindow isHost, QObject *parent);

    // Judges before `input` unless the loop has not come back since the last one.
    void BeforeInput(const QEvent *input);
    // Judges the window with the keys and reports a fault not yet told, naming the `moment`.
    QString JudgeKeysWindow(const QString &moment);
    // Follows whether `window` has drawn a frame since it was last shown.
    void Follow(QQuickWindow *window);

    Report m_report;
    HostWindow m_isHost;
    // The fault told last; "" after a judgement that found none.
    QString m_told;
    // False from an input until the event loop has delivered what was posted then.
    bool m_settled = true;
    // Whether an input came since the steps started (StartSteps).
    bool m_inputSinceStart = true;
    // Per window seen: whether it has drawn a frame since it was last shown.
    QHash<const QQuickWindow *, bool> m_drawn;
};
} // namespace K7V
