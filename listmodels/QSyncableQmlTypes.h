#pragma once

/// The QML module "QSyncable" 1.0: "ListModel", "JsonListModel" and the singletons "Uuid" and
/// "QSyncable".
namespace QSyncableQmlTypes
{
/// Registers the module's types. Runs by itself while the application object is constructed (its
/// file hands it to Qt at static initialisation); safe to call again, e.g. from a test without an
/// application object.
void registerTypes();
} // namespace QSyncableQmlTypes
