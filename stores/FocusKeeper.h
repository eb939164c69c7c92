#pragma once

#include <QObject>

class QQuickItem;

namespace K7V
{
/// Keeps Tab at its place when the control with the keys is disabled under them (a control greys
/// while its own request is on its way to the device). Qt Quick then hands the keys to the control's
/// focus scope (a list, the grid, the window) and Tab would go on from the scope's place in the
/// chain, often the window's top. The scope still names the control, which takes the keys back
/// once it is enabled again; until then Tab and Shift+Tab go on from the control's own place.
/// Installed once on the application object; GUI thread only.
class FocusKeeper : public QObject
{
    Q_OBJECT

public:
    /// Installs the keeper on the application object; later calls do nothing.
    static void Install();

    /// The control that had the keys and was disabled under them, still named by the focus scope
    /// `focused` (the item with the keys now); null when there is none.
    static QQuickItem *HeldControl(QQuickItem *focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
} // namespace K7V
