/*
 * Makes uuid text with QUuid; the brace pattern is built once and reused.
 */
#include "QSUuid.h"

#include <QRegularExpression>
#include <QUuid>

QSUuid::QSUuid(QObject *parent) : QObject(parent)
{
}

QString QSUuid::create() const
{
    static const QRegularExpression braces(QStringLiteral("[{}]"));
    return QUuid::createUuid().toString().replace(braces, QString());
}
