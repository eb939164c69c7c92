#pragma once

#include "AttributeItem.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace K7V::ActionMessage
{
/// Reading the message of a dispatched action. Every reader answers "nothing" (an empty optional)
/// when the key is absent, and the store then ignores the action without a word. GUI thread only.

/// True when the message is an object that holds the key (an undefined value still counts).
bool Has(const QJSValue &message, const QString &key);

/// The value as text: strings as they are, numbers and booleans in their JavaScript text form.
std::optional<QString> Text(const QJSValue &message, const QString &key);
/// Only a real string; a number, boolean, object or null counts as absent.
std::optional<QString> StrictText(const QJSValue &message, const QString &key);

/// The value as a QVariant: undefined becomes an invalid QVariant, objects become maps and arrays
/// lists.
std::optional<QVariant> Variant(const QJSValue &message, const QString &key);

/// An object value as a map; anything else counts as absent.
std::optional<QVariantMap> Map(const QJSValue &message, const QString &key);

/// An array as texts (each element's text form); a plain string is a list of that one string.
std::optional<QStringList> StringList(const QJSValue &message, const QString &key);

/// A map of nested item keys to values (by default the message's "nestedItems") as the path of
/// (key, value text) pairs, keys ascending. An absent key or a non-object counts as absent.
std::optional<AttributeItem::NestedItems_t> NestedItems(const QJSValue &message,
                                                       const QString &key = QStringLiteral("nestedItems"));
} // namespace K7V::ActionMessage
