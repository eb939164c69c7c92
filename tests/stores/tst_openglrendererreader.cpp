#include "LogCapture.h"
#include "RendererChoice.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::LogCapture;

namespace
{
// Stands in for the program reading the OpenGL: notes each start (the reading variable and the
// arguments) in the file "starts" beside it and answers as TESS_FAKE_READING says.
const char s_fakeReader[] = R"(#!/bin/sh
printf '%s|%s\n' "$TESS_READ_OPENGL_RENDERER" "$*" >> "$(dirname "$0")/starts"
case "$TESS_FAKE_READING" in
    crash) kill -SEGV $$ ;;
    none) exit 1 ;;
    broken) exit 3 ;;
esac
echo "FakeGL $TESS_FAKE_READING"
)";
const QStringList s_arguments{QStringLiteral("-display"), QStringLiteral(":7"), QStringLiteral("--opengl=desktop")};
const QString s_szReadingFailed = QStringLiteral("[WRN] The OpenGL renderer could not be read");
} // namespace

// Runs with a GUI application on the offscreen platform: the key reads the platform's name.
class TestOpenGLRendererReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_szProgram;
    QString m_szKeptFile;
    QString m_szSystemRoot;

    QStringList Starts() const;
    /// Gives the machine under m_szSystemRoot the machine id and graphics cards (PCI vendor and device).
    bool SetMachine(const QByteArray &machineId, const QList<std::pair<QByteArray, QByteArray>> &cards) const;
    /// One start of the application: the reader's answer and whether it was the kept one.
    std::pair<QString, bool> Read(const QStringList &arguments = s_arguments) const;

private slots:
    void init();
    void cleanup();

    void answerIsKeptAndUsedUntilItsKeyChanges_data();
    void answerIsKeptAndUsedUntilItsKeyChanges();
    void onlyAnAnswerIsKept_data();
    void onlyAnAnswerIsKept();
    void nothingIsKeptWithoutAFile();
    void answerOfAnotherMachineIsReadAgain_data();
    void answerOfAnotherMachineIsReadAgain();
    void eachKeyUsedInTurnIsReadOnce();
    void oldestOfTheKeptAnswersIsDropped();
};

bool TestOpenGLRendererReader::SetMachine(const QByteArray &machineId,
                                          const QList<std::pair<QByteArray, QByteArray>> &cards) const
{
    QDir root(m_szSystemRoot);
    if (!root.removeRecursively() || !root.mkpath(QStringLiteral("etc")))
        return false;
    QFile idFile(root.filePath(QStringLiteral("etc/machine-id")));
    if (!idFile.open(QIODevice::WriteOnly) || idFile.write(machineId + '\n') < 0)
        return false;
    int nCard = 0;
    for (const auto &[vendor, device] : cards)
    {
        // A card shows as its card node and its render node, both leading to the PCI device.
        for (const QString &node : {QStringLiteral("card%1").arg(nCard), QStringLiteral("renderD%1").arg(128 + nCard)})
        {
            const QString folder = QStringLiteral("sys/class/drm/%1/device").arg(node);
            QFile vendorFile(root.filePath(folder + QStringLiteral("/vendor")));
            QFile deviceFile(root.filePath(folder + QStringLiteral("/device")));
            if (!root.mkpath(folder) || !vendorFile.open(QIODevice::WriteOnly) || vendorFile.write(vendor + '\n') < 0 ||
                !deviceFile.open(QIODevice::WriteOnly) || deviceFile.write(device + '\n') < 0)
                return false;
        }
        ++nCard;
    }
    return true;
}

