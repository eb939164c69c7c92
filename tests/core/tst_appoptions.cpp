/*
 * Tests the options store: AppOptions::Parse keeps the arguments that match a list of ids in a
 * map, and the tests read that map back whole, by name and through the log. Arguments_t gives
 * Parse its input in the argc and argv form, and CaptureHandler collects log messages in
 * g_messages while a logging test has it installed. The parsing tests fill an AppOptions of their
 * own, which leaves the process-wide instance empty for the one test that looks at it.
 */
#include "AppOptions.h"
#include "TessaphonOptions.h"

#include <QtTest>

#include <vector>

using namespace K7V;

namespace
{
// Builds argc/argv from texts, as the operating system hands them to main.
struct Arguments_t
{
    explicit Arguments_t(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            storage.append(argument.toLocal8Bit());
        // The pointers lead into the buffers that storage owns, so they hold only while this
        // object lives and storage stays unchanged. A copy of the object would still point into
        // the first one's bytes.
        for (QByteArray &bytes : storage)
            pointers.push_back(bytes.data());
        // argv ends in a null pointer, as main receives it. Count() leaves it out: "app" and
        // "--no-shadow" give a count of 2 and three pointers.
        pointers.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(storage.size()); }
    char **Vector() { return pointers.data(); }

    QList<QByteArray> storage;
    std::vector<char *> pointers;
};

// Global because a Qt message handler is a plain function and cannot carry a list of its own. A
// test clears it before it installs the handler.
QStringList g_messages;

void CaptureHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}
} // namespace

class AppOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first comparison fixes spelling and order; the second ties each entry to the constant of
    // its option.
    void optionIdsAreTheFiveInOrder()
    {
        QCOMPARE(TessaphonOptions::s_OptionIds,
                 (QStringList{"--temp-repo", "--opengl", "--renderer", "--no-shadow", "--scale-factor"}));
        QCOMPARE(TessaphonOptions::s_OptionIds,
                 (QStringList{TessaphonOptions::TempRepository::s_sOptionId, TessaphonOptions::OpenGL::s_sOptionId,
                              TessaphonOptions::Renderer::s_sOptionId, TessaphonOptions::NoShadow::s_sOptionId,
                              TessaphonOptions::ScaleFactor::s_sOptionId}));
    }

    // An option without "=" is expected as the boolean true, one with "=" as text, even when that
    // text is empty.
    void parseStoresListedOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariantMap>("expected");

        // The count is 0 and argv holds just the null pointer, so Parse must not count on a
        // program name being there.
        QTest::newRow("no arguments") << QStringList{} << QVariantMap{};
        QTest::newRow("program path only") << QStringList{"/opt/tessaphon/Tessaphon"} << QVariantMap{};
        QTest::newRow("mixed case name, enumerated value lowered")
            << QStringList{"app", "--Renderer=Software"} << QVariantMap{{"--renderer", "software"}};
        QTest::newRow("opengl value lowered")
            << QStringList{"app", "--OpenGL=Desktop"} << QVariantMap{{"--opengl", "desktop"}};
        // A path keeps its case, unlike the renderer and opengl values, since lowering it could
        // name another directory.
        QTest::newRow("path value kept as given")
            << QStringList{"app", "--temp-repo=X:/Updates/Temp"} << QVariantMap{{"--temp-repo", "X:/Updates/Temp"}};
        QTest::newRow("mixed case name, path kept")
            << QStringList{"app", "--TEMP-Repo=/home/Ann/Repo"} << QVariantMap{{"--temp-repo", "/home/Ann/Repo"}};
        QTest::newRow("several = keep all after the first") << QStringList{"app", "--temp-repo=https://host/r?a=B=c"}
                                                            << QVariantMap{{"--temp-repo", "https://host/r?a=B=c"}};
        // The first "=" ends the name and the second one is the value.
        QTest::newRow("value of only =") << QStringList{"app", "--temp-repo=="} << QVariantMap{{"--temp-repo", "="}};
        QTest::newRow("scale factor") << QStringList{"app", "--scale-factor=1:2:0.25"}
                                      << QVariantMap{{"--scale-factor", "1:2:0.25"}};
        QTest::newRow("empty value") << QStringList{"app", "--opengl="} << QVariantMap{{"--opengl", ""}};
        QTest::newRow("flag") << QStringList{"app", "--no-shadow"} << QVariantMap{{"--no-shadow", true}};
        QTest::newRow("flag in mixed case") << QStringList{"app", "--No-Shadow"} << QVariantMap{{"--no-shadow", true}};
        // Stored as the text "yes" instead of a boolean; AppCommandLine::Read refuses the same
        // argument before it gets here.
        QTest::newRow("flag given a value")
            << QStringList{"app", "--no-shadow=yes"} << QVariantMap{{"--no-shadow", "yes"}};
        // Arguments match by the beginning of their name, so "--openglx" gets in through
        // "--opengl". It is kept under its full name, and "Desktop" is not lowered as it would be
        // for the real option.
        QTest::newRow("prefix of an id stored under its own name")
            << QStringList{"app", "--openglx=Desktop", "--no-shadows"}
            << QVariantMap{{"--openglx", "Desktop"}, {"--no-shadows", true}};
        QTest::newRow("single dash ignored") << QStringList{"app", "-opengl=desktop", "-no-shadow"} << QVariantMap{};
        // "--open" is shorter than "--opengl", so no listed id is the beginning of it.
        QTest::newRow("unlisted options ignored")
            << QStringList{"app", "--verbose", "--open=gl", "session.tps"} << QVariantMap{};
        QTest::newRow("repeated option, later wins") << QStringList{"app", "--renderer=opengl", "--Renderer=VulkanRhi"}
                                                     << QVariantMap{{"--renderer", "vulkanrhi"}};
        // The later entry replaces the type as well: the boolean true gives way to the text "no".
        QTest::newRow("flag then value") << QStringList{"app", "--no-shadow", "--no-shadow=no"}
                                         << QVariantMap{{"--no-shadow", "no"}};
        // Parse does not skip the first argument. A usual program path drops out only because it
        // matches no id.
        QTest::newRow("program path is read too") << QStringList{"--no-shadow"} << QVariantMap{{"--no-shadow", true}};
        QTest::newRow("all of them")
            << QStringList{"app",         "--temp-repo=C:/T",        "--opengl=software", "--renderer=OpenGLRhi",
                           "--no-shadow", "--scale-factor=0.5:3:0.5"}
            << QVariantMap{{"--temp-repo", "C:/T"},
                           {"--opengl", "software"},
                           {"--renderer", "openglrhi"},
                           {"--no-shadow", true},
                           {"--scale-factor", "0.5:3:0.5"}};
    }

    void parseStoresListedOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, expected);

        Arguments_t argv(arguments);
        AppOptions options;
        options.Parse(argv.Count(), argv.Vector(), TessaphonOptions::s_OptionIds);
        const QVariantMap parsed = options.GetParsedOptions();
        QCOMPARE(parsed, expected);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        {
            // Flags stay booleans, everything else is text.
            QCOMPARE(parsed.value(it.key()).typeId(), it.value().typeId());
            // GetValue gives text for flags too: the boolean true reads as "true".
            QCOMPARE(options.GetValue(it.key()), it.value().toString());
        }
    }

    // Null means the option was not given, empty but not null that it was given without a value.
    // isEmpty() is true for both, so only isNull() tells them apart.
    void getValueGivesTextOrNull()
    {
        Arguments_t argv({"app", "--no-shadow", "--opengl=", "--Renderer=Software", "--openglx=1"});
        AppOptions options;
        options.Parse(argv.Count(), argv.Vector(), TessaphonOptions::s_OptionIds);

        QCOMPARE(options.GetValue("--no-shadow"), QStringLiteral("true"));
        QCOMPARE(options.GetValue("--renderer"), QStringLiteral("software"));
        QVERIFY(options.GetValue("--opengl").isEmpty());
        QVERIFY(!options.GetValue("--opengl").isNull()); // given, with an empty value
        QVERIFY(options.GetValue("--temp-repo").isNull());
        // Names are stored in lower case, so this misses although the argument itself was written
        // "--Renderer".
        QVERIFY(options.GetValue("--Renderer").isNull()); // the lookup is exact
        // The beginning of a name counts in Parse but not in a look-up, so neither "--opengl" nor
        // "--openglx" answers here.
        QVERIFY(options.GetValue("--open").isNull());
    }

    // The caller's list decides: "--CUSTOM" lets "--custom=B" in, and "--temp-repo", not being
    // listed, is left out.
    void parseUsesGivenIdsWhateverTheirCase()
    {
        Arguments_t argv({"app", "--temp-repo=A", "--custom=B"});
        AppOptions options;
        options.Parse(argv.Count(), argv.Vector(), {"--CUSTOM"});
        QCOMPARE(options.GetParsedOptions(), (QVariantMap{{"--custom", "B"}}));
    }

    // Holds only as long as no other test in this program parses into the shared instance.
    void instanceIsProcessWide()
    {
        QVERIFY(AppOptions::GetInstance() != nullptr);
        QCOMPARE(AppOptions::GetInstance(), AppOptions::GetInstance());
        QVERIFY(AppOptions::GetInstance()->GetParsedOptions().isEmpty());
    }

    // QVariantMap is sorted by key, so "--no-shadow" comes first although "--scale-factor" was
    // given first.
    void logParsedOptionsGivesOneLinePerOptionInNameOrder()
    {
        Arguments_t argv(
            {"app", "--scale-factor=1:2:0.25", "--no-shadow", "--temp-repo=D:/Repo", "--renderer=Software"});
        AppOptions options;
        options.Parse(argv.Count(), argv.Vector(), TessaphonOptions::s_OptionIds);

        g_messages.clear();
        // The former handler goes back before the comparison, because a failing QCOMPARE leaves
        // the function at once and would keep the capture installed.
        const QtMessageHandler previous = qInstallMessageHandler(CaptureHandler);
        options.LogParsedOptions();
        qInstallMessageHandler(previous);

        // The outer quotation marks are part of each message as the handler receives it.
        QCOMPARE(g_messages, (QStringList{"\"[INF] Application option set: - --no-shadow - true\"",
                                          "\"[INF] Application option set: - --renderer - software\"",
                                          "\"[INF] Application option set: - --scale-factor - 1:2:0.25\"",
                                          "\"[INF] Application option set: - --temp-repo - D:/Repo\""}));
    }

    void logParsedOptionsOfNothingLogsNothing()
    {
        AppOptions options;
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureHandler);
        options.LogParsedOptions();
        qInstallMessageHandler(previous);
        QVERIFY(g_messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppOptionsTest)
#include "tst_appoptions.moc"
