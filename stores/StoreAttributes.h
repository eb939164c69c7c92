#pragma once

#include "Attributes.h"

#include <QString>
#include <QVariantMap>

namespace K7V
{
/// The attribute tree of one store: the store's own settings, always with its id and version.
/// Lives on the store's thread (the GUI thread).
class StoreAttributes : public Attributes
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString szStoreId;
        static const QString szStoreVersion;
    };

    StoreAttributes(const QString &storeId, int version);
    /// A tree filled from a saved form; used to read the store id and version it names.
    explicit StoreAttributes(const QVariantMap &map);

    /// Adds the "property" leaves "storeId" and "storeVersion".
    void BuildDefaultItems(const QString &storeId, int version);
    /// Removes every item but keeps "id", "storeId" and "storeVersion" with their values.
    void RemoveAllItems() override;
};
} // namespace K7V
