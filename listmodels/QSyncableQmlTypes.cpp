#include "QSyncableQmlTypes.h"

#include "QSJsonListModel.h"
#include "QSListModel.h"
#include "QSUuid.h"
#include "QSyncableQmlWrapper.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QtQml/qqmldebug.h>

namespace
{
template <typename T> QObject *provider(QQmlEngine *, QJSEngine *)
{
    return new T();
}
} // namespace

void QSyncableQmlTypes::registerTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const char *uri = "QSyncable";
    qmlRegisterType<QSListModel>(uri, 1, 0, "ListModel");
    qmlRegisterType<QSJsonListModel>(uri, 1, 0, "JsonListModel");
    qmlRegisterSingletonType<QSUuid>(uri, 1, 0, "Uuid", provider<QSUuid>);
    qmlRegisterSingletonType<QSyncableQmlWrapper>(uri, 1, 0, "QSyncable", provider<QSyncableQmlWrapper>);
}

namespace
{
// Qt runs the routine while the application object is constructed, before any QML engine exists (at
// once when the application object already exists).
const bool s_preRoutineAdded = [] {
    qAddPreRoutine(QSyncableQmlTypes::registerTypes);
    return true;
}();
} // namespace
