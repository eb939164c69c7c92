/*
 * Hands out the shared action creator, built on the first GetInstance call.
 */
#include "AppActionCreator.h"

namespace K7V
{
AppActionCreator *AppActionCreator::GetInstance()
{
    static AppActionCreator instance;
    return &instance;
}

AppActionCreator::AppActionCreator(QObject *parent) : QFActionCreator(parent)
{
}
} // namespace K7V
