#pragma once

#include <QObject>
#include <QVariant>

namespace K7V
{
/// Save and restore of one persistent part of the application (a store's attributes, an
/// inventory). The root store keeps its hydrators by session key and calls them only through this
/// interface; nothing deletes an object through it.
class Hydrator
{
public:
    /// Restores from a saved form; false when the form belongs to another store or version.
    virtual bool Rehydrate(const QVariant &data) = 0;
    /// The saved form.
    virtual QVariant Dehydrate() const = 0;
    /// The saved form as the file takes it, written right away: the same, except that a large part
    /// may come as entries made one at a time as they are written (Utils::SavedEntries).
    virtual QVariant SavedForm() const { return Dehydrate(); }
    /// Back to the empty state.
    virtual void Clean() = 0;

protected:
    ~Hydrator() = default;
};
} // namespace K7V

Q_DECLARE_INTERFACE(K7V::Hydrator, "Hydrator")
