#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkInterface>
#include <QProcess>
#include <QTest>

namespace TestSupport
{
ProcessResult_t RunPython(const QString &script, const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QString::fromLatin1(SystemPython), QStringList{QStringLiteral("-c"), script} + args);
    ProcessResult_t result;
    if (!process.waitForStarted(60000))
    {
        result.err = "python did not start";
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool InNetworkSandbox(QString *why)
{
    static const QStringList allowed{QStringLiteral("lo"), QStringLiteral("veth0"), QStringLiteral("veth1")};
    const auto interfaces = QNetworkInterface::allInterfaces();
    bool sawVeth = false;
    for (const auto &iface : interfaces)
    {
        if (!allowed.contains(iface.name()))
        {
            if (why)
                *why = QStringLiteral("interface %1 is not part of the sandbox").arg(iface.name());
            return false;
        }
        sawVeth = sawVeth || iface.name() == QLatin1String("veth0");
    }
    if (!sawVeth && why)
        *why = QStringLiteral("no veth0: not inside scripts/netns-run");
    return sawVeth;
}

QString SourcePath(const QString &relative)
{
    // The folder is not compiled in: an object holding its absolute path would differ from one
    // clone of the tree to the next, and the compiler cache could not share it.
    static const QString s_root = [] {
        const QString fromEnvironment = qEnvironmentVariable("TESS_SOURCE_DIR");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); dir.cdUp())
            if (dir.exists(QStringLiteral("cmake/Tessaphon.cmake")))
                return dir.absolutePath();
        qFatal("The source folder is not above the test executable: set TESS_SOURCE_DIR");
    }();
    return s_root + QLatin1Char('/') + relative;
}
bool RunPostedCalls(int nDepth)
{
    for (int n = 0; n < nDepth; ++n)
    {
        // Posted calls run in the order they were posted: the marker's turn comes after all the
        // calls posted before it.
        QObject context;
        bool bReached = false;
        QMetaObject::invokeMethod(
            &context, [&bReached] { bReached = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&bReached] { return bReached; }, 60000))
            return false;
    }
    return true;
}
} // namespace TestSupport
