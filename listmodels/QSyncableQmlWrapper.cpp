/*
 * Lets QML call the script-value overload of the static assign helper.
 */
#include "QSyncableQmlWrapper.h"

#include "QSyncable.h"

QSyncableQmlWrapper::QSyncableQmlWrapper(QObject *parent) : QObject(parent)
{
}

void QSyncableQmlWrapper::assign(QObject *dest, QJSValue source)
{
    QSyncable::assign(dest, source);
}
