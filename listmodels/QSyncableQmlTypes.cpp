#include "QSyncableQmlTypes.h"

#include "QSJsonListModel.h"
#include "QSListModel.h"
#include "QSUuid.h"
#include "QSyncableQmlWrapper.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QtQml/qqmldebug.h>

#include <atomic>

namespace
{
template <typename T> QObject *provider(QQmlEngine *, QJSEngine *)
{
    return new T();
}
} // namespace

void QSyncableQmlTypes::registerTypes()
{
    // The application object runs this while it is being constructed; later calls do nothing.
    static std::atomic_flag s_registered;
    if (s_registered.test_and_set())
        return;
    const char *uri = "QSyncable";
    qmlRegisterType<QSListModel>(uri, 1, 0, "ListModel");
    qmlRegisterType<QSJsonListModel>(uri, 1, 0, "JsonListModel");
    qmlRegisterSingletonType<QSUuid>(uri, 1, 0, "Uuid", provider<QSUuid>);
    qmlRegisterSingletonType<QSyncableQmlWrapper>(uri, 1, 0, "QSyncable", provider<QSyncableQmlWrapper>);
}

namespace QSyncableQmlTypes
{
// Hands the registration to the application object, which runs it while it is being constructed.
Q_COREAPP_STARTUP_FUNCTION(registerTypes)
} // namespace QSyncableQmlTypes
