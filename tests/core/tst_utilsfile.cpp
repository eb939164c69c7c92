/*
 * Tests the K7V::Utils functions that turn given or typed names into paths, and those that read or
 * replace a file as a whole. The table-driven tests take their rows from the _data method of the
 * same name, and where a function returns an optional, an empty expected text means no value. File
 * tests work in a QTemporaryDir of their own. Calls that need another user or a special file
 * system run in a forked child through InChild, which hands back one string for the parent to
 * compare or turn into a skip.
 */
#include "LogCapture.h"
#include "UtilsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::LogCapture;

namespace
{
// Runs `body` in a child process whose file system view is its own, with a tmpfs of 16 KB at
// `folder` (root only), as the user nobody when `bNobody`. What `body` returns comes back, or
// "SKIP: …" when the child could not set itself up.
QString InChild(const QString &folder, bool bMount, bool bNobody, const std::function<QString()> &body)
{
    // The pipe is the child's way to answer. After the fork it has its own copy of memory, so a
    // variable set or a QCOMPARE failed inside `body` would not reach the parent. That is why
    // `body` returns a string and the caller compares it.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("SKIP: no pipe");
    // The fork copies what `body` captured by reference as it stands now, so paths and row values
    // must be ready before the call. The child leaves by _exit, so the caller's QTemporaryDir is
    // not destroyed in the child and the folder is not removed under the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(pipe[0]);
        // The order matters: the mount needs root, and the group must change before the user, as
        // setgid would be refused once setuid has given root up. Making "/" private first keeps
        // the tmpfs out of the parent's view. The first step that fails ends the chain, and `body`
        // does not run.
        QByteArray answer;
        const QByteArray where = QFile::encodeName(folder);
        if (bMount && (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                       ::mount("tess", where.constData(), "tmpfs", 0, "size=16k") != 0))
            answer = "SKIP: no tmpfs of our own here";
        else if (bNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            answer = "SKIP: cannot become nobody";
        else
            answer = body().toUtf8();
        (void)!::write(pipe[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The parent has just closed its own write end. With that still open, read would wait for more
    // instead of reporting the end once the child is gone. The loop joins pieces of up to 512
    // bytes.
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof(buffer))) > 0;)
        answer.append(buffer, n);
    ::close(pipe[0]);
    // Reading comes before waiting: a child whose answer is larger than the pipe's buffer blocks
    // in write until someone reads, and waiting first would then hold up both. The wait also
    // clears the ended child from the process table.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(answer);
}

QByteArray ReadBytes(const QString &path)
{
    // The marker keeps a file that cannot be opened apart from one that is empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

// File names as the file dialogs and the actions give them.
class TestUtilsFile : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each data row, not once for the whole table, so a
    // row can demand an exact number of messages.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void localFilePathTakesFileUrlsAndAbsolutePaths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("path");
        QTest::newRow("file URL") << "file:///home/op/show.tps"
                                  << "/home/op/show.tps";
        // "%20" is decoded because the text is a URL; the next row shows that a space left plain
        // in a URL is accepted as well.
        QTest::newRow("file URL, encoded space") << "file:///home/op/my%20show.tps"
                                                 << "/home/op/my show.tps";
        QTest::newRow("file URL, plain space") << "file:///home/op/my show.tps"
                                               << "/home/op/my show.tps";
        QTest::newRow("absolute path") << "/home/op/gala"
                                       << "/home/op/gala";
        // Without a scheme nothing is decoded: "%25" stays three characters, and "#" and "?" start
        // no fragment or query.
        QTest::newRow("absolute path taken as written") << "/home/op/100%25 #1?.tps"
                                                        << "/home/op/100%25 #1?.tps";
        // The path comes back cleaned: the double slash and "." go, and "x/.." cancels out, which
        // leaves /home/op/gala.tps.
        QTest::newRow("redundant parts") << "/home//op/./x/../gala.tps"
                                         << "/home/op/gala.tps";
        QTest::newRow("another scheme") << "http://example.invalid/show.tps"
                                        << "";
        QTest::newRow("relative name") << "gala.tps"
                                       << "";
        // The file scheme alone is not enough, the path after it must be absolute too.
        QTest::newRow("relative file URL") << "file:gala.tps"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void localFilePathTakesFileUrlsAndAbsolutePaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, path);
        // The second argument is the start of the warning: for the refused "gala.tps" the log must
        // hold "Refused: gala.tps".
        const std::optional<QString> result = K7V::Utils::LocalFilePath(given, QStringLiteral("Refused"));
        QCOMPARE(result.value_or(QString()), path);
        const int nWarnings = path.isEmpty() ? 1 : 0;
        QCOMPARE(LogCapture::Count(QtWarningMsg, QStringLiteral("Refused: ") + given), nWarnings);
        // The line above looks for the right text, this one for any other message: a refusal logs
        // exactly one, an accepted path none.
        QCOMPARE(LogCapture::Raw().size(), nWarnings);
    }

    void defaultSuffixUnlessTheNameEndsWithIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("no suffix") << "/f/gala"
                                   << "/f/gala.tps";
        QTest::newRow("the suffix") << "/f/gala.tps"
                                    << "/f/gala.tps";
        // Case is ignored in the comparison and kept in the result: "show.TPS" becomes neither
        // "show.tps" nor "show.TPS.tps".
        QTest::newRow("the suffix in upper case") << "/f/show.TPS"
                                                  << "/f/show.TPS";
        QTest::newRow("the suffix in mixed case") << "/f/show.Tps"
                                                  << "/f/show.Tps";
        // Only an ending equal to the wanted suffix counts. A rule that took whatever follows the
        // last dot for a suffix would leave "St.Paul", "gala.v2" and "gala 1.5" without ".tps".
        QTest::newRow("a dot in the name") << "/f/St.Paul"
                                           << "/f/St.Paul.tps";
        QTest::newRow("another suffix") << "/f/gala.v2"
                                        << "/f/gala.v2.tps";
        QTest::newRow("the suffix inside the name") << "/f/gala.tps.bak"
                                                    << "/f/gala.tps.bak.tps";
        QTest::newRow("the suffix without its dot") << "/f/laps"
                                                    << "/f/laps.tps";
        // The dot already there serves as the suffix's own, so the result is "gala.tps" and not
        // "gala..tps".
        QTest::newRow("trailing dot") << "/f/gala."
                                      << "/f/gala.tps";
        QTest::newRow("dot in the folder only") << "/f.d/gala"
                                                << "/f.d/gala.tps";
        QTest::newRow("version number") << "/f/gala 1.5"
                                        << "/f/gala 1.5.tps";
        QTest::newRow("date") << "/f/1234 - 2026.12.13-2040"
                              << "/f/1234 - 2026.12.13-2040.tps";
        QTest::newRow("colon") << "/f/act1:intro"
                               << "/f/act1:intro.tps";
        // With nothing, or only spaces, after the last slash there is no name to extend. Adding
        // the suffix anyway would turn "/f/" into the hidden file "/f/.tps".
        QTest::newRow("no name") << "/f/"
                                 << "/f/";
        QTest::newRow("a name of spaces") << "/f/   "
                                          << "/f/   ";
    }

    void defaultSuffixUnlessTheNameEndsWithIt()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(K7V::Utils::WithDefaultSuffix(path, QStringLiteral("tps")), result);
        // An empty suffix leaves each row's path as it was, even the one with the trailing dot.
        QCOMPARE(K7V::Utils::WithDefaultSuffix(path, QString()), path);
    }

    void noSuffixOnAFolder()
    {
        QTemporaryDir folder;
        // What is on disk goes before the rule on names. "show" lacks ".tps", yet both functions
        // give it back unchanged, so SaveNameRefusal still sees the folder and can refuse it; with
        // the suffix added it would look like a new file "show.tps".
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("show")));
        const QString sFolder = folder.filePath(QStringLiteral("show"));
        QCOMPARE(K7V::Utils::WithDefaultSuffix(sFolder, QStringLiteral("tps")), sFolder);
        QCOMPARE(K7V::Utils::TypedFilePath(QStringLiteral("show"), folder.path(), QStringLiteral("tps")), sFolder);
        QVERIFY(K7V::Utils::SaveNameRefusal(sFolder).has_value());
    }

    void saveNameRefusedWhenEmptyOrAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a name") << "gala.tps" << false;
        // Spaces alone are no name, while " gala " further down passes, since its spaces only
        // surround one.
        QTest::newRow("a name of spaces") << "   " << true;
        QTest::newRow("no name") << "" << true;
        QTest::newRow("a name with spaces around") << " gala " << false;
        // "." leads to the temporary folder itself, and "show" is the folder the test makes in it.
        QTest::newRow("the folder") << "." << true;
        QTest::newRow("a folder") << "show" << true;
    }

    void saveNameRefusedWhenEmptyOrAFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("show")));
        // Joined by hand, so that the empty name gives the folder with a slash at its end, the
        // same shape as "/f/" in the suffix rows.
        QCOMPARE(K7V::Utils::SaveNameRefusal(folder.path() + QLatin1Char('/') + name).has_value(), refused);
    }

    void typedFilePathKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        const QString sFolder = QStringLiteral("/home/op/my shows");
        QTest::newRow("relative") << sFolder << "gala" << sFolder + "/gala.tps";
        QTest::newRow("relative with a folder") << sFolder << "old/x" << sFolder + "/old/x.tps";
        QTest::newRow("absolute") << sFolder << "/srv/shows/abs1"
                                  << "/srv/shows/abs1.tps";
        // The folder "/" already ends in a slash, and the joined path must not get a second one:
        // "/big64.tps", not "//big64.tps".
        QTest::newRow("in the root folder") << "/"
                                            << "big64"
                                            << "/big64.tps";
        QTest::newRow("a folder under the root") << "/"
                                                 << "proc/x"
                                                 << "/proc/x.tps";
        QTest::newRow("colon") << sFolder << "act1:intro" << sFolder + "/act1:intro.tps";
        // Typed text is a file name, not a URL, so "file:x" gets no special treatment here, unlike
        // a "file:" text given to LocalFilePath.
        QTest::newRow("looks like a URL") << sFolder << "file:x" << sFolder + "/file:x.tps";
        QTest::newRow("percent, hash and question mark") << sFolder << "100% #1?" << sFolder + "/100% #1?.tps";
        QTest::newRow("spaces around") << sFolder << " gala " << sFolder + "/ gala .tps";
        // A tilde with other characters right after it is part of a name. With a slash after it,
        // as in the next row, it stands for QDir::homePath().
        QTest::newRow("a tilde") << sFolder << "~x" << sFolder + "/~x.tps";
        QTest::newRow("the home folder") << sFolder << "~/gala" << QDir::homePath() + "/gala.tps";
        QTest::newRow("a folder under the home folder") << sFolder << "~/shows/gala" << QDir::homePath() + "/shows/gala.tps";
        // ".." takes away the last part of the folder: "/home/op/my shows" becomes "/home/op", and
        // the name and suffix follow.
        QTest::newRow("parent folder") << sFolder << "../gala"
                                       << "/home/op/gala.tps";
        // Spaces and the empty text get no suffix, as in the WithDefaultSuffix rows, so
        // SaveNameRefusal can still tell that no name was given.
        QTest::newRow("a name of spaces") << sFolder << "  " << sFolder + "/  ";
        QTest::newRow("nothing") << sFolder << "" << sFolder + "/";
    }

    void typedFilePathKeepsEveryCharacter()
    {
        QFETCH(QString, folder);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        // The typed text goes first and the folder second, the reverse of the column order. Both
        // are QStrings, so swapping them would still compile.
        QCOMPARE(K7V::Utils::TypedFilePath(typed, folder, QStringLiteral("tps")), result);
    }

    void typedFolderIsEntered_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entered");
        // "%1" is the work folder, "~" the home folder; an empty `entered` means no folder.
        QTest::newRow("relative") << "%1" << "show" << "%1/show";
        // The result has no slash at its end, however the folder was typed: "show" and "show/"
        // give the same path.
        QTest::newRow("trailing slash") << "%1" << "show/" << "%1/show";
        QTest::newRow("absolute") << "/" << "%1/show/inner" << "%1/show/inner";
        QTest::newRow("root") << "%1" << "/" << "/";
        QTest::newRow("up") << "%1/show/inner" << ".." << "%1/show";
        QTest::newRow("up with a slash") << "%1/show/inner" << "../" << "%1/show";
        QTest::newRow("the folder itself") << "%1" << "." << "%1";
        QTest::newRow("home") << "%1" << "~" << "~";
        QTest::newRow("home with a slash") << "%1" << "~/" << "~";
        // Only an existing folder counts. "gala.tps" exists but is a file, and "gala" in the next
        // row does not exist at all.
        QTest::newRow("a file") << "%1" << "gala.tps" << "";
        QTest::newRow("a new name") << "%1" << "gala" << "";
        // This is looked up as an ordinary name in the work folder, where nothing is called
        // "~show".
        QTest::newRow("a tilde in a name") << "%1" << "~show" << "";
        QTest::newRow("a missing folder") << "%1" << "nosuch/" << "";
        QTest::newRow("a name of spaces") << "%1" << "  " << "";
        QTest::newRow("nothing") << "%1" << "" << "";
    }

    void typedFolderIsEntered()
    {
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(QString, entered);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("show/inner")));
        // Opening for writing creates the empty file, and the unnamed QFile closes it again at the
        // end of the statement.
        QVERIFY(QFile(dir.filePath(QStringLiteral("gala.tps"))).open(QIODevice::WriteOnly));
        // Only a text that is "~" and nothing else is swapped for the home folder here; "~/" and
        // "~show" reach TypedFolder as the row has them.
        const auto expand = [&dir](const QString &s) {
            return s == QStringLiteral("~") ? QDir::homePath() : QString(s).replace(QStringLiteral("%1"), dir.path());
        };
        const std::optional<QString> folder = K7V::Utils::TypedFolder(expand(typed), expand(from));
        // No value and an empty `entered` both become a null QString, so a refused row compares
        // equal.
        QCOMPARE(folder.value_or(QString()), entered.isEmpty() ? QString() : expand(entered));
    }

    void typedExistingFileTriesTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QString>("found");
        QTest::newRow("as typed") << "gala.tps" << QStringList{"tps"} << "gala.tps";
        QTest::newRow("without the suffix") << "gala" << QStringList{"tps"} << "gala.tps";
        // The suffixes are tried in the order of the list: there is no chans.csv, so chans.xlsx is
        // found.
        QTest::newRow("the second suffix") << "chans" << QStringList{"csv", "xlsx"} << "chans.xlsx";
        // Both "plain" and "plain.tps" are made below. The name as typed wins over the name with a
        // suffix.
        QTest::newRow("a file without a suffix first") << "plain" << QStringList{"tps"} << "plain";
        QTest::newRow("in a folder") << "show/gala" << QStringList{"tps"} << "show/gala.tps";
        QTest::newRow("no suffix to try") << "gala" << QStringList() << "";
        QTest::newRow("another suffix") << "gala" << QStringList{"xlsx"} << "";
        QTest::newRow("no such file") << "nosuch" << QStringList{"tps"} << "";
        // "show" exists, but as a folder, and there is no "show.tps" either, so nothing is found.
        QTest::newRow("a folder") << "show" << QStringList{"tps"} << "";
        QTest::newRow("nothing") << "" << QStringList{"tps"} << "";
    }

    void typedExistingFileTriesTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, suffixes);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("show")));
        // Each row sees the same five empty files. The last one needs the folder made just above.
        for (const char *name : {"gala.tps", "chans.xlsx", "plain", "plain.tps", "show/gala.tps"})
            QVERIFY(QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
        const std::optional<QString> file = K7V::Utils::TypedExistingFile(typed, dir.path(), suffixes);
        QCOMPARE(file.value_or(QString()), found.isEmpty() ? QString() : dir.filePath(found));
    }

    void systemsReasonInItsOwnWords_data()
    {
        // `how` chooses the set-up, and `reason` is the system's text for the error it leads to:
        // ENOSPC, EROFS or EACCES.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full"
                                   << "No space left on device";
        QTest::newRow("read-only file system") << "read-only"
                                               << "Read-only file system";
        QTest::newRow("no permission to replace") << "nobody-write"
                                                  << "Permission denied";
        QTest::newRow("no permission to read") << "nobody-read"
                                               << "Permission denied";
    }

    // A write or read that the system refuses says why in the system's words, and a file that was
    // there keeps its content, with no temporary file left beside it.
    void systemsReasonInItsOwnWords()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        if (::geteuid() != 0 && how != "nobody-read" && how != "nobody-write")
            QSKIP("needs root for a file system of its own");
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for the owner alone. With 0755 the user nobody can enter
        // and list it but create nothing in it, so replacing a file is refused while the check for
        // leftovers still works.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString path = dir.filePath("settings.tpd");
        const bool bNobody = how.startsWith("nobody");
        if (bNobody)
        {
            // Made here, by the owner of the folder: the child cannot replace it or, without read
            // permission, read it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
            old.close();
            // Mode 0 withholds reading. 0644 leaves the file readable to all, so in the write row
            // it is only the replacing that is refused.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), how == "nobody-read" ? 0 : 0644) == 0);
        }
        const QString answer = InChild(dir.path(), how == "full" || how == "read-only", bNobody && ::geteuid() == 0,
                                       [&]() -> QString {
            QFile old(path);
            if (!bNobody)
            {
                // The tmpfs covers whatever the parent put in the folder, so the old file has to
                // be written from inside the child. Its 3 bytes fit in the 16 KB.
                if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
                    return "SKIP: cannot write the old file";
                old.close();
            }
            // This has to follow the writing of the old file, which a read-only file system would
            // refuse.
            if (how == "read-only" && ::mount("tess", QFile::encodeName(dir.path()).constData(), nullptr,
                                             MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return "SKIP: cannot remount read-only";
            // The write below offers 64 * 1024 = 65536 bytes to a tmpfs of 16384, so on the "full"
            // row it must run out of space partway.
            QString sReason;
            QByteArray bytes;
            bool bDone = false;
            if (how == "nobody-read")
                bDone = K7V::Utils::ReadRegularFile(path, bytes, sReason);
            else
                bDone = K7V::Utils::WriteFileWhole(path, QByteArray(64 * 1024, 'x'), sReason);
            // Hidden is in the filter because a temporary file whose name starts with a dot would
            // otherwise go unnoticed.
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            // The parent reads what the child may not; the tmpfs is only the child's to read.
            const QString kept = bNobody ? QStringLiteral("old") : QString::fromLatin1(ReadBytes(path));
            return (bDone ? "written|" : "refused|") + sReason + "|" + left.join(',') + "|" + kept;
        });
        // "SKIP: " is six characters long, hence mid(6). QSKIP has to be called here in the
        // parent, as it would have no effect on this run from the child.
        if (answer.startsWith("SKIP: "))
            QSKIP(qPrintable(answer.mid(6)));
        // One comparison covers outcome, reason, files left and content. For a full disk the
        // answer is "refused|No space left on device|settings.tpd|old".
        QCOMPARE(answer, "refused|" + reason + "|settings.tpd|old");
        if (bNobody)
            QCOMPARE(ReadBytes(path), QByteArray("old"));
    }

    void oddFilesAreNeverOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "fifo"
                                    << "It is a named pipe (FIFO), not a file.";
        // This row and "missing" expect the system's own error text; the pipe and the device
        // expect sentences that come from the code under test.
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("device") << "device"
                                << "It is a device, not a file.";
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
    }

    // Reading and writing refuse what is no regular file, without opening it (a named pipe with no
    // writer would keep the thread waiting for ever).
    void oddFilesAreNeverOpened()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("odd");
        // The device is a link to /dev/zero, since making a device node takes root. The check must
        // therefore look at what a link leads to; reading /dev/zero to its end would not finish.
        if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", path));
        QCOMPARE(K7V::Utils::ReadRefusal(path).value_or(QString()), reason);
        // Filled beforehand to show that a refused read empties the buffer instead of leaving old
        // content for the caller to use.
        QByteArray bytes("before");
        QString sReason;
        QVERIFY(!K7V::Utils::ReadRegularFile(path, bytes, sReason));
        QCOMPARE(sReason, reason);
        QCOMPARE(bytes, QByteArray());
        // A path with no file is a normal target for writing, so "missing" is left out of the
        // write half.
        if (kind != "missing")
        {
            QCOMPARE(K7V::Utils::WriteRefusal(path).value_or(QString()), reason);
            QVERIFY(!K7V::Utils::WriteFileWhole(path, "{}", sReason));
            QCOMPARE(sReason, reason);
        }
        // QDir::System makes the pipe and the link to the device show up in the list. A folder
        // does not match Files, so "folder" and "missing" expect 0 and the others 1, the odd file
        // itself; a temporary file left behind would add to that.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                 kind == "missing" || kind == "folder" ? 0 : 1);
    }

    void wholeWriteReplacesAndKeepsThePermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tps");
        QString sReason;
        QVERIFY(K7V::Utils::WriteFileWhole(path, "first", sReason));
        // With the usual umask of 022 a new file gets 0644, so finding 0640 after the second write
        // shows that the mode was carried over from the old file.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(K7V::Utils::WriteFileWhole(path, "second", sReason));
        QCOMPARE(ReadBytes(path), QByteArray("second"));
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        // The mask 07777 drops the file type bits from st_mode. The "u" gives both sides the same
        // type, which QCOMPARE asks for.
        QCOMPARE(info.st_mode & 07777, 0640u);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tps"});
        QByteArray bytes;
        QVERIFY(K7V::Utils::ReadRegularFile(path, bytes, sReason));
        QCOMPARE(bytes, QByteArray("second"));

        // Through a link: the link stays, the file it leads to takes the content.
        const QString link = dir.filePath("link.tps");
        // This makes `link` point to `path`. Replacing the link itself would leave a plain file in
        // its place and the old content in `path`, which the checks below would show.
        QVERIFY(QFile::link(path, link));
        QVERIFY(K7V::Utils::WriteFileWhole(link, "third", sReason));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadBytes(path), QByteArray("third"));
    }

    // A file another user owns comes back with its owner, group and mode when the writer may give
    // them (root here), so a colleague keeps write access on a shared show folder.
    void wholeWriteKeepsOwnerAndGroup()
    {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath("shared.tps");
        const QByteArray name = QFile::encodeName(path);
        QString sReason;
        QVERIFY(K7V::Utils::WriteFileWhole(path, "first", sReason));
        // chown takes bare numbers, so no accounts with these ids need to exist. A new file made
        // by root belongs to root, so a replacement keeps these ids only if the writer hands it
        // over.
        QVERIFY(::chown(name.constData(), 4321, 8765) == 0);
        QVERIFY(::chmod(name.constData(), 0664) == 0);
        QVERIFY2(K7V::Utils::WriteFileWhole(path, "second", sReason), qPrintable(sReason));
        struct stat info = {};
        QVERIFY(::stat(name.constData(), &info) == 0);
        QCOMPARE(info.st_uid, uid_t(4321));
        QCOMPARE(info.st_gid, gid_t(8765));
        QCOMPARE(info.st_mode & 07777, 0664u);
        QCOMPARE(ReadBytes(path), QByteArray("second"));
    }

    // A writer that may not give the file away still writes it, with the mode kept.
    void wholeWriteGoesOnWhereTheOwnerCannotBeKept()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to write as another user");
        QTemporaryDir dir;
        // In a folder with mode 0777 the user nobody may create and rename files, so a new file
        // can be made beside the target.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const QString path = dir.filePath("theirs.tps");
        {
            // The block ends the QFile's life, which flushes its buffer and closes it before the
            // child writes to the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        const QString answer = InChild(dir.path(), false, true, [&]() -> QString {
            QString sReason;
            if (!K7V::Utils::WriteFileWhole(path, "mine", sReason))
                return "refused: " + sReason;
            struct stat info = {};
            ::stat(QFile::encodeName(path).constData(), &info);
            // Base 8 without a minimum width prints the mode 0666 as "666", so the answer reads
            // content, space, mode.
            return QStringLiteral("%1 %2").arg(QString::fromLatin1(ReadBytes(path))).arg(info.st_mode & 07777, 0, 8);
        });
        if (answer.startsWith("SKIP: "))
            QSKIP(qPrintable(answer.mid(6)));
        QCOMPARE(answer, QStringLiteral("mine 666"));
    }

    // A link to a file that does not exist yet stays a link, and the file it names is written, as
    // the toolkit's save-file class does; a link to a folder that is not there (a stick not
    // mounted) is refused, and stays.
    void wholeWriteGoesThroughALinkToAMissingFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("stick"));
        const QString link = dir.filePath("show.tps");
        // The target is relative and counts from the folder the link lies in, so it means
        // stick/show.tps in the temporary folder, whatever the working folder is.
        QVERIFY(QFile::link("stick/show.tps", link));
        QString sReason;
        QVERIFY2(K7V::Utils::WriteFileWhole(link, "first", sReason), qPrintable(sReason));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadBytes(dir.filePath("stick/show.tps")), QByteArray("first"));
        QCOMPARE(QDir(dir.filePath("stick")).entryList(QDir::Files | QDir::Hidden), QStringList{"show.tps"});

        // A chain of links ends at the file.
        const QString second = dir.filePath("again.tps");
        // "again.tps" leads to "show.tps", which leads to "stick/show.tps". Both links must
        // survive, and only the last file changes.
        QVERIFY(QFile::link(link, second));
        QVERIFY2(K7V::Utils::WriteFileWhole(second, "second", sReason), qPrintable(sReason));
        QVERIFY(QFileInfo(second).isSymLink() && QFileInfo(link).isSymLink());
        QCOMPARE(ReadBytes(dir.filePath("stick/show.tps")), QByteArray("second"));

        const QString unmounted = dir.filePath("away.tps");
        // Neither "media" nor "media/stick" is made, so there is no folder to hold the file.
        QVERIFY(QFile::link(dir.filePath("media/stick/show.tps"), unmounted));
        QVERIFY(!K7V::Utils::WriteFileWhole(unmounted, "third", sReason));
        QCOMPARE(sReason, QStringLiteral("No such file or directory"));
        QVERIFY(QFileInfo(unmounted).isSymLink());
    }

    // The file beside the target has a name of its own length, whatever the target's.
    void wholeWriteWorksForTheLongestFileName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(250, QChar(u'\u00e9')).left(125) + ".xlsx");
        QString sReason;
        QVERIFY2(K7V::Utils::WriteFileWhole(path, "x", sReason), qPrintable(sReason));
        QCOMPARE(ReadBytes(path), QByteArray("x"));
    }

    // A content writer that opens the file by its name (the workbook writer) and one that fails.
    void wholeWriteTakesAWriterOfItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        QString sReason;
        QVERIFY(K7V::Utils::WriteFileWhole(path, "old", sReason));
        // The writer is given an open descriptor, the path of the new file and a place for a
        // reason, and returns whether it succeeded. This one ignores the descriptor, so what it
        // writes through the path must be what ends up in the target. 7 is the length of "by
        // name".
        const auto byName = [](int, const QString &sNewPath, QString &) {
            QFile file(sNewPath);
            return file.open(QIODevice::WriteOnly) && file.write("by name") == 7;
        };
        QVERIFY2(K7V::Utils::WriteFileWhole(path, byName, sReason), qPrintable(sReason));
        QCOMPARE(ReadBytes(path), QByteArray("by name"));
        // Four bytes go into the new file before the failure. The target must still hold "by
        // name", the half file must be gone, and the writer's own reason must come back in
        // sReason.
        const auto failing = [](int fd, const QString &, QString &sWhy) {
            (void)!::write(fd, "half", 4);
            sWhy = "No space left on device";
            return false;
        };
        QVERIFY(!K7V::Utils::WriteFileWhole(path, failing, sReason));
        QCOMPARE(sReason, QStringLiteral("No space left on device"));
        QCOMPARE(ReadBytes(path), QByteArray("by name"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    }
};

// The program runs with a QCoreApplication and so needs no display. The .moc include below it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUtilsFile)
#include "tst_utilsfile.moc"
