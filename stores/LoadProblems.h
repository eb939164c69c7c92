#pragma once

#include "AttributeItem.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace K7V
{
class Attributes;

/// The values a session load or a spreadsheet import found in a file it could read but could not
/// take as they were: a value of the wrong type where a leaf expects a number, a text, a yes/no or
/// an object. They are still loaded as the stores load them (a text in a number field becomes 0);
/// this list is what the person is told afterwards, so that nothing is written over a file with
/// quietly changed values.
///
/// Each thread has one list. The checks run only while a Collecting object lives on the thread
/// (they cost a lookup per value); Take hands the list out and empties it. A Place names where the
/// values checked in its lifetime are ("channel \"Lead vocal\"", "row 7").
class LoadProblems
{
public:
    /// Checks run on this thread while it lives; may nest.
    class Collecting
    {
    public:
        Collecting();
        ~Collecting();
        Collecting(const Collecting &) = delete;
        Collecting &operator=(const Collecting &) = delete;
    };

    /// No checks run on this thread while it lives (the event loop runs inside a load, and what it
    /// runs is no part of the file); the Collecting objects count again after it.
    class Paused
    {
    public:
        Paused();
        ~Paused();
        Paused(const Paused &) = delete;
        Paused &operator=(const Paused &) = delete;

    private:
        int m_nCollecting;
    };

    /// The place of the values checked while it lives; the previous place comes back after it.
    class Place
    {
    public:
        explicit Place(const QString &sWhere);
        ~Place();
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;

    private:
        QString m_sPrevious;
    };

    /// The checks run on this thread while it lives, collecting when `bCollecting`, are kept apart
    /// from the thread's list and place (a record checked on another thread than its load's); Take
    /// hands them out, for Add on the load's thread. The thread's list and place come back after it.
    class Apart
    {
    public:
        explicit Apart(bool bCollecting);
        ~Apart();
        Apart(const Apart &) = delete;
        Apart &operator=(const Apart &) = delete;

        LoadProblems Take();

    private:
        int m_nCollecting;
        QString m_sPlace;
        QStringList m_listed;
        int m_nCount;
    };

    /// Whether a Collecting object lives on this thread.
    static bool IsCollecting();
    /// Records a value found at the current place under `sKey` (a leaf's key or a column); nothing
    /// unless collecting.
    static void Report(const QString &sKey, const QVariant &found);
    /// Checks each entry of a saved form (key to leaf sub-item map, or to a list for a map list)
    /// against the leaves of `schema` and reports the entries of the wrong shape and the values
    /// that are not of their leaf's type. Keys the schema lacks are left to the caller.
    static void CheckSavedForm(const Attributes &schema, const QVariantMap &form);
    /// Checks plain values (key to value, as a spreadsheet row gives them) against `schema`.
    static void CheckPlainValues(const Attributes &schema, const QVariantMap &values);
    /// The value as the person finds it in the file, for a message: a text in quotes, a number, a
    /// list or an object in JSON, cut to 60 characters.
    static QString FoundText(const QVariant &found);
    /// Whether `value` is not a value of `valueType`: a text that is no number for a number leaf,
    /// a fraction for a whole number, a list or an object for a plain value, and so on. A missing
    /// or null value is never wrong: the leaf keeps its default.
    static bool IsWrongValue(const QVariant &value, AttributeItem::ValueType_e valueType);

    /// Records what was found apart as if each had been reported here, in its order (nothing unless
    /// collecting).
    static void Add(const LoadProblems &problems);
    /// Hands out this thread's list and empties it.
    static LoadProblems Take();

    bool IsEmpty() const;
    int Count() const;
    /// The first five, one a line ("channel \"Lead\", frequency: \"six hundred\""), then
    /// "and N more".
    QString Summary() const;

private:
    static constexpr int s_nListed = 5;
    QStringList m_listed;
    int m_nCount = 0;
};
} // namespace K7V