QStringList TestOpenGLRendererReader::Starts() const
{
    QFile file(m_folder.filePath(QStringLiteral("starts")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

std::pair<QString, bool> TestOpenGLRendererReader::Read(const QStringList &arguments) const
{
    K7V::OpenGLRendererReader reader(m_szKeptFile, m_szProgram, m_szSystemRoot);
    reader.Start(arguments);
    const QString renderer = reader.Result();
    return {renderer, reader.UsedKeptAnswer()};
}

void TestOpenGLRendererReader::init()
{
    LogCapture::Install();
    QVERIFY(m_folder.isValid());
    for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(QFileInfo(m_folder.filePath(name)).isDir() ? QDir(m_folder.filePath(name)).removeRecursively()
                                                           : QFile::remove(m_folder.filePath(name)));
    m_szProgram = m_folder.filePath(QStringLiteral("reader.sh"));
    QFile program(m_szProgram);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(s_fakeReader);
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_szKeptFile = m_folder.filePath(QStringLiteral("cache/OpenGLRenderer.conf"));
    m_szSystemRoot = m_folder.filePath(QStringLiteral("root"));
    QVERIFY(SetMachine("0123456789abcdef0123456789abcdef", {{"0x8086", "0x46a6"}}));
    // A library folder and a driver folder of this test's own, named as the loader's variables name them.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("lib")) && QDir(m_folder.path()).mkpath(QStringLiteral("dri")));
    QFile library(m_folder.filePath(QStringLiteral("lib/libGL.so.1")));
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.close();
    qputenv("LD_LIBRARY_PATH", m_folder.filePath(QStringLiteral("lib")).toLocal8Bit());
    qputenv("LIBGL_DRIVERS_PATH", m_folder.filePath(QStringLiteral("dri")).toLocal8Bit());
    qputenv("TESS_FAKE_READING", "1.0");
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
}

void TestOpenGLRendererReader::cleanup()
{
    for (const char *name : {"LD_LIBRARY_PATH", "LIBGL_DRIVERS_PATH", "TESS_FAKE_READING", "LIBGL_ALWAYS_SOFTWARE"})
        qunsetenv(name);
    LogCapture::Remove();
}

void TestOpenGLRendererReader::answerIsKeptAndUsedUntilItsKeyChanges_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("nothing") << QString();
    QTest::newRow("an argument") << QStringLiteral("argument");
    QTest::newRow("a variable that chooses the OpenGL") << QStringLiteral("variable");
    QTest::newRow("an OpenGL library's modification time") << QStringLiteral("library");
    QTest::newRow("a driver added") << QStringLiteral("driver");
}

void TestOpenGLRendererReader::answerIsKeptAndUsedUntilItsKeyChanges()
{
    QFETCH(QString, change);

    // The first start reads, in a process given the arguments as the application got them.
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    QCOMPARE(Starts(), QStringList{QStringLiteral("1|-display :7 --opengl=desktop")});
    // The next start with the same key uses the kept answer and starts nothing.
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), true));
    QCOMPARE(Starts().size(), 1);

    // What the reading would answer now: a start that reads says so.
    qputenv("TESS_FAKE_READING", "2.0");
    QStringList arguments = s_arguments;
    if (change == QStringLiteral("argument"))
        arguments.append(QStringLiteral("-platform=xcb"));
    else if (change == QStringLiteral("variable"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    else if (change == QStringLiteral("library"))
    {
        QFile library(m_folder.filePath(QStringLiteral("lib/libGL.so.1")));
        QVERIFY(library.open(QIODevice::ReadWrite));
        QVERIFY(library.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    else if (change == QStringLiteral("driver"))
    {
        QFile driver(m_folder.filePath(QStringLiteral("dri/fake_dri.so")));
        QVERIFY(driver.open(QIODevice::WriteOnly));
    }
    const bool bChanged = !change.isEmpty();
    QCOMPARE(Read(arguments),
             std::make_pair(QStringLiteral("FakeGL %1").arg(bChanged ? QLatin1String("2.0") : QLatin1String("1.0")),
                            !bChanged));
    QCOMPARE(Starts().size(), bChanged ? 2 : 1);
    // The new answer is kept in turn.
    QCOMPARE(
        Read(arguments),
        std::make_pair(QStringLiteral("FakeGL %1").arg(bChanged ? QLatin1String("2.0") : QLatin1String("1.0")), true));
    QCOMPARE(Starts().size(), bChanged ? 2 : 1);
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, s_szReadingFailed), 0);
}

void TestOpenGLRendererReader::onlyAnAnswerIsKept_data()
{
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<bool>("answered");

    QTest::newRow("no OpenGL context") << QByteArray("none") << true;
    QTest::newRow("the reading crashed") << QByteArray("crash") << false;
    QTest::newRow("the reading failed") << QByteArray("broken") << false;
}

void TestOpenGLRendererReader::onlyAnAnswerIsKept()
{
    QFETCH(QByteArray, reading);
    QFETCH(bool, answered);

    qputenv("TESS_FAKE_READING", reading);
    QCOMPARE(Read(), std::make_pair(QString(), false));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, s_szReadingFailed), answered ? 0 : 1);
    // A kept "no context" is given as the null string, as the reading gave it.
    const auto [renderer, bKept] = Read();
    QVERIFY(renderer.isNull());
    QCOMPARE(bKept, answered);
    QCOMPARE(Starts().size(), answered ? 1 : 2);
}

