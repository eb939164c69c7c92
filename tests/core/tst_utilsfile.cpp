#include "LogCapture.h"
#include "UtilsFile.h"

#include <QUrl>
#include <QtTest>

using TestSupport::LogCapture;

// File names as the file dialogs and the actions give them.
class TestUtilsFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void localFilePathTakesFileUrlsAndAbsolutePaths_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("path");
        QTest::newRow("file URL") << "file:///home/op/show.tps"
                                  << "/home/op/show.tps";
        QTest::newRow("file URL, encoded space") << "file:///home/op/my%20show.tps"
                                                 << "/home/op/my show.tps";
        QTest::newRow("file URL, plain space") << "file:///home/op/my show.tps"
                                               << "/home/op/my show.tps";
        QTest::newRow("absolute path") << "/home/op/gala"
                                       << "/home/op/gala";
        QTest::newRow("absolute path taken as written") << "/home/op/100%25 #1?.tps"
                                                        << "/home/op/100%25 #1?.tps";
        QTest::newRow("redundant parts") << "/home//op/./x/../gala.tps"
                                         << "/home/op/gala.tps";
        QTest::newRow("another scheme") << "http://example.invalid/show.tps"
                                        << "";
        QTest::newRow("relative name") << "gala.tps"
                                       << "";
        QTest::newRow("relative file URL") << "file:gala.tps"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void localFilePathTakesFileUrlsAndAbsolutePaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, path);
        const std::optional<QString> result = K7V::Utils::LocalFilePath(given, QStringLiteral("Refused"));
        QCOMPARE(result.value_or(QString()), path);
        const int nWarnings = path.isEmpty() ? 1 : 0;
        QCOMPARE(LogCapture::Count(QtWarningMsg, QStringLiteral("Refused: ") + given), nWarnings);
        QCOMPARE(LogCapture::Raw().size(), nWarnings);
    }

    void defaultSuffixOnlyWhenTheNameHasNone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("no suffix") << "/f/gala"
                                   << "/f/gala.tps";
        QTest::newRow("the suffix") << "/f/gala.tps"
                                    << "/f/gala.tps";
        QTest::newRow("another suffix") << "/f/gala.v2"
                                        << "/f/gala.v2";
        QTest::newRow("trailing dot") << "/f/gala."
                                      << "/f/gala.tps";
        QTest::newRow("dot in the folder only") << "/f.d/gala"
                                                << "/f.d/gala.tps";
        QTest::newRow("version number") << "/f/gala 1.5"
                                        << "/f/gala 1.5.tps";
        QTest::newRow("date") << "/f/1234 - 2026.12.13-2040"
                              << "/f/1234 - 2026.12.13-2040.tps";
        QTest::newRow("upper case suffix") << "/f/GALA.TPS"
                                           << "/f/GALA.TPS";
    }

    void defaultSuffixOnlyWhenTheNameHasNone()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(K7V::Utils::WithDefaultSuffix(path, QStringLiteral("tps")), result);
        QCOMPARE(K7V::Utils::WithDefaultSuffix(path, QString()), path);
    }

    void dialogFilePathOfWhatTheDialogSelected_data()
    {
        QTest::addColumn<QUrl>("chosen");
        QTest::addColumn<QString>("result");
        const QString sFolder = QStringLiteral("/home/op/my shows");
        QTest::newRow("picked from the list") << QUrl::fromLocalFile(sFolder + "/gala.tps") << sFolder + "/gala.tps";
        QTest::newRow("typed, absolute") << QUrl(sFolder + "/gala") << sFolder + "/gala.tps";
        QTest::newRow("typed, relative") << QUrl(QStringLiteral("gala")) << sFolder + "/gala.tps";
        QTest::newRow("typed with the suffix") << QUrl(sFolder + "/gala.tps") << sFolder + "/gala.tps";
        QTest::newRow("typed with a percent sign") << QUrl(sFolder + "/100%") << sFolder + "/100%.tps";
        QTest::newRow("typed with # and ?") << QUrl(sFolder + "/a?b#c") << sFolder + "/a?b#c.tps";
        QTest::newRow("another scheme") << QUrl(QStringLiteral("http://example.invalid/gala"))
                                        << "http://example.invalid/gala";
        QTest::newRow("nothing") << QUrl() << "";
    }

    void dialogFilePathOfWhatTheDialogSelected()
    {
        QFETCH(QUrl, chosen);
        QFETCH(QString, result);
        const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/op/my shows"));
        QCOMPARE(K7V::Utils::DialogFilePath(chosen, folder, QStringLiteral("tps")), result);
    }
};

QTEST_GUILESS_MAIN(TestUtilsFile)
#include "tst_utilsfile.moc"
