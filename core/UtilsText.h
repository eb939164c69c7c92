#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace K7V::Utils
{
/// The texts of the capture groups 1 up to the last group that captured, of the first match of the
/// Perl-compatible `pattern` in `text` ("." matches line breaks too). A group below the last one
/// that took no part gives a null string. Empty without a match or with an invalid pattern; the
/// whole match is never in the list.
QStringList QMatch(const QString &text, const QString &pattern);
/// The same with a pattern compiled once by the caller (a hot path).
QStringList QMatch(const QString &text, const QRegularExpression &expression);

/// The texts of all groups 1 to n of the first match of the POSIX extended `pattern` in `text`, an
/// empty string for a group that took no part. Empty without a match or with an invalid pattern.
std::vector<std::string> Match(const std::string &text, const std::string &pattern);

namespace Detail
{
inline QString ConcatText(const QString &text)
{
    return text;
}

inline QString ConcatText(const QVariant &value)
{
    return value.toString();
}

// A fixed character field: its characters up to the first zero byte, or all of them when there is
// none; never a byte past the end of the array.
template <std::size_t N> QString ConcatText(const char (&chars)[N])
{
    const char *end = std::find(chars, chars + N, '\0');
    return QString::fromUtf8(chars, static_cast<qsizetype>(end - chars));
}

template <typename T> QString ConcatText(const T &value)
{
    return QVariant::fromValue(value).toString();
}
} // namespace Detail

/// The text forms of the arguments joined without separator: texts as they are, numbers in
/// decimal, a QVariant as its toString(), a fixed character array up to its first zero byte.
template <typename... Args> QString QConcat(const Args &...args)
{
    QString result;
    (result.append(Detail::ConcatText(args)), ...);
    return result;
}
} // namespace K7V::Utils
