#pragma once

#include <QObject>

/// The QML singleton "Uuid".
class QSUuid : public QObject
{
    Q_OBJECT

public:
    explicit QSUuid(QObject *parent = nullptr);

public Q_SLOTS:
    /// A fresh random uuid without braces: 36 characters, lower-case hexadecimal in groups of
    /// 8-4-4-4-12.
    QString create() const;
};
