/*
 * Converts cell text out of and into the "_xHHHH_" form. Both directions scan left to right and
 * share IsEscapeAt, so EscapeText protects the same patterns that UnescapeText would decode.
 */
#include "XlsxText.h"

namespace
{
bool IsHexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// True when an escape "_xHHHH_" starts at index i.
bool IsEscapeAt(const QString &sText, int i)
{
    // The closing underscore sits at i + 6, so the bound comes first: a shorter remainder is
    // rejected before at() could read past the end.
    if (i + 6 >= sText.size() || sText.at(i) != QLatin1Char('_') || sText.at(i + 1) != QLatin1Char('x') ||
        sText.at(i + 6) != QLatin1Char('_'))
        return false;
    for (int j = i + 2; j < i + 6; ++j)
    {
        if (!IsHexDigit(sText.at(j)))
            return false;
    }
    return true;
}
} // namespace

namespace Xlsx
{
QString UnescapeText(const QString &sText)
{
    if (!sText.contains(QLatin1StringView("_x")))
        return sText;
    QString sResult;
    sResult.reserve(sText.size());
    for (int i = 0; i < sText.size(); ++i)
    {
        if (IsEscapeAt(sText, i))
        {
            // "_x0041_" gives hexadecimal 41, the letter "A"; the jump of 6 plus the loop's own
            // step then passes all seven characters.
            sResult.append(QChar(char16_t(QStringView(sText).mid(i + 2, 4).toUInt(nullptr, 16))));
            i += 6;
            continue;
        }
        sResult.append(sText.at(i));
    }
    return sResult;
}

QString EscapeText(const QString &sText)
{
    if (!sText.contains(QChar(0)) && !sText.contains(QLatin1StringView("_x")))
        return sText;
    QString sResult;
    sResult.reserve(sText.size() + 8);
    for (int i = 0; i < sText.size(); ++i)
    {
        const QChar ch = sText.at(i);
        // Only the underscore is replaced, so "_x0041_" becomes "_x005F_x0041_".
        if (ch == QChar(0))
            sResult.append(QLatin1StringView("_x0000_"));
        else if (IsEscapeAt(sText, i))
            sResult.append(QLatin1StringView("_x005F_")); // the literal's "x...", follows unchanged
        else
            sResult.append(ch);
    }
    return sResult;
}
} // namespace Xlsx
