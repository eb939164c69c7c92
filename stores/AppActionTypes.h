#pragma once

#include "AppActionList.h"

#include <QObject>
#include <QString>

namespace K7V
{
/// The action type names: one constant per action holding its own name, which the stores compare
/// with, and one constant string property per action for QML ("ActionTypes.SaveSession").
class AppActionTypes : public QObject
{
    Q_OBJECT

#define K7V_ACTION_TYPE_PROPERTY(name, params) Q_PROPERTY(QString name READ Get##name CONSTANT)
    K7V_APP_ACTIONS(K7V_ACTION_TYPE_PROPERTY)
#undef K7V_ACTION_TYPE_PROPERTY

public:
    explicit AppActionTypes(QObject *parent = nullptr);

#define K7V_ACTION_TYPE_CONSTANT(name, params)                                                              \
    static const QString name;                                                                               \
    QString Get##name() const { return name; }
    K7V_APP_ACTIONS(K7V_ACTION_TYPE_CONSTANT)
#undef K7V_ACTION_TYPE_CONSTANT
};
} // namespace K7V
