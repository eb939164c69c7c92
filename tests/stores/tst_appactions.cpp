/*
 * Holds the application's action vocabulary to one table, using Qt's meta-object data instead of
 * calling the actions. The table is compared first with the signals AppActionCreator declares,
 * then entry by entry with the properties of AppActionTypes. Both classes must therefore list the
 * same names in the same order, and a new action has to be entered in both and in the table.
 */
#include "AppActionCreator.h"
#include "AppActionTypes.h"
#include "UtilsModel.h"

#include "QSListModel.h"

#include <QMetaMethod>
#include <QtTest>

using namespace K7V;

class tst_AppActions : public QObject
{
    Q_OBJECT

private slots:
    // Parameter names are compared as well as signal names, so renaming a parameter fails here
    // although C++ code that emits the signal still compiles.
    void creatorDeclaresTheActionsInOrderWithTheirMessageKeys()
    {
        // The vocabulary as the user interface knows it: name and message keys, in order.
        const QList<QPair<QString, QStringList>> expected{
            {"CheckForAppUpdate", {}},
            {"StartAppUpdate", {}},
            {"NotifyAppUpdateAvailable", {}},
            {"SaveSession", {}},
            {"SaveAsSession", {"fileUrlString"}},
            {"LoadSession", {"fileUrlString"}},
            {"NewSession", {}},
            {"SaveAppData", {}},
            {"CloseApplication", {}},
            {"ImportInventory", {"szFileUrlString", "inventoryIds"}},
            {"ExportInventory", {"szFileUrlString", "inventoryIds"}},
            {"ToggleAdvancedGroupControl", {}},
            {"SetStoreConfigRequest", {"szStoreId", "nestedItems", "szItem", "value"}},
            {"SetDeviceConfigRequest", {"szFamily", "szDeviceId", "nestedItems", "szItemKey", "value"}},
            {"SendDeviceCommandRequest", {"szFamily", "szDeviceId", "nestedItems", "szCommandKey", "payload"}},
            {"StartTransmitterHeartbeatLogRequest", {"szDeviceId", "szfileUrlString"}},
            {"StopTransmitterHeartbeatLogRequest", {"szDeviceId"}},
            {"ToggleTransmitterSelection", {"szDeviceId", "fNewValue"}},
            {"AddChannelToInventory", {"channelData", "scenes"}},
            {"RemoveChannelFromInventory", {"szUuid"}},
            {"ClearChannelInventory", {}},
            {"ChannelConfigSetRequest", {"szUuid", "szItem", "value"}},
            {"ChannelConfigSetRequestAll", {"szItem", "value"}},
            {"AddChannelNote", {"szUuid", "szNote"}},
            {"EditChannelNote", {"szUuid", "szNoteId", "szNote"}},
            {"IncreaseScaleFactor", {}},
            {"DecreaseScaleFactor", {}},
            {"AddNoteToInventory", {"noteInventory", "noteId", "noteData"}},
            {"RemoveNoteFromInventory", {"noteInventory", "noteId"}},
            {"ClearNoteInventory", {}},
            {"NoteConfigSetRequest", {"noteInventory", "noteId", "szItem", "value"}},
            {"AddFreqToInventory", {"frequencyData"}},
            {"RemoveFreqFromInventory", {"szUuid"}},
            {"ClearFreqInventory", {}},
            {"GroupConfigSetRequest", {"szId", "nestedItems", "szItem", "value"}},
            {"AddSceneToInventory", {"sceneData"}},
            {"RemoveSceneFromInventory", {"szUuid"}},
            {"AddSceneChannels", {"channelIds", "szSceneUuid"}},
            {"RemoveSceneChannels", {"channelIds", "szSceneUuid"}},
            {"SceneConfigSetRequest", {"szId", "nestedItems", "szItem", "value"}},
            {"AddSorterToInventory", {"SorterData"}},
            {"RemoveSorterFromInventory", {"szUuid"}},
            {"SorterConfigSetRequest", {"szId", "szItem", "value"}},
            {"SorterConfigSetRequestAll", {"szItem", "value"}},
        };
        // Checks the table itself, so that the loop over 44 properties below cannot index past its
        // end. The number has to change here, in the property count and in the loop together.
        QCOMPARE(expected.size(), 44);

        const QMetaObject &meta = AppActionCreator::staticMetaObject;
        QList<QPair<QString, QStringList>> declared;
        // Starting at the offset leaves out what is inherited, such as QObject's destroyed(). A
        // signal with a default argument would appear once for each form it can be emitted in, and
        // so break the comparison.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        {
            const QMetaMethod method = meta.method(i);
            // Slots and invokable methods share this index range but are not actions.
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            QStringList names;
            // A parameter declared without a name gives an empty string here, which matches no key
            // in the table.
            for (const QByteArray &name : method.parameterNames())
                names.append(QString::fromUtf8(name));
            declared.append({QString::fromUtf8(method.name()), names});
        }
        // One comparison covers count, order, names and keys: the fifth signal, for example, must
        // be SaveAsSession with the single key fileUrlString.
        QCOMPARE(declared, expected);

        const QMetaObject &typesMeta = AppActionTypes::staticMetaObject;
        // Reading a property through the meta-object needs an instance, even where the value is
        // constant.
        AppActionTypes types;
        // Subtracting the offset leaves out inherited properties such as objectName.
        QCOMPARE(typesMeta.propertyCount() - typesMeta.propertyOffset(), 44);
        for (int i = 0; i < 44; ++i)
        {
            // The index is relative to the class's own properties, so i = 3 must be SaveSession,
            // as in the table.
            const QMetaProperty property = typesMeta.property(typesMeta.propertyOffset() + i);
            QCOMPARE(QString::fromUtf8(property.name()), expected.at(i).first);
            // QML can bind to a constant property without a change signal.
            QVERIFY(property.isConstant());
            // The value equals the property's own name, so the type string a store compares is the
            // signal's name.
            QCOMPARE(property.read(&types).toString(), expected.at(i).first);
        }
        // The same string is also reached as a static member, without an instance; one name stands
        // as a sample.
        QCOMPARE(AppActionTypes::SaveSession, QStringLiteral("SaveSession"));
    }
};

// Needs no display: only meta-object data and strings are read.
QTEST_GUILESS_MAIN(tst_AppActions)
#include "tst_appactions.moc"
