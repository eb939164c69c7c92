/*
 * Builds one inventory of strings, doubles, booleans and integers in memory, writes it to
 * workbooks in a temporary directory and reads it back, timing both directions. Qt Test runs
 * initTestCase first; it fills the key and row lists that both benchmark slots then only read. One
 * slot exports to a new workbook and fails when either direction misses the goal, while the other
 * exports into a workbook that already holds a sheet and only reports its times. Each slot has its
 * own file name, so neither depends on the other having run.
 */
#include "Utils.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Spreadsheet export and import of an inventory of 5000 records with 13 keys; each should take
// well under a second.
class UtilsExcelBench : public QObject
{
    Q_OBJECT

private:
    static constexpr int s_nRows = 5000;
    static constexpr int s_nKeys = 13;
    static constexpr qint64 s_goalMs = 1000;

    QStringList m_keys;
    QList<QVariantMap> m_rows;
    // The directory and the workbooks in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;

    static void Report(const char *what, qint64 ms)
    {
        qInfo().noquote() << QStringLiteral("%1, %2 rows x %3 keys: %4 ms (goal < %5 ms)")
                                 .arg(QLatin1StringView(what))
                                 .arg(s_nRows)
                                 .arg(s_nKeys)
                                 .arg(ms)
                                 .arg(s_goalMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < s_nKeys; ++i)
            m_keys.append(QStringLiteral("key%1").arg(i));
        for (int n = 0; n < s_nRows; ++n)
        {
            QVariantMap row;
            for (int i = 0; i < s_nKeys; ++i)
            {
                // The column number picks the value type, so a column keeps one type in all rows.
                // With 13 keys, columns 0, 4, 8 and 12 hold text and each other type gets three
                // columns.
                switch (i % 4)
                {
                case 0: row.insert(m_keys.at(i), QStringLiteral("channel %1 / %2").arg(n).arg(i)); break;
                case 1: row.insert(m_keys.at(i), 470.0 + n * 0.025 + i); break;
                case 2: row.insert(m_keys.at(i), (n + i) % 2 == 0); break;
                // Every integer cell differs: row 2, column 3 holds 2 * 13 + 3 = 29.
                default: row.insert(m_keys.at(i), n * s_nKeys + i); break;
                }
            }
            m_rows.append(row);
        }
    }

    void exportAndImport()
    {
        const QString sPath = m_dir.filePath("inventory.xlsx");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(K7V::Utils::ExportExcelFileSheet(sPath, "channelInventory", m_keys, m_rows));
        const qint64 exportMs = timer.elapsed();

        timer.restart();
        const QList<QVariantMap> imported = K7V::Utils::ImportExcelFileSheet(sPath, "channelInventory");
        const qint64 importMs = timer.elapsed();
        QCOMPARE(imported.size(), s_nRows);
        // The size check above returns from the slot on a mismatch, so last() never meets an empty
        // list. The value compared is the text "channel 4999 / 0", which shows that the final row
        // arrived in its place.
        QCOMPARE(imported.last().value(m_keys.at(0)), m_rows.last().value(m_keys.at(0)));

        Report("export into a new workbook", exportMs);
        Report("import from it", importMs);
        // The limits are checked after both reports, so the times are printed even when a goal is
        // missed.
        QVERIFY2(exportMs < s_goalMs, "export too slow");
        QVERIFY2(importMs < s_goalMs, "import too slow");
    }

    // Every export reads and writes the other sheets of the workbook as well.
    void exportBesideAnotherSheet()
    {
        const QString sPath = m_dir.filePath("two.xlsx");
        // Not timed: it creates the workbook, so that the timed export finds another full sheet
        // there.
        QVERIFY(K7V::Utils::ExportExcelFileSheet(sPath, "frequencyInventory", m_keys, m_rows));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(K7V::Utils::ExportExcelFileSheet(sPath, "channelInventory", m_keys, m_rows));
        const qint64 exportMs = timer.elapsed();
        timer.restart();
        QCOMPARE(K7V::Utils::ImportExcelFileSheet(sPath, "channelInventory").size(), s_nRows);
        const qint64 importMs = timer.elapsed();
        Report("export beside another such sheet", exportMs);
        Report("import from that workbook", importMs);
    }
};

QTEST_GUILESS_MAIN(UtilsExcelBench)
#include "bench_utilsexcel.moc"
