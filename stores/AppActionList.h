#pragma once

// The 44 actions of the user interface, in their one order. Each entry names the action and its
// parameters; the parameter names are the keys of the action's message, letter for letter. Both the
// action creator's signals and the action type constants are generated from this list.
#define K7V_APP_ACTIONS(X)                                                                                   \
    X(CheckForAppUpdate, ())                                                                                 \
    X(StartAppUpdate, ())                                                                                    \
    X(NotifyAppUpdateAvailable, ())                                                                          \
    X(SaveSession, ())                                                                                       \
    X(SaveAsSession, (QString fileUrlString))                                                                \
    X(LoadSession, (QString fileUrlString))                                                                  \
    X(NewSession, ())                                                                                        \
    X(SaveAppData, ())                                                                                       \
    X(CloseApplication, ())                                                                                  \
    X(ImportInventory, (QString szFileUrlString, QStringList inventoryIds))                                  \
    X(ExportInventory, (QString szFileUrlString, QStringList inventoryIds))                                  \
    X(ToggleAdvancedGroupControl, ())                                                                        \
    X(SetStoreConfigRequest, (QString szStoreId, QVariantMap nestedItems, QString szItem, QVariant value))   \
    X(SetDeviceConfigRequest,                                                                                \
      (QString szFamily, QString szDeviceId, QVariantMap nestedItems, QString szItemKey, QVariant value))    \
    X(SendDeviceCommandRequest,                                                                              \
      (QString szFamily, QString szDeviceId, QVariantMap nestedItems, QString szCommandKey, QVariant payload)) \
    X(StartTransmitterHeartbeatLogRequest, (QString szDeviceId, QString szfileUrlString))                    \
    X(StopTransmitterHeartbeatLogRequest, (QString szDeviceId))                                              \
    X(ToggleTransmitterSelection, (QString szDeviceId, bool fNewValue))                                      \
    X(AddChannelToInventory, (QVariantMap channelData, QStringList scenes))                                  \
    X(RemoveChannelFromInventory, (QString szUuid))                                                          \
    X(ClearChannelInventory, ())                                                                             \
    X(ChannelConfigSetRequest, (QString szUuid, QString szItem, QVariant value))                             \
    X(ChannelConfigSetRequestAll, (QString szItem, QVariant value))                                          \
    X(AddChannelNote, (QString szUuid, QString szNote))                                                      \
    X(EditChannelNote, (QString szUuid, QString szNoteId, QString szNote))                                   \
    X(IncreaseScaleFactor, ())                                                                               \
    X(DecreaseScaleFactor, ())                                                                               \
    X(AddNoteToInventory, (QString noteInventory, QString noteId, QVariantMap noteData))                     \
    X(RemoveNoteFromInventory, (QString noteInventory, QString noteId))                                      \
    X(ClearNoteInventory, ())                                                                                \
    X(NoteConfigSetRequest, (QString noteInventory, QString noteId, QString szItem, QVariant value))         \
    X(AddFreqToInventory, (QVariantMap frequencyData))                                                       \
    X(RemoveFreqFromInventory, (QString szUuid))                                                             \
    X(ClearFreqInventory, ())                                                                                \
    X(GroupConfigSetRequest, (QString szId, QVariantMap nestedItems, QString szItem, QVariant value))        \
    X(AddSceneToInventory, (QVariantMap sceneData))                                                          \
    X(RemoveSceneFromInventory, (QString szUuid))                                                            \
    X(AddSceneChannels, (QStringList channelIds, QString szSceneUuid))                                       \
    X(RemoveSceneChannels, (QStringList channelIds, QString szSceneUuid))                                    \
    X(SceneConfigSetRequest, (QString szId, QVariantMap nestedItems, QString szItem, QVariant value))        \
    X(AddSorterToInventory, (QVariantMap SorterData))                                                        \
    X(RemoveSorterFromInventory, (QString szUuid))                                                           \
    X(SorterConfigSetRequest, (QString szId, QString szItem, QVariant value))                                \
    X(SorterConfigSetRequestAll, (QString szItem, QVariant value))