void TestOpenGLRendererReader::nothingIsKeptWithoutAFile()
{
    m_szKeptFile.clear();
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    QCOMPARE(Starts().size(), 2);
}

void TestOpenGLRendererReader::answerOfAnotherMachineIsReadAgain_data()
{
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QByteArray>("device");

    // Two machines installed alike, with a home folder copied from one to the other.
    QTest::newRow("another machine id") << QByteArray("fedcba9876543210fedcba9876543210") << QByteArray("0x46a6");
    QTest::newRow("another graphics device") << QByteArray("0123456789abcdef0123456789abcdef") << QByteArray("0x46a8");
}

void TestOpenGLRendererReader::answerOfAnotherMachineIsReadAgain()
{
    QFETCH(QByteArray, machineId);
    QFETCH(QByteArray, device);

    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    const QString copy = m_folder.filePath(QStringLiteral("copied.conf"));
    QVERIFY(QFile::copy(m_szKeptFile, copy));

    QVERIFY(SetMachine(machineId, {{"0x8086", device}}));
    m_szKeptFile = copy;
    qputenv("TESS_FAKE_READING", "2.0");
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 2.0"), false));
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 2.0"), true));
    QCOMPARE(Starts().size(), 2);
}

void TestOpenGLRendererReader::eachKeyUsedInTurnIsReadOnce()
{
    // The menu's command line and a terminal's, used in turn; a kept file of the former form, which
    // held one key at its top level, is read over without a complaint.
    QVERIFY(QDir().mkpath(QFileInfo(m_szKeptFile).path()));
    {
        QSettings former(m_szKeptFile, QSettings::IniFormat);
        former.setValue(QStringLiteral("key"), QStringLiteral("0f"));
        former.setValue(QStringLiteral("renderer"), QStringLiteral("FakeGL 0.9"));
    }
    const QStringList terminal{QStringLiteral("-display"), QStringLiteral(":0")};
    QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    QCOMPARE(Read(terminal), std::make_pair(QStringLiteral("FakeGL 1.0"), false));
    for (int i = 0; i < 3; ++i)
    {
        QCOMPARE(Read(), std::make_pair(QStringLiteral("FakeGL 1.0"), true));
        QCOMPARE(Read(terminal), std::make_pair(QStringLiteral("FakeGL 1.0"), true));
    }
    QCOMPARE(Starts(),
             QStringList({QStringLiteral("1|-display :7 --opengl=desktop"), QStringLiteral("1|-display :0")}));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, QStringLiteral("[WRN]")), 0);
}

void TestOpenGLRendererReader::oldestOfTheKeptAnswersIsDropped()
{
    const auto arguments = [](int n) { return QStringList{QStringLiteral("--scale=%1").arg(n)}; };
    const int nKept = K7V::OpenGLRendererReader::s_nKeptAnswers;
    for (int n = 0; n <= nKept; ++n)
        QCOMPARE(Read(arguments(n)).second, false);
    // The first key has gone; the others are still kept.
    for (int n = nKept; n >= 1; --n)
        QCOMPARE(Read(arguments(n)).second, true);
    QCOMPARE(Read(arguments(0)).second, false);
    QCOMPARE(Starts().size(), nKept + 2);
}

QTEST_MAIN(TestOpenGLRendererReader)
#include "tst_openglrendererreader.moc"
