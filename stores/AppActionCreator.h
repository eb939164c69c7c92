#pragma once

#include "AppActionList.h"
#include "QFActionCreator.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace K7V
{
/// The one way the user interface raises an action: each signal is an action of the same name, and
/// its parameter names are the message keys. A process-wide singleton without a parent. GUI thread.
class AppActionCreator : public QFActionCreator
{
    Q_OBJECT

public:
    static AppActionCreator *GetInstance();

    explicit AppActionCreator(QObject *parent = nullptr);

Q_SIGNALS:
#define K7V_ACTION_SIGNAL(name, params) void name params;
    K7V_APP_ACTIONS(K7V_ACTION_SIGNAL)
#undef K7V_ACTION_SIGNAL
};
} // namespace K7V
