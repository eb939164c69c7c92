/*
 * Checks how typed text becomes a number, first through the static reader ReadDecimal, then
 * through a NumberEntry object that adds a range, a whole-number mode, an optional mode and a
 * unit. Each _data slot fills rows and its partner runs once per row, making its entries afresh,
 * so no state passes between rows. The first test reads decimals under several locales, the second
 * holds whole numbers to plain digits, and the third looks at what validate() returns and how
 * refusalOf() words its reason.
 */
#include "NumberEntry.h"

#include <QLocale>
#include <QtTest>

#include <optional>

using namespace K7V;

// The one rule for typed numbers, in the languages of the people who type them: the decimal point
// always, the person's own decimal separator too, digit grouping never.
class tst_NumberEntry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its rows by the _data suffix, so both names must change together.
    void decimalReadsAsThePersonWritesIt_data();
    void decimalReadsAsThePersonWritesIt();
    void wholeNumberTakesDigitsOnly_data();
    void wholeNumberTakesDigitsOnly();
    void refusedTextIsKeptAndToldWhy_data();
    void refusedTextIsKeptAndToldWhy();
};

namespace
{
// Can stand for "refused" because signed text is refused, so no accepted row expects a negative
// number.
constexpr double s_none = -1;
}

void tst_NumberEntry::decimalReadsAsThePersonWritesIt_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // s_none: refused

    // One row makes two cases: "518,2" must give 518.2 under de_DE and be refused under C, where
    // the comma is no decimal separator.
    const struct
    {
        const char *text;
        double german;
        double c;
    } rows[] = {
        {"518,2", 518.2, s_none},
        {"518.2", 518.2, 518.2},
        {"518,200", 518.2, s_none},
        {"5.000", 5, 5},
        {"1.234", 1.234, 1.234},
        {"1,5", 1.5, s_none},
        {"", s_none, s_none},
        {"   ", s_none, s_none},
        {"abc", s_none, s_none},
        {" 12 ", 12, 12},
        {"1.234,5", s_none, s_none},
        {"1,234.5", s_none, s_none},
        {"518,", 518, s_none},
        {",5", 0.5, s_none},
        {".5", 0.5, 0.5},
        {".", s_none, s_none},
        {",", s_none, s_none},
        {"-5", s_none, s_none},
        {"+5", s_none, s_none},
        {"1e3", s_none, s_none},
        {"5 000", s_none, s_none},
        {"12.3.4", s_none, s_none},
        {"Infinity", s_none, s_none},
    };
    for (const auto &row : rows)
    {
        QTest::addRow("de_DE '%s'", row.text) << "de_DE" << QString::fromUtf8(row.text) << row.german;
        QTest::addRow("C '%s'", row.text) << "C" << QString::fromUtf8(row.text) << row.c;
    }
    QTest::addRow("fr_FR comma") << "fr_FR"
                                 << "607,25" << 607.25;
    // French groups digits with a narrow no-break space.
    QTest::addRow("fr_FR grouping") << "fr_FR" << QString::fromUtf8("1\u202f234") << s_none;
    // Refused outright, neither 1234 nor 1.234, since the comma is not the decimal separator here.
    QTest::addRow("en_US comma is grouping") << "en_US"
                                             << "1,234" << s_none;
}

void tst_NumberEntry::decimalReadsAsThePersonWritesIt()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    const std::optional<double> value = NumberEntry::ReadDecimal(text, QLocale(locale));
    // An exact comparison is enough, as the marker is copied from the row and never computed.
    if (expected == s_none)
    {
        // value_or keeps the message well defined when the optional is empty, which is the passing
        // case.
        QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        return;
    }
    // Ends the test on an empty optional, so the dereference below it is reached with a value.
    QVERIFY(value);
    QCOMPARE(*value, expected);

    NumberEntry entry;
    entry.setLocale(QLocale(locale));
    // The accepted rows lie between 0.5 and 607.25, well inside this range, so a failure below
    // comes from reading the text and not from the limits.
    entry.SetBottom(0.001);
    entry.SetTop(9999.999);
    // A refused text would give an invalid QVariant, which converts to 0; no row expects 0, so
    // that cannot pass unnoticed.
    QCOMPARE(entry.valueOf(text).toDouble(), expected);
    QCOMPARE(entry.refusalOf(text), QString());
}

