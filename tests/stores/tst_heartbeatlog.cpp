// Heartbeat log files of the transmitter store over fake family controllers, read back with
// Python's csv module.

#include "AppActionTypes.h"
#include "FakeMivoControllers.h"
#include "TestSupport.h"
#include "TransmitterStore.h"

#include <QDir>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace K7V;
using namespace StoreTest;
using TxItem = TransmitterDevice::Attributes::Item;

namespace
{
/// Reads the file with csv.reader and prints {"rows": [[fields]...], "times": [[iso text, has zone]]}.
const char *s_szReadLog = R"PY(
import csv, json, sys, datetime
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
times = []
for row in rows[1:]:
    if not row[0]:
        continue
    t = datetime.datetime.fromisoformat(row[0])
    times.append([t.isoformat(timespec='milliseconds'), t.tzinfo is not None])
raw = open(sys.argv[1], 'rb').read()
print(json.dumps({"rows": rows, "times": times, "crlf": b"\r" in raw}))
)PY";

// Expected header in column order. Tests pick fields by position, such as 1 for the voltage, 2 for
// the power mode and 11 for the MCU temperature, so a column added in the middle shifts those
// indexes too.
const QStringList s_titles{"Time",
                           "Voltage (mV)",
                           "Power Mode",
                           "Txr RSSI",
                           "Gwy RSSI",
                           "State of Charge",
                           "Avg Current",
                           "Avg Power",
                           "Design Cap",
                           "Full Charge Cap",
                           "Remaining Cap",
                           "MCU Temperature",
                           "Battery Temperature"};
} // namespace

class tst_HeartbeatLog : public QObject
{
    Q_OBJECT

private:
    QJSEngine m_engine;
    FakeMivoFamilies m_fakes;
    TransmitterStore *m_pStore = nullptr;
    std::unique_ptr<QTemporaryDir> m_pDir;

