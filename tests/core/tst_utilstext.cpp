/*
 * Checks the text helpers of Utils: QMatch and Match, which return the groups captured by a
 * regular expression, and QConcat, which joins mixed values into one QString. The two table-driven
 * tests work in pairs: Qt Test runs the slot ending in _data to fill the rows, then runs the slot
 * without that suffix once per row, where QFETCH reads the columns by name. The match tables share
 * several inputs, so their rows also show where the two functions differ. The remaining tests
 * build their own inputs and keep no state between them.
 */
#include "Utils.h"

#include <QtTest>

#include <memory>

using namespace K7V;

namespace
{
// The layout of a USB device list entry: fixed character fields side by side.
struct DeviceNode_t
{
    // Char arrays need no padding, so description starts at byte 16, right where an overrun of
    // this field would land.
    char serialNumber[16];
    char description[64];
};
} // namespace

class UtilsTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qMatchGivesCapturedGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("first alternative") << "a"
                                           << "(a)|(b)" << QStringList{"a"};
        // The group that took no part keeps its place, so "b" stays at index 1, matching its group
        // number.
        QTest::newRow("second alternative") << "b"
                                            << "(a)|(b)" << QStringList{QString(), "b"};
        // A hit without groups gives the same empty list as no match or an invalid pattern; the
        // result alone can't tell them apart.
        QTest::newRow("no groups") << "abc"
                                   << "b" << QStringList{};
        QTest::newRow("no match") << "xyz"
                                  << "(a)|(b)" << QStringList{};
        QTest::newRow("invalid pattern") << "a(b"
                                         << "(b" << QStringList{};
        // Only groups after the last one that took part are dropped: (x)? matches nothing here, so
        // the list has one entry, not two.
        QTest::newRow("optional group after last capture left out") << "a"
                                                                    << "(a)(x)?" << QStringList{"a"};
        QTest::newRow("empty capture kept") << "ab"
                                            << "a(x*)b" << QStringList{""};
        // In Qt's regular expressions a dot skips line breaks by default, so this row pins the
        // opposite behaviour.
        QTest::newRow("dot matches line break") << "a\nb"
                                                << "a(.)b" << QStringList{"\n"};
        QTest::newRow("first match only") << "k=1 k=2"
                                          << "k=(\\d)" << QStringList{"1"};
        QTest::newRow("reply line") << "< REP 1 CHAN_NAME {Lead Vocal} >"
                                    << "< REP (\\d) CHAN_NAME \\{(.*)\\} >" << QStringList{"1", "Lead Vocal"};
    }

    void qMatchGivesCapturedGroups()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        QCOMPARE(Utils::QMatch(text, pattern), expected);
    }

    // QString's == treats null and empty as equal, so the table above can't tell them apart;
    // isNull can.
    void qMatchGivesNullForGroupThatTookNoPart()
    {
        const QStringList captures = Utils::QMatch(QStringLiteral("b"), QStringLiteral("(a)|(b)"));
        // A failed QCOMPARE leaves the test at once, so the at() calls below never run on a
        // shorter list.
        QCOMPARE(captures.size(), 2);
        QVERIFY(captures.at(0).isNull());
        QCOMPARE(captures.at(1), QStringLiteral("b"));

        const QStringList empty = Utils::QMatch(QStringLiteral("ab"), QStringLiteral("a(x*)b"));
        QCOMPARE(empty.size(), 1);
        QVERIFY(!empty.at(0).isNull()); // took part, captured nothing
    }

    void matchGivesEveryGroup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        // Unlike QMatch, Match also lists a trailing group that took no part, as an empty string:
        // two groups, two entries.
        QTest::newRow("first alternative") << "a"
                                           << "(a)|(b)" << QStringList{"a", ""};
        QTest::newRow("second alternative") << "b"
                                            << "(a)|(b)" << QStringList{"", "b"};
        QTest::newRow("version") << "fw 12.7 ok"
                                 << "([0-9]+)\\.([0-9]+)" << QStringList{"12", "7"};
        QTest::newRow("no groups") << "abc"
                                   << "b" << QStringList{};
        QTest::newRow("no match") << "xyz"
                                  << "(a)|(b)" << QStringList{};
        QTest::newRow("invalid pattern") << "a(b"
                                         << "(b" << QStringList{};
        QTest::newRow("invalid bracket") << "a"
                                         << "[a" << QStringList{};
    }

    void matchGivesEveryGroup()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        QStringList captures;
        for (const std::string &capture : Utils::Match(text.toStdString(), pattern.toStdString()))
            captures.append(QString::fromStdString(capture));
        QCOMPARE(captures, expected);
    }

    void qConcatJoinsTextForms()
    {
        // The port must be read as a number: 80 taken as a character code would give "P".
        QCOMPARE(Utils::QConcat(QStringLiteral("a"), QStringLiteral(":"), static_cast<unsigned short>(80)),
                 QStringLiteral("a:80"));
        QCOMPARE(Utils::QConcat(QStringLiteral("x"), QStringLiteral("-"), QStringLiteral("y")), QStringLiteral("x-y"));
        QCOMPARE(Utils::QConcat(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5")),
                 QStringLiteral("12345"));
        QCOMPARE(Utils::QConcat(QVariant(42), QStringLiteral(" "), QStringLiteral("dB")), QStringLiteral("42 dB"));
        // An invalid QVariant adds no text, not even a placeholder.
        QCOMPARE(Utils::QConcat(QVariant(), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("ab"));
        QCOMPARE(Utils::QConcat(QVariant(QStringLiteral("v")), QString(), QStringLiteral("w")), QStringLiteral("vw"));
        QCOMPARE(Utils::QConcat(static_cast<unsigned short>(65535), -1, true), QStringLiteral("65535-1true"));
        QCOMPARE(Utils::QConcat(), QString());
    }

    void qConcatReadsCharacterFieldsUpToZero()
    {
        auto node = std::make_unique<DeviceNode_t>();
        std::memset(node.get(), 0, sizeof(DeviceNode_t));
        // The bytes c3 a9 are one character in UTF-8; decoding them as Latin-1 would give two and
        // fail the comparison.
        std::strcpy(node->description, "Gateway \xc3\xa9");
        std::strcpy(node->serialNumber, "FT12AB");
        QCOMPARE(Utils::QConcat(node->description, QStringLiteral("::"), node->serialNumber),
                 QString::fromUtf8("Gateway \xc3\xa9::FT12AB"));
    }

    void qConcatNeverReadsPastAFieldWithoutZero()
    {
        // A full field has no terminating zero; the next field (or the end of the allocation) must
        // not leak into the text.
        auto node = std::make_unique<DeviceNode_t>();
        std::memset(node->serialNumber, 'S', sizeof node->serialNumber);
        std::memset(node->description, 'D', sizeof node->description);
        // Reading past the 16 bytes would append the D characters of description.
        QCOMPARE(Utils::QConcat(node->serialNumber), QString(16, QLatin1Char('S')));
        QCOMPARE(Utils::QConcat(node->description, QStringLiteral("|"), node->serialNumber),
                 QString(64, QLatin1Char('D')) + QLatin1Char('|') + QString(16, QLatin1Char('S')));

        auto alone = std::make_unique<char[]>(1); // nothing follows it: a read past is a heap overflow
        // The reference carries the length 1 in its type, which the plain pointer from get() would
        // lose.
        char(&field)[1] = *reinterpret_cast<char(*)[1]>(alone.get());
        field[0] = 'Z';
        QCOMPARE(Utils::QConcat(field), QStringLiteral("Z"));
    }
};

QTEST_GUILESS_MAIN(UtilsTextTest)
#include "tst_utilstext.moc"