void tst_NumberEntry::wholeNumberTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // s_none: refused

    QTest::newRow("digits") << "12" << 12.0;
    QTest::newRow("spaces around") << " 12 " << 12.0;
    // The decimal reader takes this same text as 5; in whole-number mode the point alone refuses
    // it.
    QTest::newRow("German grouping") << "5.000" << s_none;
    QTest::newRow("German grouping of 1234") << "1.234" << s_none;
    QTest::newRow("German grouping of 1500") << "1.500" << s_none;
    QTest::newRow("English grouping") << "1,500" << s_none;
    QTest::newRow("decimal comma") << "1,5" << s_none;
    QTest::newRow("space grouping") << "1 000" << s_none;
    QTest::newRow("empty") << "" << s_none;
    QTest::newRow("letters") << "abc" << s_none;
    QTest::newRow("sign") << "+5" << s_none;
    QTest::newRow("hexadecimal") << "0x1f" << s_none;
    // A digit to Unicode, but not one of 0 to 9.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0663") << s_none;
    QTest::newRow("fifteen digits") << "999999999999999" << 999999999999999.0;
    // This is 2^53 + 1, which a double cannot hold: it would turn silently into 9007199254740992.
    // Fifteen digits always fit exactly.
    QTest::newRow("sixteen digits") << "9007199254740993" << s_none;
}

void tst_NumberEntry::wholeNumberTakesDigitsOnly()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The separators differ between these locales, yet the outcome must be the same in each.
    for (const char *name : {"de_DE", "C", "fr_FR"})
    {
        NumberEntry entry;
        entry.setLocale(QLocale(QString::fromLatin1(name)));
        entry.SetWholeNumber(true);
        // No top is set, so the fifteen-digit row is not stopped by a limit.
        entry.SetBottom(0);
        const QVariant value = entry.valueOf(text);
        if (expected == s_none)
        {
            QVERIFY2(!value.isValid(), name);
            QVERIFY2(!entry.refusalOf(text).isEmpty(), name);
            // Goes on to the next locale; a return would leave the others unchecked.
            continue;
        }
        QCOMPARE(value.toDouble(), expected);
    }
}

void tst_NumberEntry::refusedTextIsKeptAndToldWhy_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("slot 5") << true << false << "5" << true << "";
    QTest::newRow("slot 5.000") << true << false << "5.000" << false << "Digits only, without separators";
    // Made of digits, but below the bottom of 1. With no top set, the reason names the lower limit
    // alone.
    QTest::newRow("slot 0") << true << false << "0" << false << "1 or more";
    QTest::newRow("slot empty") << true << false << "" << false << "Type a whole number";
    // A lone blank counts as empty, which an optional entry accepts.
    QTest::newRow("new slot left empty") << true << true << " " << true << "";
    QTest::newRow("frequency 518,200") << false << false << "518,200" << true << "";
    QTest::newRow("frequency 518;2") << false << false << "518;2" << false
                                     << "Digits and one decimal mark, e.g. 518,200 MHz";
    QTest::newRow("frequency 0") << false << false << "0" << false << "From 0.001 to 9999.999 MHz";
}

void tst_NumberEntry::refusedTextIsKeptAndToldWhy()
{
    QFETCH(bool, whole);
    QFETCH(bool, optional);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    QFETCH(QString, refusal);

    NumberEntry entry;
    // "518,200" is acceptable because of this locale; its comma is the German decimal separator.
    entry.setLocale(QLocale(QStringLiteral("de_DE")));
    entry.SetWholeNumber(whole);
    entry.SetOptional(optional);
    entry.SetBottom(whole ? 1 : 0.001);
    if (!whole)
    {
        entry.SetTop(9999.999);
        entry.SetUnit(QStringLiteral("MHz"));
    }
    // validate() takes text and cursor by reference and could rewrite them, so it gets a copy to
    // compare with the original afterwards.
    QString input = text;
    int position = int(input.size());
    // Refused text must be Intermediate, not Invalid: a Qt text field drops an edit that its
    // validator calls Invalid, and the person would not see what was typed.
    QCOMPARE(entry.validate(input, position), acceptable ? QValidator::Acceptable : QValidator::Intermediate);
    QCOMPARE(input, text);
    QCOMPARE(entry.refusalOf(text), refusal);
}

QTEST_GUILESS_MAIN(tst_NumberEntry)
#include "tst_numberentry.moc"