    // Emits the store's own signal from outside, which Qt allows because signals are public. The
    // engine turns the map into the script value that the signal carries.
    void Dispatch(const QString &type, const QVariantMap &message)
    {
        emit m_pStore->dispatched(type, m_engine.toScriptValue(message));
    }
    // Six rounds leave room for handlers that queue further work of their own. A check made
    // without draining could run before the store has reacted.
    static void Drain()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    QString PathOf(const QString &name) const { return m_pDir->filePath(name); }
    // Sends the path as a file URL and drains, so callers can check the file and the flag right
    // away. Tests of raw paths or other URL schemes call Dispatch() directly.
    void Start(const QString &id, const QString &path)
    {
        Dispatch(AppActionTypes::StartTransmitterHeartbeatLogRequest,
                 {{"szDeviceId", id}, {"szfileUrlString", QUrl::fromLocalFile(path).toString()}});
        Drain();
    }
    void Stop(const QString &id)
    {
        Dispatch(AppActionTypes::StopTransmitterHeartbeatLogRequest, {{"szDeviceId", id}});
        Drain();
    }
    // A missing file, or a time that fromisoformat() rejects, makes the script exit with an error,
    // whose text goes to the test output. The result is then an empty object and `rows` reads as
    // an empty array.
    QJsonObject ReadWithPython(const QString &path)
    {
        const auto result = TestSupport::RunPython(QString::fromUtf8(s_szReadLog), {path});
        if (result.exitCode != 0)
            qWarning() << result.err;
        return QJsonDocument::fromJson(result.out).object();
    }
    static QStringList Fields(const QJsonValue &row)
    {
        QStringList fields;
        for (const auto &field : row.toArray())
            fields.append(field.toString());
        return fields;
    }

private slots:
    // The fakes are installed before the store is made, so a store that looks up its controllers
    // on construction finds them. Replacing m_pDir deletes the previous test's folder with its
    // logs.
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pDir->isValid());
        m_fakes.Install();
        m_pStore = new TransmitterStore(nullptr);
    }

    // Runs after a failed test too. The store is deleted before the factory is reset, so no store
    // is alive while the factory changes.
    void cleanup()
    {
        delete m_pStore;
        m_pStore = nullptr;
        ControllerFactory::Reset();
    }

    // A default tree is enough to prove that each column names an existing attribute, since a
    // misspelt name would not be in it. Comparing the collected titles also fixes their number and
    // order.
    void everyColumnIsATransmitterAttribute()
    {
        const auto pTree = TransmitterDevice::GetDefaultAttributesMap(QString());
        QStringList titles;
        for (const auto &column : TransmitterStore::s_xHeartbeatLogInfoList)
        {
            QVERIFY2(pTree->Contains(column.szAttribute), qPrintable(column.szAttribute));
            titles.append(column.szTitle);
        }
        QCOMPARE(titles, s_titles);
    }

    // Counters 1, 2 and 3 of transmitter 258 give three lines, which with the header make the four
    // rows checked below. The steps between them, the other transmitter's counter 7 and counter 4
    // after the stop must add none.
    void eachNewHeartbeatAddsOneLine()
    {
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        m_fakes.pTransmitters->Add(QStringLiteral("259"));
        Drain();
        const QString path = PathOf("hb-258.csv");
        Start("258", path);
        QCOMPARE(pTree->GetValue(TxItem::sHeartbeatLogEnabled), QVariant(true));

        // The heartbeat time carries an offset; the log shows it as local time without a zone.
        const QDateTime first(QDate(2024, 3, 5), QTime(14, 7, 9, 123), QTimeZone(3600));
        pTree->SetValues({{TxItem::sHeartbeatCounter, 1},
                          {TxItem::sLastHeartbeat, first},
                          {TxItem::sBatteryVoltage, 3700},
                          {TxItem::sPowerMode, 1},
                          {TxItem::sMaxRssi, -52},
                          {TxItem::sMcuTemperature, -5}});
        Drain();
        // Only "name" changed, and a repeated counter reports nothing: no line.
        pTree->SetValue(TxItem::sName, QStringLiteral("Lead"));
        pTree->SetValue(TxItem::sHeartbeatCounter, 1);
        Drain();
        pTree->SetValues({{TxItem::sHeartbeatCounter, 2}, {TxItem::sBatteryVoltage, 3690}});
        Drain();
        // Another transmitter's heartbeat is not logged here.
        m_fakes.pTransmitters->GetAttributes("259")->SetValue(TxItem::sHeartbeatCounter, 7);
        Drain();
        pTree->SetValue(TxItem::sHeartbeatCounter, 3);
        Drain();
        Stop("258");
        QCOMPARE(pTree->GetValue(TxItem::sHeartbeatLogEnabled), QVariant(false));
        // After the stop nothing more is written.
        pTree->SetValue(TxItem::sHeartbeatCounter, 4);
        Drain();

        const QJsonObject read = ReadWithPython(path);
        const QJsonArray rows = read.value("rows").toArray();
        QCOMPARE(rows.size(), 4);
        // A line ends with a separator after its last value, so csv.reader finds one more, empty
        // field: 13 titles become 14 fields, in the header as in the data rows.
        QCOMPARE(Fields(rows.at(0)), s_titles + QStringList{""});
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).toArray().size(), 14);
        const QStringList line1 = Fields(rows.at(1));
        // mid(1) drops the time, leaving 12 columns and the empty end field. The -52 set through
        // sMaxRssi lands under "Gwy RSSI"; columns that were never set come out empty, not as 0.
        QCOMPARE(line1.mid(1), (QStringList{"3700", "1", "", "-52", "", "", "", "", "", "", "-5", "", ""}));
        QCOMPARE(Fields(rows.at(2)).at(1), QStringLiteral("3690"));
        // csv.reader accepts either line ending, so the script looks for a carriage return in the
        // raw bytes instead.
        QVERIFY(!read.value("crlf").toBool());

        const QJsonArray times = read.value("times").toArray();
        // 14:07:09.123 at one hour ahead of UTC is 13:07:09.123 UTC, which is what a machine
        // running on UTC must log. Computing the text with toLocalTime() lets the test hold in
        // other zones as well.
        QCOMPARE(times.at(0).toArray().at(0).toString(),
                 first.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
        for (const auto &time : times)
            QVERIFY(!time.toArray().at(1).toBool());
    }

    void eachLineShowsItsOwnHeartbeat()
    {
        // Heartbeats the tree took before the store's turn: each line shows the values of its
        // own, a column none of them told shows the tree's.
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        pTree->SetValue(TxItem::sMcuTemperature, 21);
        Drain();
        const QString path = PathOf("hb-258.csv");
        Start("258", path);
        // There is no Drain() between the three calls, so the tree has already reached 3670 and
        // power mode 2 when the event loop next runs.
        pTree->SetValues({{TxItem::sHeartbeatCounter, 5}, {TxItem::sBatteryVoltage, 3680}, {TxItem::sPowerMode, 1}});
        pTree->SetValues({{TxItem::sHeartbeatCounter, 6}, {TxItem::sBatteryVoltage, 3670}});
        pTree->SetValues({{TxItem::sHeartbeatCounter, 7}, {TxItem::sPowerMode, 2}});
        Drain();
        Stop("258");

        const QJsonArray rows = ReadWithPython(path).value("rows").toArray();
        QCOMPARE(rows.size(), 4);
        const auto columns = [&rows](int row) {
            const QStringList fields = Fields(rows.at(row));
            return QStringList{fields.at(1), fields.at(2), fields.at(11)};
        };
        QCOMPARE(columns(1), (QStringList{"3680", "1", "21"}));
        QCOMPARE(columns(2), (QStringList{"3670", "1", "21"}));
        QCOMPARE(columns(3), (QStringList{"3670", "2", "21"}));
    }

    // No stop comes between the two starts, so the second request meets a running log. It must
    // neither move the log nor create an empty second file.
    void aSecondStartWritesOnlyIntoTheFirstFile()
    {
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        Drain();
        const QString firstPath = PathOf("first.csv");
        const QString secondPath = PathOf("second.csv");
        {
            // Starting into an existing file replaces its contents.
            QFile old(firstPath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents\nmore\n");
        }
        Start("258", firstPath);
        Start("258", secondPath);
        QVERIFY(!QFile::exists(secondPath));
        pTree->SetValue(TxItem::sHeartbeatCounter, 10);
        Drain();
        const QJsonArray rows = ReadWithPython(firstPath).value("rows").toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(Fields(rows.at(0)).first(), QStringLiteral("Time"));
        // Its time is unset: an empty field.
        QCOMPARE(Fields(rows.at(1)).first(), QString());
    }

    // "%1" becomes the full path of refused.csv, so the last row asks for a file below a folder
    // that does not exist. The first row names a transmitter the fakes lack, since the test adds
    // just 258.
    void startsThatMakeNoFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("unknown transmitter") << "300"
                                             << "file:%1";
        QTest::newRow("network location") << "258"
                                          << "http://192.168.0.2/%1";
        QTest::newRow("missing folder") << "258"
                                        << "file:%1/missing/folder.csv";
    }

    void startsThatMakeNoFile()
    {
        QFETCH(QString, id);
        QFETCH(QString, url);
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        Drain();
        const QString path = PathOf("refused.csv");
        // Has to be set up before the request; the test fails if no matching warning comes. Either
        // text will do, as the rows differ in why they are turned down.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Heartbeat log refused|Unable to open heartbeat log"));
        Dispatch(AppActionTypes::StartTransmitterHeartbeatLogRequest,
                 {{"szDeviceId", id}, {"szfileUrlString", url.arg(path)}});
        Drain();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        // For id 300 this checks that the request did not switch on the flag of the transmitter
        // that does exist.
        QVERIFY(pTree->GetValue(TxItem::sHeartbeatLogEnabled).toBool() == false);
    }

    // An empty `written` marks a start that must fail. Both plain paths and a file URL are given,
    // and the dots inside the first name must not be taken for the start of a suffix.
    void fileNamesAsTheDialogGivesThem_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        // "%1" is the work folder.
        // The file dialog puts the suffix on; the store writes the file it is given.
        QTest::newRow("a name with dots") << "%1/1234 - 2026.12.13-2040.csv"
                                          << "1234 - 2026.12.13-2040.csv";
        QTest::newRow("a name with the suffix") << "%1/log.csv"
                                                << "log.csv";
        QTest::newRow("file URL without a suffix") << "file://%1/log"
                                                   << "log";
        QTest::newRow("missing folder") << "%1/missing/log.csv"
                                        << "";
    }

    void fileNamesAsTheDialogGivesThem()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        Drain();
        QSignalSpy failures(m_pStore, &Store::fileOperationFailed);
        // Registered for the failing row alone, because QtTest fails a test whose expected message
        // never arrives.
        if (written.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to open heartbeat log"));
        Dispatch(AppActionTypes::StartTransmitterHeartbeatLogRequest,
                 {{"szDeviceId", "258"}, {"szfileUrlString", given.arg(m_pDir->path())}});
        Drain();
        QCOMPARE(pTree->GetValue(TxItem::sHeartbeatLogEnabled).toBool(), !written.isEmpty());
        if (written.isEmpty())
        {
            // A log that cannot start is not a silent success: the user is told where and why.
            QCOMPARE(failures.size(), 1);
            QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("The heartbeat log was not started"));
            QCOMPARE(failures.at(0).at(1).toString(), given.arg(m_pDir->path()));
            QVERIFY(!failures.at(0).at(2).toString().isEmpty());
            QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QCOMPARE(failures.size(), 0);
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{written});
        QCOMPARE(Fields(ReadWithPython(PathOf(written)).value("rows").toArray().at(0)).first(), QStringLiteral("Time"));
    }

    // The flag is set by hand and no log was started for this id. The stop request must still
    // clear it, or the attribute would go on showing a log that is not there.
    void stoppingALogThatIsNotRunningClearsTheFlag()
    {
        auto pTree = m_fakes.pTransmitters->Add(QStringLiteral("258"));
        pTree->SetValue(TxItem::sHeartbeatLogEnabled, true);
        Drain();
        Stop("258");
        QCOMPARE(pTree->GetValue(TxItem::sHeartbeatLogEnabled), QVariant(false));
    }
};

QTEST_GUILESS_MAIN(tst_HeartbeatLog)
#include "tst_heartbeatlog.moc"
