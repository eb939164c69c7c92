/*
 * Puts the view helpers under one QML module name and version, in three ways: a singleton that C++
 * hands over, types that QML creates itself, and names that serve only for attached properties.
 */
#include "ViewHelperQmlTypes.h"

#include "FocusKeeper.h"
#include "ItemCursor.h"
#include "ItemPlace.h"
#include "LiveValue.h"
#include "NumberEntry.h"
#include "PendingRequest.h"
#include "PointerMoves.h"
#include "QmlModuleRegistration.h"
#include "ReadingOrder.h"
#include "RowUse.h"
#include "RowUseAttached.h"
#include "ScreenArea.h"
#include "TypedText.h"
#include "ValueEntry.h"

#include <QQmlEngine>

namespace K7V
{
TESS_QML_MODULE_REGISTRATION(registerViewHelperQmlTypes)
{
    const char *const uri = "K7vViewHelpers";
    // The application's one keeper, which the views ask to move the keys.
    qmlRegisterSingletonType<FocusKeeper>(uri, 1, 0, "FocusKeeper", [](QQmlEngine *, QJSEngine *) -> QObject * {
        FocusKeeper *keeper = FocusKeeper::Instance();
        // An engine takes the object a singleton callback returns as its own and deletes it when
        // it goes. This one is shared through `Instance()`, so it has to stay with C++.
        QQmlEngine::setObjectOwnership(keeper, QQmlEngine::CppOwnership);
        return keeper;
    });
    qmlRegisterUncreatableType<ItemCursor>(uri, 1, 0, "ItemCursor",
                                           QStringLiteral("ItemCursor is an attached property"));
    qmlRegisterType<ItemPlace>(uri, 1, 0, "ItemPlace");
    qmlRegisterType<LiveValue>(uri, 1, 0, "LiveValue");
    qmlRegisterType<NumberEntry>(uri, 1, 0, "NumberEntry");
    qmlRegisterType<PendingRequest>(uri, 1, 0, "PendingRequest");
    qmlRegisterType<PointerMoves>(uri, 1, 0, "PointerMoves");
    qmlRegisterType<ReadingOrder>(uri, 1, 0, "ReadingOrder");
    // One name serves both uses: QML creates the object, and `RowUse.names` reaches RowUseAttached
    // through QML_ATTACHED, so that class needs no registration.
    qmlRegisterType<RowUse>(uri, 1, 0, "RowUse");
    qmlRegisterType<ScreenArea>(uri, 1, 0, "ScreenArea");
    qmlRegisterUncreatableType<TypedText>(uri, 1, 0, "TypedText", QStringLiteral("TypedText is an attached property"));
    qmlRegisterType<ValueEntry>(uri, 1, 0, "ValueEntry");
}
} // namespace K7V
