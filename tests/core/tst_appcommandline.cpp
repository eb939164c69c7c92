/*
 * Checks how AppCommandLine::Read turns an argument list into an outcome: either a text to print
 * with an exit code, or the options to run with. Each kind of outcome has one data-driven test,
 * whose _data function supplies the rows its partner fetches by column name. The options of a run
 * outcome also go through AppOptions::Parse, so that the form Read hands on is tested with the
 * reader that takes it. The last test holds the help text against TessaphonOptions::s_OptionIds,
 * and an option missing from either side fails it.
 */
#include "AppCommandLine.h"
#include "AppOptions.h"
#include "TessaphonOptions.h"

#include <QtTest>

using namespace K7V;

namespace
{
// The version row of printsAndEnds_data spells this number out again, so the two change together.
const QString s_version = QStringLiteral("2.9.0.3");
} // namespace

class AppCommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty errorLine marks a row that succeeds with exit code 0; the others expect exit code
    // 2, nothing on standard output and errorLine at the head of standard error.
    void printsAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardOutput");
        QTest::addColumn<QString>("errorLine");

        // Taken from HelpText, so that a new wording needs no change here. The first row starts
        // the program by its full path and expects the same text, so the directory must be
        // dropped.
        const QString help = AppCommandLine::HelpText(QStringLiteral("tessaphon"));
        // The capital T comes from the application name passed to Read, not from the program's own
        // name in the arguments.
        const QString version = QStringLiteral("Tessaphon 2.9.0.3\n");
        QTest::newRow("help") << QStringList{"/usr/bin/tessaphon", "--help"} << 0 << help << QString();
        QTest::newRow("short help") << QStringList{"tessaphon", "-h"} << 0 << help << QString();
        QTest::newRow("help in capitals") << QStringList{"tessaphon", "--HELP"} << 0 << help << QString();
        QTest::newRow("help beside options")
            << QStringList{"tessaphon", "--no-shadow", "--help", "--renderer=software"} << 0 << help << QString();
        QTest::newRow("version") << QStringList{"tessaphon", "--version"} << 0 << version << QString();
        // Help wins over the version even when it is given second.
        QTest::newRow("help before version")
            << QStringList{"tessaphon", "--version", "--help"} << 0 << help << QString();
        QTest::newRow("unknown option") << QStringList{"tessaphon", "--bogus"} << 2 << QString()
                                        << "tessaphon: Unknown option 'bogus'.";
        // An error outranks help, whichever comes first. The message names the option without its
        // value: "--bogus=1" becomes 'bogus'.
        QTest::newRow("unknown beside help") << QStringList{"tessaphon", "--help", "--bogus=1"} << 2 << QString()
                                             << "tessaphon: Unknown option 'bogus'.";
        QTest::newRow("unknown short option")
            << QStringList{"tessaphon", "-x"} << 2 << QString() << "tessaphon: Unknown option 'x'.";
        // Names are matched whole here: that "--openglx" begins with "--opengl" does not make it a
        // known option.
        QTest::newRow("longer than an option") << QStringList{"tessaphon", "--openglx=desktop"} << 2 << QString()
                                               << "tessaphon: Unknown option 'openglx'.";
        QTest::newRow("flag given a value") << QStringList{"tessaphon", "--no-shadow=yes"} << 2 << QString()
                                            << "tessaphon: Unexpected value after '--no-shadow'.";
        // Nothing follows the option that could serve as its value; "--opengl=" in the other table
        // counts as given and empty.
        QTest::newRow("value missing at the end")
            << QStringList{"tessaphon", "--opengl"} << 2 << QString() << "tessaphon: Missing value after '--opengl'.";
        QTest::newRow("program named by its path")
            << QStringList{"/opt/bin/tess", "--nope"} << 2 << QString() << "tess: Unknown option 'nope'.";
    }

    void printsAndEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, standardOutput);
        QFETCH(QString, errorLine);

        const CommandLineOutcome_t outcome = AppCommandLine::Read(arguments, QStringLiteral("Tessaphon"), s_version);
        QCOMPARE(outcome.eAction, CommandLineOutcome_t::PrintAndExit);
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(outcome.standardOutput, standardOutput);
        if (errorLine.isEmpty())
        {
            QCOMPARE(outcome.standardError, QString());
        }
        else
        {
            // One line that says what is wrong, then the usage.
            const QString program = errorLine.left(errorLine.indexOf(QLatin1Char(':')));
            // The program's name is the part before the first colon, "tess" for "tess: Unknown
            // option 'nope'.", and the usage has to be written for that same name.
            QCOMPARE(outcome.standardError, errorLine + QLatin1Char('\n') + AppCommandLine::HelpText(program));
        }
        // Valid options given beside --help or an error are not handed on either.
        QVERIFY(outcome.options.isEmpty());
    }

    // The options column is the list Read hands on, program name first; parsed is what AppOptions
    // makes of that list.
    void runsWithTheOptionsGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVariantMap>("parsed");

        QTest::newRow("nothing") << QStringList{"tessaphon"} << QStringList{"tessaphon"} << QVariantMap{};
        // Every option in the form the options store reads is passed on as it is.
        const QStringList all{"tessaphon",   "--temp-repo=C:/T", "--opengl=software", "--renderer=OpenGLRhi",
                              "--no-shadow", "--scale-factor=0.5:3:0.5"};
        // Read leaves "OpenGLRhi" as typed; it is Parse that lowers it to "openglrhi" and turns
        // the bare flag into a boolean.
        const QVariantMap allParsed{{"--temp-repo", "C:/T"}, {"--opengl", "software"}, {"--renderer", "openglrhi"},
                                    {"--no-shadow", true},   {"--scale-factor", "0.5:3:0.5"}};
        QTest::newRow("all of them") << all << all << allParsed;
        QTest::newRow("names in any case, values as given")
            << QStringList{"tessaphon", "--Temp-REPO=/Home/Ann", "--No-Shadow"}
            << QStringList{"tessaphon", "--temp-repo=/Home/Ann", "--no-shadow"}
            << QVariantMap{{"--temp-repo", "/Home/Ann"}, {"--no-shadow", true}};
        // A value standing on its own is joined to its option with "=", so the store has a single
        // form to read.
        QTest::newRow("value as the next argument")
            << QStringList{"tessaphon", "--renderer", "software", "--temp-repo", "https://h/r?a=b"}
            << QStringList{"tessaphon", "--renderer=software", "--temp-repo=https://h/r?a=b"}
            << QVariantMap{{"--renderer", "software"}, {"--temp-repo", "https://h/r?a=b"}};
        QTest::newRow("value holding =") << QStringList{"tessaphon", "--temp-repo=https://h/r?a=B=c"}
                                         << QStringList{"tessaphon", "--temp-repo=https://h/r?a=B=c"}
                                         << QVariantMap{{"--temp-repo", "https://h/r?a=B=c"}};
        QTest::newRow("empty value") << QStringList{"tessaphon", "--opengl="} << QStringList{"tessaphon", "--opengl="}
                                     << QVariantMap{{"--opengl", ""}};
        // Read passes both entries on in their order, and the later one wins only when Parse
        // stores them.
        QTest::newRow("repeated, the later wins")
            << QStringList{"tessaphon", "--renderer=opengl", "--scale-factor=1:2:1", "--Renderer", "VulkanRhi"}
            << QStringList{"tessaphon", "--renderer=opengl", "--scale-factor=1:2:1", "--renderer=VulkanRhi"}
            << QVariantMap{{"--renderer", "vulkanrhi"}, {"--scale-factor", "1:2:1"}};
        // These neither reach the store nor count as unknown, with one dash or two, and with the
        // value joined or standing alone.
        QTest::newRow("the toolkit's options left to it")
            << QStringList{"tessaphon",      "-platform", "offscreen",
                           "--no-shadow",    "-reverse",  "-style=Fusion",
                           "--qwindowtitle", "Show A",    "-qmljsdebugger=port:1234"}
            << QStringList{"tessaphon", "--no-shadow"} << QVariantMap{{"--no-shadow", true}};
        // A file name and a lone dash are dropped without an error, and reading goes on after
        // them.
        QTest::newRow("arguments that are no options")
            << QStringList{"tessaphon", "show.tps", "--opengl=desktop", "-"}
            << QStringList{"tessaphon", "--opengl=desktop"} << QVariantMap{{"--opengl", "desktop"}};
        // Behind "--" an unknown option is no error and -h prints no help; the "--" itself is not
        // passed on.
        QTest::newRow("nothing read after --")
            << QStringList{"tessaphon", "--no-shadow", "--", "--bogus", "-h"} << QStringList{"tessaphon", "--no-shadow"}
            << QVariantMap{{"--no-shadow", true}};
    }

    void runsWithTheOptionsGiven()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, options);
        QFETCH(QVariantMap, parsed);

        const CommandLineOutcome_t outcome = AppCommandLine::Read(arguments, QStringLiteral("Tessaphon"), s_version);
        QCOMPARE(outcome.eAction, CommandLineOutcome_t::Run);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.standardOutput, QString());
        QCOMPARE(outcome.standardError, QString());
        QCOMPARE(outcome.options, options);

        AppOptions appOptions;
        appOptions.Parse(outcome.options, TessaphonOptions::s_OptionIds);
        QCOMPARE(appOptions.GetParsedOptions(), parsed);
    }

    void helpListsEveryOptionOnOneLine()
    {
        const QStringList lines = AppCommandLine::HelpText(QStringLiteral("tessaphon")).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Usage: tessaphon [options]"));
        QCOMPARE(lines.last(), QString()); // the text ends in a newline
        QStringList listed;
        // Leaves out the usage line and the empty text behind the final newline: five options plus
        // help and version give nine parts, of which the middle seven are read.
        for (const QString &line : lines.mid(1, lines.size() - 2))
        {
            // Two spaces end the names column, so the single space in "-h, --help" stays inside
            // it. What follows is the description, which must not be empty.
            const QString names = line.trimmed().section(QStringLiteral("  "), 0, 0);
            QVERIFY2(!line.trimmed().section(QStringLiteral("  "), 1).trimmed().isEmpty(), qPrintable(line));
            listed.append(names.section(QLatin1Char('='), 0, 0));
        }
        QStringList expected = TessaphonOptions::s_OptionIds;
        // Both are missing from s_OptionIds, because Read answers them itself and they never reach
        // the store.
        expected << QStringLiteral("-h, --help") << QStringLiteral("--version");
        // Sorting leaves the order of the help lines free, while a missing or doubled entry still
        // fails.
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }
};

QTEST_GUILESS_MAIN(AppCommandLineTest)
#include "tst_appcommandline.moc"
