#pragma once

#include "Attributes.h"
#include "Hydrator.h"
#include "QFStore.h"
#include "StoreAttributes.h"

#include <QJSValue>
#include <QList>
#include <QQmlPropertyMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <optional>

namespace K7V
{
/// Base of every store: receives each dispatched action in OnDispatched, owns a small attribute
/// tree of store-level settings (always holding the store id and version), mirrors that tree to
/// QML as `storeAttributeModel`, and saves and restores it as a Hydrator. Subclasses add their
/// leaves in CreateStoreAttributes and call Init() once at the end of their constructor.
///
/// Lives on the GUI thread; its connections run directly and it takes no locks.
class Store : public QFStore, public Hydrator
{
    Q_OBJECT
    Q_INTERFACES(K7V::Hydrator)
    Q_PROPERTY(QQmlPropertyMap *storeAttributeModel READ GetAttributeModel NOTIFY attributeModelChanged)

public:
    /// The key of the row id in every list model a store publishes.
    static const QString s_szModelUuid;

    Store(const QString &storeId, int version, QObject *parent);
    ~Store() override;

    /// The store id: its key in the session file and the "szStoreId" of "SetStoreConfigRequest".
    virtual QString GetId() const = 0;
    virtual int GetVersion() const = 0;
    /// Back to the defaults, then applies a saved form of this store and version; false (with a
    /// warning, the store left at its defaults) for a form of another store or version.
    bool Rehydrate(const QVariant &data) override;
    /// The store attributes without their top-level status leaves.
    QVariant Dehydrate() const override;
    /// Drops every store attribute but "id", "storeId" and "storeVersion"; emits nothing.
    void Clean() override;

    /// Builds the subclass's attributes and fills the model; the subclass's constructor ends with it.
    void Init();
    /// Created with the store and never replaced; the QML engine never owns it.
    QQmlPropertyMap *GetAttributeModel() const;

    /// Sets (not requests) a store attribute; an unknown item, or the store's "id", "storeId" or
    /// "storeVersion", is refused with a warning.
    void RequestSetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &item, const QVariant &value);
    void RequestSetConfig(const QString &item, const QVariant &value);

signals:
    void attributeModelChanged();
    /// A persistent store attribute changed.
    void hydratableDataChanged();
    /// A file the user chose could not be written: what failed, the file's path and why, each a
    /// plain text for the user. The root store passes on those of its session stores.
    void fileOperationFailed(const QString &sWhat, const QString &sFilePath, const QString &sReason);

protected slots:
    virtual void OnDispatched(const QString &type, const QJSValue &message) = 0;
    /// The same with an undefined message.
    void OnDispatched(const QString &type);
    /// Mirrors changed leaves and lists to the model; flags persistent changes.
    virtual void OnStoreAttributeUpdated(const QString &sDeviceId,
                                         const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    /// Adds the subclass's own leaves and map lists to the store attribute tree.
    virtual void CreateStoreAttributes() = 0;
    /// Inserts each key's leaf sub-item map, or list's saved form, into the model.
    virtual void AddAttributesToModel(const QList<QString> &keys);

    /// The local file an action names to be written, as the file dialogs give it (a "file:" URL or
    /// an absolute path, its suffix already on it). std::nullopt when it names no local file
    /// (Utils::LocalFilePath warns, with `sNotLocal`), or when no file can be written under it (an
    /// empty name, a folder: Utils::SaveNameRefusal); with `bTell`, that refusal is logged and the
    /// user told through fileOperationFailed(`sWhat`, the path, the reason).
    std::optional<QString> FileToWrite(const QString &sFileUrlOrPath, const QString &sWhat,
                                       const QString &sNotLocal = QString(), bool bTell = true);

    QSharedPointer<StoreAttributes> m_pStoreAttributes;
    QQmlPropertyMap *m_pAttributeModel = nullptr;

private:
    /// The model value of a top-level item as the tree holds it now; null when there is none.
    QVariant ModelValueOf(const QString &key) const;
};
} // namespace K7V
