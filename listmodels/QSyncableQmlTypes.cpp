/*
 * Makes two list models creatable from QML and exposes two singletons, all under one module name
 * at version 1.0.
 */
#include "QSyncableQmlTypes.h"

#include "QSJsonListModel.h"
#include "QSListModel.h"
#include "QSUuid.h"
#include "QSyncableQmlWrapper.h"
#include "QmlModuleRegistration.h"

#include <QQmlEngine>
#include <QtQml/qqmldebug.h>

namespace
{
// Runs when an engine first needs the singleton; that engine then owns the returned object, so it
// is not deleted here.
template <typename T> QObject *provider(QQmlEngine *, QJSEngine *)
{
    return new T();
}
} // namespace

namespace QSyncableQmlTypes
{
TESS_QML_MODULE_REGISTRATION(registerTypes)
{
    const char *uri = "QSyncable";
    qmlRegisterType<QSListModel>(uri, 1, 0, "ListModel");
    qmlRegisterType<QSJsonListModel>(uri, 1, 0, "JsonListModel");
    qmlRegisterSingletonType<QSUuid>(uri, 1, 0, "Uuid", provider<QSUuid>);
    qmlRegisterSingletonType<QSyncableQmlWrapper>(uri, 1, 0, "QSyncable", provider<QSyncableQmlWrapper>);
}
} // namespace QSyncableQmlTypes
