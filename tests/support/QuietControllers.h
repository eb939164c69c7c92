#pragma once

#include "AppActionCreator.h"
#include "AppStore.h"
#include "ControllerFactory.h"
#include "DeviceAttributes.h"
#include "FamilyRules.h"
#include "Store.h"

#include <QQmlEngine>
#include <QSharedPointer>
#include <QStringList>

namespace AppStoreTestSupport
{
/// A controller that finds nothing and opens nothing, so a root store with its real domain stores
/// never scans a network in a unit test. It goes by its family's rule for typed values.
class QuietController : public K7V::DeviceController
{
public:
    explicit QuietController(const QString &family) : m_family(family) {}
    QString GetFamily() const override { return m_family; }
    void StartScanner() override {}
    void StopScanner() override {}
    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return QSharedPointer<K7V::DeviceAttributes>::create(m_family);
    }
    void CreateDevice(K7V::Connector::Ptr_t) override {}
    K7V::TextRule GetTextRule(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem) const override
    {
        return TestSupport::FamilyTextRule(m_family, nestedItems, sItem);
    }
    K7V::ValueCheck_t CheckValue(const K7V::AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                 const QVariant &value) const override
    {
        return TestSupport::FamilyCheckValue(m_family, nestedItems, sItem, value);
    }

private:
    QString m_family;
};

inline void InstallQuietControllers()
{
    for (const QString family : {"mivoGateway", "mivoTransmitter", "axientReceiver", "em373xReceiver"})
        K7V::ControllerFactory::SetCreator(
            family, [family] { return QSharedPointer<K7V::DeviceController>(new QuietController(family)); });
}

/// A root store with its real domain stores, bound to an action creator whose signals a QML engine
/// has registered, and started as the application starts it.
struct BoundAppStore
{
    BoundAppStore()
    {
        creator.registerSignals(&engine);
        store.bind(&creator);
        store.InitializeApplication();
    }

    QQmlEngine engine;
    K7V::AppActionCreator creator;
    K7V::AppStore store;
};

/// The session ids in the order the root store creates its domain stores.
inline const QStringList &SessionIds()
{
    static const QStringList ids{"transmitterStore", "channelStore", "frequencyStore",
                                 "receiverStore",    "groupStore",   "NoteStore"};
    return ids;
}
} // namespace AppStoreTestSupport
