/*
 * Expands the action list into one string definition per action, each holding the action's own
 * name.
 */
#include "AppActionTypes.h"

namespace K7V
{
#define K7V_ACTION_TYPE_DEFINITION(name, params) const QString AppActionTypes::name = QStringLiteral(#name);
K7V_APP_ACTIONS(K7V_ACTION_TYPE_DEFINITION)
#undef K7V_ACTION_TYPE_DEFINITION

AppActionTypes::AppActionTypes(QObject *parent) : QObject(parent)
{
}
} // namespace K7V
