/*
 * Checks how a text rule turns raw input into its typed form, then either accepts it or explains
 * the refusal. Two of the tests are data-driven: a function ending in _data fills the rows, and
 * its namesake runs once for each row. The last test covers a rule built without any limits.
 */
#include "TextRule.h"

#include <QtTest>

using K7V::TextRule;
using Characters_e = K7V::TextRule::Characters_e;

/// A text rule judges code points, never halves of a UTF-16 pair, composes an accent with its letter
/// first, and names the character it refuses as the person sees it.
class tst_TextRule : public QObject
{
    Q_OBJECT

private slots:
    void charactersAreNamedAsTyped_data()
    {
        QTest::addColumn<uint>("character");
        QTest::addColumn<QString>("named");
        // A visible character is quoted and followed by its code, while the rows for a lone
        // accent, a control character and half a pair expect the code alone. Codes have at least
        // four hex digits, as in U+0009, and more when needed, as in U+1F600.
        QTest::newRow("a letter") << uint(U'Ω') << QStringLiteral("\"\u03a9\" (U+03A9)");
        QTest::newRow("an emoji, one character") << uint(0x1F600) << QStringLiteral("\"\U0001F600\" (U+1F600)");
        QTest::newRow("a combining accent alone") << uint(0x0301) << QStringLiteral("U+0301");
        QTest::newRow("a control character") << uint(0x0009) << QStringLiteral("U+0009");
        QTest::newRow("half of a pair") << uint(0xD83D) << QStringLiteral("U+D83D");
    }

    void charactersAreNamedAsTyped()
    {
        QFETCH(uint, character);
        QFETCH(QString, named);
        QCOMPARE(TextRule::Named(char32_t(character)), named);
    }

    void aRuleJudgesCodePoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");

        // Up to 4 printable Latin-1 characters, shown in capitals, no "#".
        QTest::newRow("taken") << QStringLiteral("ab c") << QStringLiteral("AB C") << QString();
        // The text is three code points stored in four UTF-16 units, so it is within the limit of
        // 4 and fails only for the emoji.
        QTest::newRow("four with an emoji: its character is told, not the length")
            << QStringLiteral("AB\U0001F600") << QStringLiteral("AB\U0001F600")
            << QStringLiteral("Not \"\U0001F600\" (U+1F600): the device takes Latin-1 letters, digits, spaces and "
                              "punctuation only");
        QTest::newRow("five") << QStringLiteral("ABCDE") << QStringLiteral("ABCDE")
                              << QStringLiteral("At most 4 characters");
        // Five code points go in, but e and U+0301 combine into one letter, which leaves four. The
        // capital form U+00C9 is still Latin-1, so the text is taken.
        QTest::newRow("an accent composed: four characters, not five")
            << QStringLiteral("Cafe\u0301") << QStringLiteral("CAF\u00c9") << QString();
        QTest::newRow("a character it keeps for itself")
            << QStringLiteral("A#") << QStringLiteral("A#") << QStringLiteral("Not \"#\" (U+0023): # ends a line");
        // Built from a QChar because a string literal cannot name a lone surrogate with an escape.
        const QString half = QStringLiteral("A") + QChar(0xD83D);
        QTest::newRow("a lone half of a pair") << half << half << QStringLiteral("Not U+D83D");
    }

    void aRuleJudgesCodePoints()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TextRule rule(Characters_e::PrintableLatin1, 4, QStringLiteral("the device"));
        rule.ShownInCapitals().Without(QStringLiteral("#"), QStringLiteral("# ends a line"));
        QVERIFY(!rule.TakesAnyText());
        QCOMPARE(rule.Typed(text), typed);
        // The rows may give only the beginning of a refusal. Every string starts with an empty
        // one, so a row that expects acceptance would pass here whatever came back; the comparison
        // of emptiness below closes that gap.
        QVERIFY2(rule.Refusal(typed).startsWith(refusal), qPrintable(rule.Refusal(typed)));
        QCOMPARE(rule.Refusal(typed).isEmpty(), refusal.isEmpty());
        // The check goes by the text as a field makes it, and gives it back as the device carries it.
        const K7V::ValueCheck_t check = rule.Check(text);
        QCOMPARE(check.sRefusal, rule.Refusal(typed));
        // An accepted text comes back in its typed form, such as "AB C" for "ab c", and a refused
        // one leaves the form an invalid QVariant.
        QCOMPARE(check.form, refusal.isEmpty() ? QVariant(typed) : QVariant());
    }

    void noRuleTakesEveryTextAsItIs()
    {
        const TextRule rule;
        QVERIFY(rule.TakesAnyText());
        // The accent is left uncomposed on purpose: a rule without limits must return even this
        // text unchanged.
        const QString text = QStringLiteral("e\u0301\U0001F600{}");
        QCOMPARE(rule.Typed(text), text);
        QCOMPARE(rule.Refusal(text), QString());
        // The emoji takes two UTF-16 units, so the string has size 3 but counts as 2 characters.
        QCOMPARE(TextRule::CountCharacters(QStringLiteral("A\U0001F600")), 2);
    }
};

QTEST_GUILESS_MAIN(tst_TextRule)
#include "tst_textrule.moc"
