#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <any>
#include <functional>

namespace K7V::Utils
{
/// Saved forms as a restore reads them: a map, a JSON object still in the parsed document's form
/// (a QVariant holding a QJsonObject), or a file's part handed on once (SavedFormOnce), which a
/// large file's loader hands on so that each record is converted to a map only when it is restored,
/// instead of the whole file at once, and let go of once it is.

/// A saved form of the parsed object, which a restore takes apart as it reads it: the objects in it
/// that SavedPart gives are taken out of it (a second call gives the same), and ForEachSavedPart
/// lets go of each entry once it has handed it on, so that the parsed form shrinks while the
/// restored records grow. Copies of the variant share it. For a form read once: a second
/// ForEachSavedPart over it finds nothing. `object` should be the only reference to its content.
QVariant SavedFormOnce(QJsonObject object);
/// A saved form on a file's text, which must hold one JSON object: its entries are found by reading
/// the text and each is parsed only when it is asked for, so that a large file is never held as a
/// whole parsed document (some five times its size) beside the records restored from it. The text
/// is checked whole first; invalid where the check does not take it (a syntax error, another kind
/// of value, or text the check leaves to the usual parser): the caller then parses it the usual
/// way. Reads like a parsed object (SavedPart, SavedMap, ForEachSavedPart: entries in key order,
/// the last of a repeated key); the form shares `text`.
QVariant SavedFormOfText(const QByteArray &text);
/// Whether the saved form, or a part of one, is an object (a map, a parsed object, a form read once
/// or on a text).
bool IsSavedObject(const QVariant &form);
/// How many entries the saved object holds (a repeated key counts each time in a form on a text).
qsizetype SavedEntryCount(const QVariant &form);
/// The part of a saved form under `key`: a JSON object stays one (in a form read once, a form read
/// once); any other JSON value and a map's entry come as variants. Invalid when there is no such key.
QVariant SavedPart(const QVariant &form, const QString &key);
/// The saved form as a map; empty when it is neither a map nor a JSON object (nor read once).
QVariantMap SavedMap(const QVariant &form);
/// Calls `each(key, part)` for every entry of a saved form, in key order, each part as SavedPart
/// gives it, so a JSON object's entries are converted one at a time.
void ForEachSavedPart(const QVariant &form, const std::function<void(const QString &, const QVariant &)> &each);

/// Called once per entry of a saved form a restore reads record by record: `part` as SavedPart gives
/// it, `map` SavedMap(part) for an object and empty for anything else.
using SavedRecordFunction_t = std::function<void(const QString &key, const QVariant &part, const QVariantMap &map)>;
/// ForEachSavedPart for a restore that reads each part as a map. Many records on a file's text are
/// parsed a little ahead on other threads while `each` restores the ones before them here, in key
/// order; a few thousand parsed records at most wait at any time.
void ForEachSavedRecord(const QVariant &form, const SavedRecordFunction_t &each);

/// What a restore makes of the map of a record that is an object, on the thread that parsed it:
/// another thread for a record parsed ahead, the caller's otherwise. It must read nothing that the
/// caller's thread changes meanwhile, and must not throw. It may take the map (`each` is handed what
/// it leaves), so that a map it has no more use for is let go of on that thread too.
using SavedRecordPrepareFunction_t = std::function<std::any(const QString &key, QVariantMap &map)>;
/// `each` of ForEachSavedRecord, with what `prepare` made of the record (empty for a record that is
/// no object).
using PreparedRecordFunction_t =
    std::function<void(const QString &key, const QVariant &part, const QVariantMap &map, std::any &prepared)>;
/// ForEachSavedRecord with each object's map prepared where it is parsed, so that the work `prepare`
/// does for the records parsed ahead is done on the other threads too.
void ForEachSavedRecord(const QVariant &form, const SavedRecordPrepareFunction_t &prepare,
                        const PreparedRecordFunction_t &each);

/// Compact JSON bytes of the map, byte for byte what QJsonDocument writes for it (keys in order, no
/// blanks, numbers in their shortest form, non-finite numbers as null), written straight from the
/// variants without building a QJsonObject first. Values that are not maps, lists, strings, numbers,
/// booleans or null are converted as QJsonValue::fromVariant converts them.
QByteArray CompactJsonBytes(const QVariantMap &map);

/// Called once per entry of a saved object, in key order.
using SavedEntryFunction_t = std::function<void(const QString &key, const QVariant &value)>;

/// A saved object whose entries are made only as they are read: `forEach` hands each entry, in key
/// order, to the function it is given. The session file is written from such forms record by
/// record (WriteCompactJson), so a large inventory is never held a second time as one map beside
/// itself. Whatever `forEach` reads must outlive the form: it is made for one write, right away.
QVariant SavedEntries(std::function<void(const SavedEntryFunction_t &)> forEach);
/// The form with each SavedEntries in it (in maps, at any depth) made a map, for whoever reads a
/// saved form as maps.
QVariant Materialised(const QVariant &form);

/// The bytes of CompactJsonBytes(map), SavedEntries written as the objects they make, handed to
/// `sink` in pieces of about a megabyte as they are written: the whole text is never held. Stops at
/// the first piece the sink refuses (returns false) and returns false then.
bool WriteCompactJson(const QVariantMap &map, const std::function<bool(QByteArrayView)> &sink);

/// Compact JSON text (no blanks, no line breaks) of the map; "{}" for an empty map.
QString JsonFromMap(const QVariantMap &map);

/// The map of a JSON object text; empty when the text is not a JSON object (array, number,
/// malformed text).
QVariantMap MapFromJson(const QString &text);

/// The map of the JSON object stored in the file at `path`; empty when there is no such file or it
/// does not hold a JSON object.
QVariantMap MapFromJsonFile(const QString &path);

/// Replaces the file at `path` with the compact JSON text of the map, through WriteFileWhole; true
/// when it was written.
bool JsonFileFromMap(const QVariantMap &map, const QString &path);

/// Whether values of this type are numbers, integer or floating point: not texts, not booleans.
bool IsNumberType(int nTypeId);
} // namespace K7V::Utils
