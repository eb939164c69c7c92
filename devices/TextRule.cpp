/*
 * Turns typed text into the form a device can carry and says in words why a text is refused. The
 * setters fill in a rule and return it, so they can be chained; the const methods only read it.
 * Check runs the whole path: Typed composes and capitalizes, then Refusal judges the result,
 * character by character and then by length and outer spaces. Refusal takes its text exactly as
 * given, so a caller must put it through Typed first.
 */
#include "TextRule.h"

#include <QStringView>

#include <algorithm>

namespace K7V
{
namespace
{
// Only U+0020 counts as a space here: a no-break space, U+00A0, passes both space rules.
constexpr char32_t s_cSpace = U' ';

// Calls `visit(character)` for each code point of the text in order, until it returns false. A
// lone surrogate is a code point of its own.
template <typename Visit> void ForEachCharacter(const QString &sText, Visit visit)
{
    const qsizetype nSize = sText.size();
    for (qsizetype i = 0; i < nSize; ++i)
    {
        char32_t character = sText.at(i).unicode();
        // The bounds test comes before the look at the next unit, so a high surrogate that ends
        // the text stays alone. "a" followed by D83D DE00 has size 3 but gives two visits.
        if (QChar::isHighSurrogate(character) && i + 1 < nSize && sText.at(i + 1).isLowSurrogate())
        {
            character = QChar::surrogateToUcs4(sText.at(i), sText.at(i + 1));
            ++i;
        }
        if (!visit(character))
            return;
    }
}
} // namespace

// A negative limit becomes 0, which means no limit.
TextRule::TextRule(Characters_e eCharacters, int nLengthMax, const QString &sDevice)
    : m_eCharacters(eCharacters), m_nLengthMax(std::max(nLengthMax, 0)), m_sDevice(sDevice)
{}

TextRule &TextRule::ShownInCapitals()
{
    m_bCapitals = true;
    return *this;
}

// A second call replaces the first set and its reason; it does not add to them.
TextRule &TextRule::Without(const QString &sCharacters, const QString &sWhy)
{
    m_sWithout = sCharacters;
    m_sWithoutWhy = sWhy;
    return *this;
}

TextRule &TextRule::WithoutSpaces()
{
    m_bNoSpaces = true;
    return *this;
}

TextRule &TextRule::WithoutOuterSpaces()
{
    m_bNoOuterSpaces = true;
    return *this;
}

TextRule &TextRule::NotEmpty()
{
    m_bNotEmpty = true;
    return *this;
}

bool TextRule::TakesAnyText() const
{
    return m_eCharacters == Characters_e::Any && m_nLengthMax == 0 && !m_bCapitals && m_sWithout.isEmpty() &&
           !m_bNoSpaces && !m_bNoOuterSpaces && !m_bNotEmpty;
}

int TextRule::LengthMax() const
{
    return m_nLengthMax;
}

bool TextRule::Carries(char32_t character) const
{
    switch (m_eCharacters)
    {
    case Characters_e::Any:
        return true;
    case Characters_e::PrintableAscii:
        return character >= 0x20 && character <= 0x7E;
    case Characters_e::PrintableLatin1:
        // The gap leaves out 0x7F to 0x9F, which are control codes.
        return (character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF);
    }
    return false;
}

QString TextRule::Named(char32_t character)
{
    // Four is the least width: 0x9 gives U+0009, 0x1F600 gives U+1F600.
    const QString sCode = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    // A lone surrogate, a control character or an accent shows nothing by itself.
    if (!QChar::isPrint(character) || QChar::isMark(character))
        return sCode;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&character, 1), sCode);
}

qsizetype TextRule::CountCharacters(const QString &sText)
{
    qsizetype nCount = 0;
    ForEachCharacter(sText, [&nCount](char32_t) {
        ++nCount;
        return true;
    });
    return nCount;
}

QString TextRule::Typed(const QString &sText) const
{
    if (m_eCharacters == Characters_e::Any && !m_bCapitals)
        return sText;
    // Without this step Carries would meet the accent alone: "e" and U+0301 become U+00E9, which
    // Latin-1 has.
    QString sTyped = sText.normalized(QString::NormalizationForm_C);
    if (!m_bCapitals)
        return sTyped;
    QString sCapitals;
    sCapitals.reserve(sTyped.size());
    ForEachCharacter(sTyped, [&sCapitals](char32_t character) {
        // One code point maps to one, so the count stays the same. "ÿ" becomes U+0178, which
        // PrintableLatin1 does not carry, so Refusal names that capital.
        const char32_t capital = QChar::toUpper(character);
        if (QChar::requiresSurrogates(capital))
        {
            sCapitals.append(QChar::highSurrogate(capital));
            sCapitals.append(QChar::lowSurrogate(capital));
        }
        else
        {
            sCapitals.append(QChar(capital));
        }
        return true;
    });
    return sCapitals;
}

QString TextRule::Refusal(const QString &sText) const
{
    if (m_bNotEmpty && sText.isEmpty())
        return tr("Type one character at least");
    QString sRefusal;
    ForEachCharacter(sText, [&](char32_t character) {
        // The order of the tests decides which reason the person reads. Only PrintableLatin1
        // reaches the second Carries branch, as Any carries everything.
        if (m_bNoSpaces && character == s_cSpace)
            sRefusal = tr("No spaces");
        else if (!Carries(character) && m_eCharacters == Characters_e::PrintableAscii)
            sRefusal = tr("Not %1: %2 takes letters A-Z, digits, spaces and punctuation only")
                           .arg(Named(character), m_sDevice);
        else if (!Carries(character))
            sRefusal = tr("Not %1: %2 takes Latin-1 letters, digits, spaces and punctuation only")
                           .arg(Named(character), m_sDevice);
        else if (m_bCapitals && QChar::toUpper(character) != character)
            sRefusal = tr("Not %1: %2 shows capital letters only").arg(Named(character), m_sDevice);
        else if (character <= 0xFFFF && m_sWithout.contains(QChar(char16_t(character))))
            sRefusal = tr("Not %1: %2").arg(Named(character), m_sWithoutWhy);
        return sRefusal.isEmpty();
    });
    if (!sRefusal.isEmpty())
        return sRefusal;
    // Reached only when each character passed, so a bad character is reported ahead of a text that
    // is too long.
    if (m_nLengthMax > 0 && CountCharacters(sText) > m_nLengthMax)
        return tr("At most %n characters", nullptr, m_nLengthMax);
    if (m_bNoOuterSpaces && (sText.startsWith(QChar(s_cSpace)) || sText.endsWith(QChar(s_cSpace))))
        return tr("No space at the start or the end: %1 drops it").arg(m_sDevice);
    return {};
}

ValueCheck_t TextRule::Check(const QVariant &value) const
{
    // Null is let through ahead of Refusal, so even a NotEmpty rule takes it.
    if (value.isNull())
        return {value, {}};
    const QString sTyped = Typed(value.toString());
    // The typed form is judged, not the raw value: under ShownInCapitals "mic" can pass, and form
    // then holds "MIC".
    QString sRefusal = Refusal(sTyped);
    if (!sRefusal.isEmpty())
        return {QVariant(), sRefusal};
    // A text taken as it is keeps its own QVariant (and type).
    return {sTyped == value.toString() ? value : QVariant(sTyped), {}};
}
} // namespace K7V
