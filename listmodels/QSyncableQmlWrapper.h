#pragma once

#include <QJSValue>
#include <QObject>

/// The QML singleton "QSyncable".
class QSyncableQmlWrapper : public QObject
{
    Q_OBJECT

public:
    explicit QSyncableQmlWrapper(QObject *parent = nullptr);

public Q_SLOTS:
    /// Copies the own properties of the script object `source` onto `dest`.
    void assign(QObject *dest, QJSValue source);
};
