#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>

namespace K7V
{
/// A family's judgement of a value a person gives one of its leaves.
struct ValueCheck_t
{
    /// The value as the device's wire carries it and its reports give it back; null when refused.
    QVariant form;
    /// Why the value cannot go to the device, in a few words for the person; empty when it can.
    QString sRefusal;

    bool IsTaken() const { return sRefusal.isEmpty(); }
};

/// What a device's wire carries of a text a person types for one of its leaves (a name, an ID, a
/// label): which characters, how many of them, and what the device makes of them (letters shown in
/// capitals). One rule serves the field that takes the text as it is typed (Typed, LengthMax,
/// Refusal), the check before a request is sent and its confirmation (Check): the device gets, and
/// reports back, exactly the text the field shows, or the field refuses it and says why.
///
/// Characters are counted and named as code points, never as halves of a UTF-16 pair, and an accent
/// typed after its letter is composed with it first (the wire carries "é" as one byte, never "e"
/// and a combining accent). A plain value type: copy it freely; any thread.
class TextRule
{
    Q_DECLARE_TR_FUNCTIONS(K7V::TextRule)

public:
    enum class Characters_e
    {
        /// No rule: every text goes as it is.
        Any,
        /// Space to "~", one byte each.
        PrintableAscii,
        /// Printable ASCII and U+00A0 to U+00FF, one byte each.
        PrintableLatin1,
    };

    /// Takes every text.
    TextRule() = default;
    /// Texts of those characters, at most `nLengthMax` of them (0: any number). `sDevice` names the
    /// device in the reasons given to the person ("the transmitter").
    TextRule(Characters_e eCharacters, int nLengthMax, const QString &sDevice);

    /// The device shows letters in capitals: a field turns a typed letter into its capital, and a
    /// letter that has no capital the wire carries is refused.
    TextRule &ShownInCapitals();
    /// The device keeps these characters for its own use (the braces of its command line, a label's
    /// filler); `sWhy` tells the person ("the receiver takes no { } < >").
    TextRule &Without(const QString &sCharacters, const QString &sWhy);
    /// A token of the device's command line: no space anywhere.
    TextRule &WithoutSpaces();
    /// The device drops spaces at the start and the end of the text it reports.
    TextRule &WithoutOuterSpaces();
    /// The device takes no empty text.
    TextRule &NotEmpty();

    /// True for the rule that takes every text as it is.
    bool TakesAnyText() const;
    /// The most characters the wire carries; 0 when it sets no limit.
    int LengthMax() const;
    /// What a field makes of `sText` as it is typed: accents composed with their letters, letters
    /// in capitals where the device shows them so. Anything else stays as typed.
    QString Typed(const QString &sText) const;
    /// Why `sText` cannot go to the device as it is, for the person (the first character it cannot
    /// carry, named as typed, or the length); empty when it can.
    QString Refusal(const QString &sText) const;
    /// The value's text as a field makes it (Typed) and the rule's judgement of that; a null value is
    /// taken as it is.
    ValueCheck_t Check(const QVariant &value) const;

    /// A character named for the person: itself in quotes and its code point ("Ω" (U+03A9)), or the
    /// code point alone for one that shows nothing by itself (a control character, an accent).
    static QString Named(char32_t character);
    /// How many characters (code points) the text has.
    static qsizetype CountCharacters(const QString &sText);

private:
    bool Carries(char32_t character) const;

    Characters_e m_eCharacters = Characters_e::Any;
    int m_nLengthMax = 0;
    QString m_sDevice;
    bool m_bCapitals = false;
    QString m_sWithout;
    QString m_sWithoutWhy;
    bool m_bNoSpaces = false;
    bool m_bNoOuterSpaces = false;
    bool m_bNotEmpty = false;
};
} // namespace K7V
