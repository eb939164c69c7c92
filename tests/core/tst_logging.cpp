/*
 * Checks what a Qt message handler receives when the Utils log helpers are called: the type, the
 * prefixed and quoted text, and an otherwise bare context. CaptureHandler appends each message to
 * g_captured, which init empties before every test and every data row. It takes no lock, as these
 * tests log from the main thread alone.
 */
#include "Utils.h"

#include <QtTest>

namespace
{
struct Captured_t
{
    QtMsgType type;
    QString category;
    QString file;
    QString function;
    int line;
    QString msg;
};

QList<Captured_t> g_captured;

void CaptureHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // The strings are copied because the context's pointers are only sure to be valid during the
    // call. A null pointer becomes an empty string, which the file and function checks rely on.
    g_captured.append({type, QString::fromLatin1(context.category), QString::fromLatin1(context.file),
                       QString::fromLatin1(context.function), context.line, msg});
}
} // namespace

class LoggingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        g_captured.clear();
        m_previous = qInstallMessageHandler(CaptureHandler);
    }
    void cleanup()
    {
        qInstallMessageHandler(m_previous);
    }

    void helperReachesHandlerQuoted_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");

        QTest::newRow("debug joined") << 0 << QStringList{"a", "b", "c"} << int(QtDebugMsg) << "\"[DBG] a - b - c\"";
        QTest::newRow("info") << 1 << QStringList{"Option"} << int(QtInfoMsg) << "\"[INF] Option\"";
        QTest::newRow("warning with path") << 2 << QStringList{"No data to export", "/tmp/x.xlsx"} << int(QtWarningMsg)
                                           << "\"[WRN] No data to export - /tmp/x.xlsx\"";
        QTest::newRow("critical") << 3 << QStringList{"x"} << int(QtCriticalMsg) << "\"[CRI] x\"";
        // The prefix ends in a space, which stays even when there is nothing to join after it.
        QTest::newRow("empty list is bare prefix") << 0 << QStringList{} << int(QtDebugMsg) << "\"[DBG] \"";
        QTest::newRow("empty part keeps separators") << 0 << QStringList{"a", "", "b"} << int(QtDebugMsg)
                                                     << "\"[DBG] a -  - b\"";
        // Each quote and backslash in the parts gains a backslash in the message, so C:\dir
        // arrives as C:\\dir.
        QTest::newRow("quote and backslash escaped") << 1 << QStringList{"say \"hi\"", "C:\\dir"} << int(QtInfoMsg)
                                                     << "\"[INF] say \\\"hi\\\" - C:\\\\dir\"";
        QTest::newRow("line break escaped") << 1 << QStringList{"one\ntwo"} << int(QtInfoMsg) << "\"[INF] one\\ntwo\"";
    }

    void helperReachesHandlerQuoted()
    {
        QFETCH(int, level);
        QFETCH(QStringList, parts);
        QFETCH(int, type);
        QFETCH(QString, expected);

        // The level is this test's own numbering, not QtMsgType: info is 1 here while QtInfoMsg is
        // 4, hence the separate type column.
        switch (level)
        {
        case 0: K7V::Utils::LogDebug(parts); break;
        case 1: K7V::Utils::LogInfo(parts); break;
        case 2: K7V::Utils::LogWarning(parts); break;
        default: K7V::Utils::LogCritical(parts); break;
        }

        // A failed QCOMPARE leaves the method, so first() below is not reached with an empty list.
        QCOMPARE(g_captured.size(), 1);
        const auto &c = g_captured.first();
        QCOMPARE(int(c.type), type);
        QCOMPARE(c.msg, expected);
        QCOMPARE(c.category, QStringLiteral("default"));
        QVERIFY(c.file.isEmpty());
        QVERIFY(c.function.isEmpty());
        QCOMPARE(c.line, 0);
    }

    void defaultCategoryRuleSilencesDebug()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        K7V::Utils::LogDebug({"hidden"});
        K7V::Utils::LogInfo({"shown"});
        // Filter rules hold for the whole process, so they are cleared before the checks, which
        // could return early and leave debug output off for later tests.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured.first().msg, QStringLiteral("\"[INF] shown\""));
    }

private:
    QtMessageHandler m_previous = nullptr;
};

QTEST_GUILESS_MAIN(LoggingTest)
#include "tst_logging.moc"
