#include "AppActionCreator.h"
#include "AppOptions.h"
#include "AppStore.h"
#include "ChannelStore.h"
#include "LogCapture.h"
#include "LoggerHub.h"
#include "LoggerStore.h"
#include "QuietControllers.h"
#include "TerminationSignalWatcher.h"
#include "TestSupport.h"
#include "UtilsExcel.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using K7V::AppStore;
using TestSupport::LogCapture;

namespace
{
/// A domain store stand-in under a domain store's id: one config leaf "level" (default 3) and one
/// String leaf "text"; records every action it sees into `pLog` (when given) as "<id>:<type>".
class StandInStore : public K7V::Store
{
    Q_OBJECT

public:
    StandInStore(const QString &id, QObject *parent, QStringList *pLog = nullptr, int nVersion = 1)
        : Store(id, nVersion, parent), m_id(id), m_nVersion(nVersion), m_pLog(pLog)
    {
        Init();
    }

    QString GetId() const override { return m_id; }
    int GetVersion() const override { return m_nVersion; }
    int Level() const { return m_pStoreAttributes->GetValue(QStringLiteral("level")).toInt(); }
    void SetLevel(int nLevel) { RequestSetConfig(QStringLiteral("level"), nLevel); }
    void SetText(const QString &text) { RequestSetConfig(QStringLiteral("text"), text); }

protected:
    void OnDispatched(const QString &type, const QJSValue &) override
    {
        if (m_pLog)
            m_pLog->append(m_id + QLatin1Char(':') + type);
    }
    void CreateStoreAttributes() override
    {
        m_pStoreAttributes->AddConfig(QStringLiteral("level"), K7V::AttributeItem::SignedInteger, 3);
        m_pStoreAttributes->AddConfig(QStringLiteral("text"), K7V::AttributeItem::String, QString());
    }

private:
    QString m_id;
    int m_nVersion;
    QStringList *m_pLog;
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// Sets one command-line option of the process-wide option set (a later value replaces an earlier).
void SetOption(const QString &argument)
{
    QByteArray program("tst_appstore");
    QByteArray option = argument.toUtf8();
    char *argv[] = {program.data(), option.data(), nullptr};
    K7V::AppOptions::GetInstance()->Parse(2, argv, {QStringLiteral("--scale-factor"), QStringLiteral("--temp-repo")});
}

QString Url(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

/// A root store with a stand-in under each domain store id, bound to its own action creator.
struct Fixture_t
{
    Fixture_t()
    {
        creator.registerSignals(&engine);
        for (const QString &id : AppStoreTestSupport::SessionIds())
        {
            auto *pStandIn = new StandInStore(id, &store, &log);
            standIns.insert(id, pStandIn);
            store.AddSessionStore(pStandIn);
        }
        store.bind(&creator);
    }

    QQmlEngine engine;
    K7V::AppActionCreator creator;
    AppStore store;
    QStringList log;
    QMap<QString, StandInStore *> standIns;
};

/// Makes something that is no regular file at `path`: "fifo", "folder", "device" (a link to an
/// endless device) or "socket". The socket's descriptor is returned (to close), else -1.
int MakeOdd(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0600) == 0 ? -1 : (qFatal("mkfifo failed"), -1);
    if (kind == "folder")
        return QDir().mkpath(path) ? -1 : (qFatal("mkdir failed"), -1);
    if (kind == "device")
        return QFile::link("/dev/zero", path) ? -1 : (qFatal("link failed"), -1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        qFatal("socket failed");
    return fd;
}

/// Catches a read that waits on a named pipe: after a minute it writes "{}" into every pipe given,
/// which lets such a read end (and the test fail on what it then finds) instead of hanging.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(QStringList paths) : m_paths(std::move(paths)), m_thread([this] { Run(); }) {}
    ~PipeWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool Fired() const { return m_bFired; }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(60), [this] { return m_bDone; }))
            return;
        for (const QString &path : std::as_const(m_paths))
        {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                m_bFired = true;
                (void)!::write(fd, "{}", 2);
                ::close(fd);
            }
        }
    }

    QStringList m_paths;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    std::atomic<bool> m_bFired{false};
    std::thread m_thread;
};

/// Set for a run of this test that a test started, to the session file it is to open.
const char *const s_szChildSession = "TST_APPSTORE_EXIT_DURING_RESTORE";
// Set with it when the file is a workbook to import rather than a session to open.
const char *const s_szChildImports = "TST_APPSTORE_EXIT_DURING_IMPORT";

/// A session file of `nChannels` channels (more than a megabyte from 6,000 on), each with a name
/// and a transmitter, in an order their ids do not sort in.
QByteArray LargeChannelSession(int nChannels)
{
    const auto leaf = [](const QJsonValue &value, int nValueType) {
        return QJsonObject{{"attributeType", "config"}, {"valueType", nValueType}, {"value", value}};
    };
    QJsonObject channels;
    for (int i = 0; i < nChannels; ++i)
    {
        const QString uuid =
            QStringLiteral("{%1-0000-4000-8000-000000000000}").arg((i * 7919) % nChannels, 8, 10, QLatin1Char('0'));
        channels.insert(uuid, QJsonObject{{"name", leaf(QStringLiteral("Channel %1").arg(i), 4)},
                                          {"txId", leaf(QString::number(100000 + i), 4)},
                                          {"slotIndex", leaf(i % 8 + 1, 2)}});
    }
    return QJsonDocument(QJsonObject{{"channelStore", QJsonObject{{"channelInventory", channels}}}})
        .toJson(QJsonDocument::Compact);
}

/// Writes a workbook of that many channels, "Channel 0" on, as the channel list's export does: one
/// channel's exported row, repeated with its name, transmitter and slot changed (thousands of
/// channels added to a store to export them took longer than the import under test). False when it
/// could not be written.
bool WriteChannelWorkbook(const QString &path, int nChannels)
{
    const QString one = path + QStringLiteral(".one.xlsx");
    {
        K7V::ChannelStore source(nullptr);
        source.AddChannel({{"name", QStringLiteral("Channel 0")}, {"txId", QStringLiteral("100000")}, {"slotIndex", 1}});
        source.ExportInventoryToExcel(one, {"channelInventory"});
    }
    const std::optional<QList<QVariantMap>> exported = K7V::Utils::ReadExcelFileSheet(one, "channelInventory");
    K7V::Utils::ForgetWorkbooks();
    QFile::remove(one);
    if (!exported || exported->size() != 1)
        return false;
    QList<QVariantMap> rows;
    rows.reserve(nChannels);
    for (int i = 0; i < nChannels; ++i)
    {
        QVariantMap row = exported->first();
        row.insert("name", QStringLiteral("Channel %1").arg(i));
        row.insert("txId", QString::number(100000 + i));
        row.insert("slotIndex", i % 8 + 1);
        rows.append(row);
    }
    return K7V::Utils::ExportExcelFileSheet(path, "channelInventory", exported->first().keys(), rows);
}

/// The channel names in the order of the channel model's rows.
QStringList ChannelNames(const AppStore &store)
{
    QSListModel *pModel = store.GetChannelStore()->GetChannelInventoryModel();
    QStringList names;
    for (int nRow = 0; nRow < pModel->count(); ++nRow)
        names.append(pModel->get(nRow).value("name").toMap().value("value").toString());
    return names;
}

/// The channel ids in the order of the channel model's rows.
QStringList ChannelRows(const AppStore &store)
{
    QSListModel *pModel = store.GetChannelStore()->GetChannelInventoryModel();
    QStringList ids;
    for (int nRow = 0; nRow < pModel->count(); ++nRow)
        ids.append(pModel->get(nRow).value(pModel->getModelUuidKey()).toString());
    return ids;
}

double ScaleFactor(const AppStore &store)
{
    return store.GetAttributeModel()->value("scaleFactor").toMap().value("value").toDouble();
}

QVariantMap ScaleFactorLeaf(const AppStore &store)
{
    return store.GetAttributeModel()->value("scaleFactor").toMap();
}
} // namespace

class TestAppStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartCreatesTheDataFileAndStartsANewSession();
    void increaseScaleFactorRewritesTheDataFile();
    void scaleFactorOptionLimitsTheStoredValue_data();
    void scaleFactorOptionLimitsTheStoredValue();
    void scaleFactorStopsAtItsLimits();
    void actionsReachTheDomainStoresBeforeTheRootStore();
    void saveAsWritesOneCompactLineWithSortedKeys();
    void saveAsTakesWhatTheFileDialogsGive_data();
    void saveAsTakesWhatTheFileDialogsGive();
    void saveAsRefusesAFolderOrNoName_data();
    void saveAsRefusesAFolderOrNoName();
    void loadingAnEmptyObjectResetsEveryStore();
    void unreadableSessionChangesNothing_data();
    void unreadableSessionChangesNothing();
    void refusedStorePartLoadsPartially();
    void unreadableLastSessionAtStartLeavesANewSession();
    void partlyLoadedLastSessionAtStartStaysUntitledAndUnsaved();
    void lastSessionThatDidNotOpenIsToldOnce_data();
    void lastSessionThatDidNotOpenIsToldOnce();
    void damagedSettingsAreKeptAsideAndTold_data();
    void damagedSettingsAreKeptAsideAndTold();
    void saveToAMissingFolderKeepsTheFlag_data();
    void saveToAMissingFolderKeepsTheFlag();
    void newSessionActionClearsTheActiveFile();
    void killedSavesLeaveAWholeFile();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void oddLastSessionOrSettingsAtStart_data();
    void oddLastSessionOrSettingsAtStart();
    void emptyOrMisshapenSessionIsRefused_data();
    void emptyOrMisshapenSessionIsRefused();
    void wrongValuesLoadAsConvertedAndAreTold();
    void settingsThatCannotBeWrittenAreToldOnce();
    void importTellsWhatItCouldNotTakeOnce();
    void terminationDuringALargeLoadEndsTheRun();
    void aLargeFileIsReadWhileTheWindowIsServed();
    void aLargeSessionIsRestoredInStepsWhileTheWindowIsServed();
    void aLargeImportIsTakenInStepsWhileTheWindowIsServed();
    void anExitDuringARestoreInStepsEndsTheRun_data();
    void anExitDuringARestoreInStepsEndsTheRun();

private:
    QTemporaryDir m_dataHome;
    QTemporaryDir m_work;
};

void TestAppStore::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    // Read once, on the first use of the data folder: every test of this process shares it (and a
    // run of this test started by one of its tests, the folder of the run that started it).
    if (!qEnvironmentVariableIsSet(s_szChildSession))
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    AppStoreTestSupport::InstallQuietControllers();
}

void TestAppStore::init()
{
    SetOption(QStringLiteral("--scale-factor="));
    if (!qEnvironmentVariableIsSet(s_szChildSession))
        QFile::remove(AppStore::GetAppDataLocation() + "/TPDataFile.tpd");
    LogCapture::Install();
}

void TestAppStore::cleanup()
{
    LogCapture::Remove();
}

void TestAppStore::firstStartCreatesTheDataFileAndStartsANewSession()
{
    QVERIFY(!QFile::exists(m_dataHome.path() + "/K7V/Tessaphon/TPDataFile.tpd"));
    Fixture_t fixture;
    fixture.standIns["channelStore"]->SetLevel(9);
    fixture.store.InitializeApplication();

    const QString dataFile = m_dataHome.path() + "/K7V/Tessaphon/TPDataFile.tpd";
    QVERIFY(QFile::exists(dataFile));
    QCOMPARE(ReadAll(dataFile), QByteArray());
    QCOMPARE(LogCapture::Count(QtInfoMsg, "File is empty: " + dataFile), 1);
    QVERIFY(fixture.store.TakeStartUpFailure().isEmpty());
    // A new session: every store at its defaults, nothing open, nothing out of date.
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 3);
    QCOMPARE(fixture.store.GetSessionFileName(), QString());
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QCOMPARE(ScaleFactor(fixture.store), 1.4);
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueMin").toDouble(), 0.2);
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueMax").toDouble(), 5.0);
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueStep").toDouble(), 0.2);

    // A change in a domain store after start-up marks the session once.
    QSignalSpy outOfDate(&fixture.store, &AppStore::isSessionOutOfDateChanged);
    fixture.standIns["NoteStore"]->SetLevel(5);
    fixture.standIns["groupStore"]->SetLevel(6);
    QCOMPARE(outOfDate.count(), 1);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    // ...and writes nothing into the application data file.
    QCOMPARE(ReadAll(dataFile), QByteArray());
}

void TestAppStore::increaseScaleFactorRewritesTheDataFile()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    emit fixture.creator.IncreaseScaleFactor();
    QTRY_COMPARE(ScaleFactor(fixture.store), 1.6);

    const auto result = TestSupport::RunPython(R"(
import json, sys
data = json.load(open(sys.argv[1], encoding='utf-8'))
print(','.join(data.keys()))
print(sorted(data['appStore'].keys()))
print('%.6f' % data['appStore']['scaleFactor']['value'])
)",
                                               {AppStore::GetAppDataFilename()});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = QString::fromUtf8(result.out).trimmed().split('\n');
    QCOMPARE(lines.value(0), "appStore");
    QCOMPARE(lines.value(1), "['advancedGroupControl', 'id', 'scaleFactor', 'sessionFileName', 'storeId', 'storeVersion', "
                             "'themeName']");
    QCOMPARE(lines.value(2), "1.600000");

    // Toggling twice writes twice and ends where it began.
    QSignalSpy saved(&fixture.store, &K7V::Store::hydratableDataChanged);
    emit fixture.creator.ToggleAdvancedGroupControl();
    emit fixture.creator.ToggleAdvancedGroupControl();
    QTRY_COMPARE(saved.count(), 2);
    QCOMPARE(LogCapture::Count(QtDebugMsg, "Saving application data file"), 3);
    QVERIFY(!fixture.store.GetAttributeModel()->value("advancedGroupControl").toMap().value("value").toBool());

    // A request for another store changes nothing here; one for this store does.
    emit fixture.creator.SetStoreConfigRequest("channelStore", {}, "themeName", "dark");
    QCOMPARE(fixture.store.GetAttributeModel()->value("themeName").toMap().value("value").toString(), QString());
    emit fixture.creator.SetStoreConfigRequest("appStore", {}, "themeName", "dark");
    QCOMPARE(fixture.store.GetAttributeModel()->value("themeName").toMap().value("value").toString(), "dark");
}

void TestAppStore::scaleFactorOptionLimitsTheStoredValue_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("value");

    QTest::newRow("limits lower the stored value") << "0.5:2:0.25" << 3.0 << 0.5 << 2.0 << 0.25 << 2.0;
    QTest::newRow("limits raise the stored value") << "0.5:2:0.25" << 0.2 << 0.5 << 2.0 << 0.25 << 0.5;
    QTest::newRow("two parts") << "1:2" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("not a number") << "a:2:0.2" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("empty part") << "1::0.2" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("zero step") << "1:2:0" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("negative step") << "1:2:-0.5" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("minimum above maximum") << "3:1:0.5" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("infinite") << "1:inf:0.5" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
    QTest::newRow("not finite") << "nan:2:0.5" << 3.0 << 0.2 << 5.0 << 0.2 << 3.0;
}

void TestAppStore::scaleFactorOptionLimitsTheStoredValue()
{
    QFETCH(QString, option);
    QFETCH(double, stored);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(double, value);

    {
        AppStore previousRun;
        previousRun.RequestSetConfig("scaleFactor", stored);
        QVERIFY(previousRun.SaveAppData());
    }
    const QByteArray before = ReadAll(AppStore::GetAppDataFilename());

    SetOption("--scale-factor=" + option);
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueMin").toDouble(), min);
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueMax").toDouble(), max);
    QCOMPARE(ScaleFactorLeaf(fixture.store).value("valueStep").toDouble(), step);
    QCOMPARE(ScaleFactor(fixture.store), value);
    // Nothing is written at start; the next setting change writes the new value.
    QCOMPARE(ReadAll(AppStore::GetAppDataFilename()), before);
    emit fixture.creator.ToggleAdvancedGroupControl();
    QVERIFY(ReadAll(AppStore::GetAppDataFilename()) != before);
}

void TestAppStore::scaleFactorStopsAtItsLimits()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    for (int i = 0; i < 30; ++i)
        emit fixture.creator.IncreaseScaleFactor();
    QCOMPARE(ScaleFactor(fixture.store), 5.0);
    for (int i = 0; i < 30; ++i)
        emit fixture.creator.DecreaseScaleFactor();
    QVERIFY(qAbs(ScaleFactor(fixture.store) - 0.2) < 1e-9);
    emit fixture.creator.IncreaseScaleFactor();
    emit fixture.creator.IncreaseScaleFactor();
    QVERIFY(qAbs(ScaleFactor(fixture.store) - 0.6) < 1e-9);
}

void TestAppStore::actionsReachTheDomainStoresBeforeTheRootStore()
{
    Fixture_t fixture;
    connect(&fixture.store, &QFStore::dispatched, this,
            [&fixture](const QString &type) { fixture.log.append("appStore:" + type); });
    fixture.store.InitializeApplication();
    QSignalSpy closing(&fixture.store, &AppStore::closing);
    fixture.log.clear();

    emit fixture.creator.CloseApplication();
    QTRY_COMPARE(closing.count(), 1);
    QCOMPARE(closing.first().first().toInt(), 0);
    QStringList expected;
    for (const QString &id : AppStoreTestSupport::SessionIds())
        expected.append(id + ":CloseApplication");
    expected.append("appStore:CloseApplication");
    QCOMPARE(fixture.log, expected);

    // The domain stores that are part of the build are children in the same order.
    QStringList childIds;
    for (QObject *pChild : fixture.store.children())
    {
        if (auto *pStore = qobject_cast<K7V::Store *>(pChild); pStore && !fixture.standIns.values().contains(pStore))
            childIds.append(pStore->GetId());
    }
    QStringList expectedIds = AppStoreTestSupport::SessionIds();
    expectedIds.removeIf([&childIds](const QString &id) { return !childIds.contains(id); });
    QCOMPARE(childIds, expectedIds);
}

void TestAppStore::saveAsWritesOneCompactLineWithSortedKeys()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    fixture.standIns["frequencyStore"]->SetText("caf\u00e9 \"1\"");
    QVERIFY(fixture.store.IsSessionOutOfDate());

    const QString path = m_work.filePath("show.tps");
    emit fixture.creator.SaveAsSession(Url(path));
    QCOMPARE(fixture.store.GetSessionFileName(), path);
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QCOMPARE(LogCapture::Count(QtInfoMsg, "Saving session file: " + path), 1);

    const auto result = TestSupport::RunPython(R"(
import json, sys
raw = open(sys.argv[1], 'rb').read()
assert b'\n' not in raw and b': ' not in raw and b', ' not in raw, raw[:80]
data = json.loads(raw.decode('utf-8'))
def sorted_everywhere(value):
    if isinstance(value, dict):
        return list(value) == sorted(value) and all(sorted_everywhere(v) for v in value.values())
    if isinstance(value, list):
        return all(sorted_everywhere(v) for v in value)
    return True
assert sorted_everywhere(data)
print(','.join(data.keys()))
print(data['frequencyStore']['text']['value'])
)",
                                               {path});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QStringList lines = QString::fromUtf8(result.out).trimmed().split('\n');
    QCOMPARE(lines.value(0), "NoteStore,channelStore,frequencyStore,groupStore,receiverStore,transmitterStore");
    QCOMPARE(lines.value(1), QString("caf\u00e9 \"1\""));
    QCOMPARE(QJsonDocument::fromJson(ReadAll(AppStore::GetAppDataFilename()))
                 .object()
                 .value("appStore")
                 .toObject()
                 .value("sessionFileName")
                 .toObject()
                 .value("value")
                 .toString(),
             path);

    // A plain save writes the active file again; a URL of another scheme is refused, while a path
    // without a scheme (what a file dialog gives for a typed name) names a local file.
    fixture.standIns["frequencyStore"]->SetText("changed");
    emit fixture.creator.SaveSession();
    QVERIFY(ReadAll(path).contains("changed"));
    emit fixture.creator.SaveAsSession("http://example.invalid/show.tps");
    emit fixture.creator.LoadSession("http://example.invalid/show.tps");
    QCOMPARE(
        LogCapture::Count(QtWarningMsg, "Unable to save a non-local session file: http://example.invalid/show.tps"), 2);
    QCOMPARE(fixture.store.GetSessionFileName(), path);
    fixture.standIns["frequencyStore"]->SetText("not saved");
    emit fixture.creator.LoadSession(path);
    QCOMPARE(LogCapture::Count(QtInfoMsg, "Loading session file: " + path), 1);
    QCOMPARE(fixture.store.GetAttributeModel()->value("sessionFileName").toMap().value("value").toString(), path);
    QVERIFY(!fixture.store.IsSessionOutOfDate());
}

void TestAppStore::saveAsTakesWhatTheFileDialogsGive_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    // "%1" is the work folder.
    QTest::newRow("file URL") << "file://%1/picked.tps"
                              << "picked.tps";
    QTest::newRow("path without a scheme") << "%1/typed path.tps"
                                           << "typed path.tps";
    // The file dialog puts the suffix on; the store writes the file it is given, adding none.
    QTest::newRow("a name without a suffix") << "%1/gala"
                                             << "gala";
    QTest::newRow("a name with the suffix in upper case") << "%1/show.TPS"
                                                          << "show.TPS";
    QTest::newRow("a name with a colon") << "%1/act1:intro.tps"
                                         << "act1:intro.tps";
    QTest::newRow("file URL without a suffix") << "file://%1/picked"
                                               << "picked";
    QTest::newRow("redundant separators") << "%1//sub/../gala.tps"
                                          << "gala.tps";
    QTest::newRow("another scheme") << "ftp://example.invalid/%1/gala.tps"
                                    << "";
    QTest::newRow("relative name") << "gala.tps"
                                   << "";
    QTest::newRow("empty text") << ""
                                << "";
}

void TestAppStore::saveAsRefusesAFolderOrNoName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "sub";
    QTest::newRow("a name of spaces") << "   ";
    QTest::newRow("no name") << "";
}

// The user is told, as of any other failed save, and nothing is written: no "sub.tps" beside the
// folder, no file of spaces.
void TestAppStore::saveAsRefusesAFolderOrNoName()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    fixture.standIns["groupStore"]->SetLevel(6);
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    const QString path = dir.path() + QLatin1Char('/') + name;

    emit fixture.creator.SaveAsSession(path);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().at(0).toString(), QStringLiteral("The session was not saved"));
    QVERIFY(!failures.first().at(2).toString().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(fixture.store.IsSessionOutOfDate());
}

void TestAppStore::saveAsTakesWhatTheFileDialogsGive()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    fixture.standIns["groupStore"]->SetLevel(6);
    const QString text = given.contains("%1") ? given.arg(dir.path()) : given;

    emit fixture.creator.SaveAsSession(text);
    if (written.isEmpty())
    {
        QCOMPARE(LogCapture::Count(QtWarningMsg, "Unable to save a non-local session file: " + text), 1);
        QVERIFY(!fixture.store.HasActiveSessionFile());
        QVERIFY(fixture.store.IsSessionOutOfDate());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    const QString path = dir.filePath(written);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(fixture.store.GetSessionFileName(), path);
    QVERIFY(!fixture.store.IsSessionOutOfDate());

    // The same file opens again by its path without a scheme.
    fixture.standIns["groupStore"]->SetLevel(2);
    emit fixture.creator.LoadSession(path);
    QCOMPARE(fixture.standIns["groupStore"]->Level(), 6);
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QCOMPARE(fixture.store.GetSessionFileName(), path);
}

void TestAppStore::loadingAnEmptyObjectResetsEveryStore()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        pStandIn->SetLevel(8);
    QVERIFY(fixture.store.IsSessionOutOfDate());

    const QString path = m_work.filePath("empty-object.tps");
    WriteAll(path, "{}");
    emit fixture.creator.LoadSession(Url(path));
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        QCOMPARE(pStandIn->Level(), 3);
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QCOMPARE(fixture.store.GetSessionFileName(), path);
    QCOMPARE(LogCapture::Count(QtInfoMsg, "Loading session file: " + path), 1);
}

void TestAppStore::unreadableSessionChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    QTest::newRow("syntax error") << QByteArray("{") << "unterminated object";
    QTest::newRow("array") << QByteArray("[]") << "File does not hold a JSON object";
    QTest::newRow("number") << QByteArray("42") << "";
    QTest::newRow("missing file") << QByteArray() << "Failed to open file";
    QTest::newRow("truncated") << QByteArray("{\"channelStore\":{\"level\":{\"value\":\"ab") << "unterminated string";
    QTest::newRow("not UTF-8") << QByteArray("{\"channelStore\":\"\xff\xfe\"}") << "invalid UTF8 string";
}

void TestAppStore::unreadableSessionChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QString previous = m_work.filePath("previous.tps");
    emit fixture.creator.SaveAsSession(Url(previous));
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        pStandIn->SetLevel(8);

    const QString path = m_work.filePath("unreadable.tps");
    QFile::remove(path);
    if (!content.isEmpty())
        WriteAll(path, content);
    LogCapture::Clear();
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    emit fixture.creator.LoadSession(Url(path));
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        QCOMPARE(pStandIn->Level(), 8);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    QCOMPARE(fixture.store.GetSessionFileName(), previous);
    QVERIFY2(LogCapture::CountStartingWith(QtWarningMsg, warning) == 1, qPrintable(LogCapture::Dump()));
    // The person is told once: what failed, the file, and the reason the log gives.
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("The session was not opened"));
    QCOMPARE(failures.at(0).at(1).toString(), path);
    const QString reason = failures.at(0).at(2).toString();
    QVERIFY2(reason.contains("The session that was open is kept"), qPrintable(reason));
    QVERIFY2(warning.isEmpty() || reason.contains(warning, Qt::CaseInsensitive) ||
                 (warning == "Failed to open file" && reason.contains("No such file")),
             qPrintable(reason));
}

void TestAppStore::refusedStorePartLoadsPartially()
{
    QMap<QString, K7V::Hydrator *> sources;
    QList<std::shared_ptr<StandInStore>> keep;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        auto pSource = std::make_shared<StandInStore>(id, nullptr, nullptr, id == "groupStore" ? 2 : 1);
        pSource->SetLevel(7);
        keep.append(pSource);
        sources.insert(id, pSource.get());
    }
    Fixture_t fixture;
    const QString path = m_work.filePath("newer-groups.tps");
    QVERIFY(fixture.store.SaveFromHydrators(path, sources));
    const QByteArray bytes = ReadAll(path);

    fixture.store.InitializeApplication();
    emit fixture.creator.LoadSession(Url(path));
    QCOMPARE(fixture.standIns["groupStore"]->Level(), 3);
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 7);
    QCOMPARE(fixture.standIns["NoteStore"]->Level(), 7);
    QCOMPARE(LogCapture::Count(QtWarningMsg, "Session file loaded partially: " + path + ": groupStore"), 1);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    QVERIFY(!fixture.store.HasActiveSessionFile());

    // The file that named a newer group store is not overwritten by a plain save.
    emit fixture.creator.SaveSession();
    QCOMPARE(LogCapture::Count(QtWarningMsg, "No active session file"), 1);
    QCOMPARE(ReadAll(path), bytes);
}

void TestAppStore::unreadableLastSessionAtStartLeavesANewSession()
{
    const QString path = m_work.filePath("broken-last.tps");
    WriteAll(path, "{\"channelStore\":");
    {
        AppStore previousRun;
        previousRun.SetSessionFileName(path);
        QVERIFY(previousRun.SaveAppData());
    }
    Fixture_t fixture;
    fixture.standIns["channelStore"]->SetLevel(9);
    fixture.store.InitializeApplication();
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 3);
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QCOMPARE(LogCapture::Count(QtWarningMsg, "Last session could not be loaded; a new session is open: " + path), 1);
}

void TestAppStore::lastSessionThatDidNotOpenIsToldOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QJsonParseError error;
    QJsonDocument::fromJson("{\"channelStore\":", &error);
    QTest::newRow("missing") << "gone.tps" << QByteArray() << "No such file or directory";
    QTest::newRow("broken") << "broken.tps" << QByteArray("{\"channelStore\":")
                            << QString("The file is damaged or was not written by this program (%1 at byte %2).")
                                   .arg(error.errorString())
                                   .arg(error.offset);
    QTest::newRow("not an object") << "list.tps" << QByteArray("[1, 2]") << "File does not hold a JSON object";
    QTest::newRow("opened") << "fine.tps" << QByteArray("{}") << QString();
}

// What kept the last session from opening waits for the window to take it, once; a session that
// opened leaves nothing to tell.
void TestAppStore::lastSessionThatDidNotOpenIsToldOnce()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_work.filePath(name);
    if (!content.isEmpty())
        WriteAll(path, content);
    {
        AppStore previousRun;
        previousRun.SetSessionFileName(path);
        QVERIFY(previousRun.SaveAppData());
    }
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QVariantMap failure = fixture.store.TakeStartUpFailure();
    if (reason.isEmpty())
    {
        QVERIFY(failure.isEmpty());
        QVERIFY(fixture.store.HasActiveSessionFile());
        return;
    }
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szWhat).toString(), "The last session could not be opened");
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szFile).toString(), path);
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szReason).toString(), reason);
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(fixture.store.TakeStartUpFailure().isEmpty());
}

void TestAppStore::damagedSettingsAreKeptAsideAndTold_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut after the session's name") << "cut";
    QTest::newRow("bytes appended") << "appended";
    QTest::newRow("nothing readable") << "garbage";
}

// A settings file that cannot be read is copied aside before anything is written, what can still
// be read from it is used (the last session opens), and the person is told with the copy's name.
void TestAppStore::damagedSettingsAreKeptAsideAndTold()
{
    QFETCH(QString, damage);
    const QString session = m_work.filePath("settings-last.tps");
    WriteAll(session, "{}");
    const QString dataFile = AppStore::GetAppDataFilename();
    {
        AppStore previousRun;
        previousRun.SetSessionFileName(session);
        QVERIFY(previousRun.SaveAppData());
    }
    QByteArray bytes = ReadAll(dataFile);
    const qsizetype nameAt = bytes.indexOf("\"sessionFileName\"");
    QVERIFY(nameAt > 0);
    if (damage == "cut")
        bytes.truncate(bytes.indexOf('}', nameAt) + 3);
    else if (damage == "appended")
        bytes.append("\x00\xff", 2);
    else
        bytes = QByteArray("\x00\xff{\"appStore\":", 15);
    WriteAll(dataFile, bytes);
    const QStringList before = QDir(AppStore::GetAppDataLocation()).entryList({"TPDataFile.tpd.damaged-*"});
    for (const QString &name : before)
        QFile::remove(AppStore::GetAppDataLocation() + "/" + name);

    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QStringList copies = QDir(AppStore::GetAppDataLocation()).entryList({"TPDataFile.tpd.damaged-*"});
    QCOMPARE(copies.size(), 1);
    const QString copy = AppStore::GetAppDataLocation() + "/" + copies.first();
    QCOMPARE(ReadAll(copy), bytes);
    QVERIFY2(LogCapture::CountStartingWith(QtWarningMsg, "Unreadable application data file kept as: " + copy) == 1,
             qPrintable(LogCapture::Dump()));
    const QVariantMap failure = fixture.store.TakeStartUpFailure();
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szWhat).toString(), "The settings could not be read");
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szFile).toString(), copy);
    QVERIFY(!failure.value(AppStore::StartUpFailure::Item::szReason).toString().isEmpty());
    if (damage == "garbage")
    {
        QVERIFY(!fixture.store.HasActiveSessionFile());
    }
    else
    {
        // The name of the last session survived the damage: it is open.
        QCOMPARE(fixture.store.GetSessionFileName(), session);
        QVERIFY(fixture.store.TakeStartUpFailure().isEmpty());
    }
    QFile::remove(copy);
}

void TestAppStore::partlyLoadedLastSessionAtStartStaysUntitledAndUnsaved()
{
    // A file whose group and note parts name newer stores than these.
    QMap<QString, K7V::Hydrator *> sources;
    QList<std::shared_ptr<StandInStore>> keep;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        const bool bNewer = id == "groupStore" || id == "NoteStore";
        auto pSource = std::make_shared<StandInStore>(id, nullptr, nullptr, bNewer ? 2 : 1);
        pSource->SetLevel(7);
        keep.append(pSource);
        sources.insert(id, pSource.get());
    }
    const QString path = m_work.filePath("partly-last.tps");
    {
        AppStore previousRun;
        QVERIFY(previousRun.SaveFromHydrators(path, sources));
        previousRun.SetSessionFileName(path);
        QVERIFY(previousRun.SaveAppData());
    }
    const QByteArray bytes = ReadAll(path);

    Fixture_t fixture;
    LogCapture::Clear();
    fixture.store.InitializeApplication();
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 7);
    QCOMPARE(fixture.standIns["groupStore"]->Level(), 3);
    QCOMPARE(fixture.standIns["NoteStore"]->Level(), 3);
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(fixture.store.IsSessionOutOfDate());
    const QString warning = "Last session loaded in part; the rest is open as an untitled, unsaved session: " + path +
                            ": refused by NoteStore, groupStore";
    QVERIFY2(LogCapture::Count(QtWarningMsg, warning) == 1, qPrintable(LogCapture::Dump()));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "Last session could not be loaded"), 0);
    const QVariantMap failure = fixture.store.TakeStartUpFailure();
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szWhat).toString(),
             "The last session was opened only in part");
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szFile).toString(), path);
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szReason).toString(),
             "Parts refused: NoteStore, groupStore");

    // The file stays as it was: a plain save has no file to write.
    emit fixture.creator.SaveSession();
    QCOMPARE(LogCapture::Count(QtWarningMsg, "No active session file"), 1);
    QCOMPARE(ReadAll(path), bytes);
}

void TestAppStore::saveToAMissingFolderKeepsTheFlag_data()
{
    QTest::addColumn<bool>("bHadFile");
    QTest::newRow("untitled session") << false;
    QTest::newRow("session with a file") << true;
}

void TestAppStore::saveToAMissingFolderKeepsTheFlag()
{
    QFETCH(bool, bHadFile);
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QString previous = bHadFile ? m_work.filePath("kept.tps") : QString();
    if (bHadFile)
        emit fixture.creator.SaveAsSession(previous);
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    fixture.standIns["receiverStore"]->SetLevel(4);
    const QString path = m_work.filePath("no/such/folder/show.tps");
    emit fixture.creator.SaveAsSession(Url(path));
    QCOMPARE(LogCapture::Count(QtWarningMsg, "Failed to open file: " + path + ": No such file or directory"), 1);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    // The session keeps the name it had: the file the user chose does not hold it.
    QCOMPARE(fixture.store.GetSessionFileName(), previous);
    QVERIFY(!QFile::exists(path));
    // The user is told what failed, where and why.
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("The session was not saved"));
    QCOMPARE(failures.at(0).at(1).toString(), path);
    QVERIFY2(!failures.at(0).at(2).toString().isEmpty(), "no reason given");

    QVERIFY(!fixture.store.SaveSession(QStringLiteral("undefined")));
    QVERIFY(!fixture.store.SaveSession(QString()));
    QCOMPARE(LogCapture::Count(QtWarningMsg, "Invalid session file name requested"), 2);
}

void TestAppStore::newSessionActionClearsTheActiveFile()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QString path = m_work.filePath("before-new.tps");
    emit fixture.creator.SaveAsSession(Url(path));
    fixture.standIns["transmitterStore"]->SetLevel(1);
    QVERIFY(fixture.store.IsSessionOutOfDate());

    emit fixture.creator.NewSession();
    QCOMPARE(fixture.standIns["transmitterStore"]->Level(), 3);
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(!ReadAll(AppStore::GetAppDataFilename()).contains(path.toUtf8()));
}

void TestAppStore::killedSavesLeaveAWholeFile()
{
    // Two large saved forms, saved over one another by a child process that is killed at random.
    StandInStore first("channelStore", nullptr);
    StandInStore second("channelStore", nullptr);
    first.SetText(QString(400000, QLatin1Char('a')));
    second.SetText(QString(300000, QLatin1Char('b')));
    const QMap<QString, K7V::Hydrator *> firstForm{{"channelStore", &first}};
    const QMap<QString, K7V::Hydrator *> secondForm{{"channelStore", &second}};

    AppStore store;
    const QString path = m_work.filePath("killed.tps");
    QVERIFY(store.SaveFromHydrators(path, secondForm));
    const QByteArray secondBytes = ReadAll(path);
    QVERIFY(store.SaveFromHydrators(path, firstForm));
    const QByteArray firstBytes = ReadAll(path);

    for (int round = 0; round < 12; ++round)
    {
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0)
        {
            for (;;)
            {
                store.SaveFromHydrators(path, secondForm);
                store.SaveFromHydrators(path, firstForm);
            }
        }
        ::usleep(2000 + QRandomGenerator::global()->bounded(30000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const QByteArray bytes = ReadAll(path);
        QVERIFY2(bytes == firstBytes || bytes == secondBytes, qPrintable(QString("round %1: %2 bytes").arg(round).arg(bytes.size())));
    }
}

void TestAppStore::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << "It is a named pipe (FIFO), not a file.";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("endless device") << "device"
                                    << "It is a device, not a file.";
    QTest::newRow("socket") << "socket"
                            << "It is a socket, not a file.";
}

// A session open of something that is no file is refused before it is opened: the thread never
// waits on a pipe, a device is never read, and the open session stays with its name and mark.
void TestAppStore::onlyRegularFilesAreOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.tps");
    const int socket = MakeOdd(kind, path);
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QString previous = dir.filePath("previous.tps");
    emit fixture.creator.SaveAsSession(previous);
    fixture.standIns["channelStore"]->SetLevel(8);
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    {
        const PipeWatchdog watchdog({path});
        emit fixture.creator.LoadSession(path);
        QVERIFY2(!watchdog.Fired(), "the load waited on the named pipe");
    }
    if (socket >= 0)
        ::close(socket);
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 8);
    QCOMPARE(fixture.store.GetSessionFileName(), previous);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "The session was not opened");
    QVERIFY2(failures.at(0).at(2).toString().startsWith(reason), qPrintable(failures.at(0).at(2).toString()));
    QCOMPARE(LogCapture::Count(QtWarningMsg, "Failed to open file: " + path + ": " + reason), 1);

    // Nothing is saved over it either: it is no file.
    failures.clear();
    emit fixture.creator.SaveAsSession(path);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(QFileInfo(path).isFile(), false);
}

void TestAppStore::oddLastSessionOrSettingsAtStart_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("last session a named pipe") << "session" << "fifo" << "It is a named pipe (FIFO), not a file.";
    QTest::newRow("last session a folder") << "session" << "folder" << "Is a directory";
    QTest::newRow("last session empty") << "session" << "empty" << "The file is empty: it holds no session.";
    QTest::newRow("settings a named pipe") << "settings" << "fifo" << "It is a named pipe (FIFO), not a file.";
    QTest::newRow("settings a folder") << "settings" << "folder" << "Is a directory";
}

// The application starts whatever stands where its files should be: a new session when the last
// one cannot be read, the settings' defaults when they cannot; the person is told once, and a
// settings path that could not be read is never written.
void TestAppStore::oddLastSessionOrSettingsAtStart()
{
    QFETCH(QString, which);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString session = dir.filePath("last.tps");
    const QString settings = AppStore::GetAppDataFilename();
    {
        AppStore previousRun;
        previousRun.SetSessionFileName(session);
        QVERIFY(previousRun.SaveAppData());
    }
    const QString odd = which == "session" ? session : settings;
    QFile::remove(odd);
    if (kind == "empty")
        WriteAll(odd, QByteArray());
    else
        MakeOdd(kind, odd);

    Fixture_t fixture;
    fixture.standIns["channelStore"]->SetLevel(9);
    {
        const PipeWatchdog watchdog({odd});
        fixture.store.InitializeApplication();
        QVERIFY2(!watchdog.Fired(), "the start waited on the named pipe");
    }
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 3);
    QVERIFY(!fixture.store.HasActiveSessionFile());
    QVERIFY(!fixture.store.IsSessionOutOfDate());
    const QVariantMap failure = fixture.store.TakeStartUpFailure();
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szFile).toString(), odd);
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szWhat).toString(),
             which == "session" ? "The last session could not be opened" : "The settings could not be read");
    QVERIFY2(failure.value(AppStore::StartUpFailure::Item::szReason).toString().startsWith(reason),
             qPrintable(failure.value(AppStore::StartUpFailure::Item::szReason).toString()));
    QVERIFY(fixture.store.TakeStartUpFailure().isEmpty());

    // A setting changes: a settings file that could be read is written, one that could not stays
    // as it is, and nothing more is told.
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    emit fixture.creator.ToggleAdvancedGroupControl();
    QCOMPARE(failures.size(), 0);
    if (which == "settings")
    {
        QVERIFY(!QFileInfo(settings).isFile());
        QDir(AppStore::GetAppDataLocation()).rmdir("TPDataFile.tpd");
        QFile::remove(settings);
    }
    else
    {
        QVERIFY(ReadAll(settings).contains("advancedGroupControl"));
    }
}

void TestAppStore::emptyOrMisshapenSessionIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "The file is empty: it holds no session.";
    QTest::newRow("a store is a text") << QByteArray(R"({"channelStore":"oops","groupStore":{}})")
                                       << "\"channelStore\" holds a text where an object belongs";
    QTest::newRow("an inventory is a text")
        << QByteArray(R"({"channelStore":{"channelInventory":"abc"}})")
        << "\"channelInventory\" in \"channelStore\" holds a text where an object belongs";
    QTest::newRow("a store is null") << QByteArray(R"({"NoteStore":null})")
                                     << "\"NoteStore\" holds null where an object belongs";
    QTest::newRow("a store is a list") << QByteArray(R"({"receiverStore":[1]})")
                                       << "\"receiverStore\" holds a list where an object belongs";
    QTest::newRow("a leaf is a number") << QByteArray(R"({"groupStore":{"level":5}})")
                                        << "\"level\" in \"groupStore\" holds a number where an object belongs";
    // A tab in a text is read on the parsed document, not on the text: the same words.
    QTest::newRow("parsed: a store is a text") << QByteArray("{\"channelStore\":\"oo\tps\",\"groupStore\":{}}")
                                               << "\"channelStore\" holds a text where an object belongs";
    QTest::newRow("parsed: a leaf is a list")
        << QByteArray("{\"groupStore\":{\"note\":{\"value\":\"a\tb\"},\"level\":[5]}}")
        << "\"level\" in \"groupStore\" holds a list where an object belongs";
}

// A file that holds no session, or not one in the shape this program writes, opens nothing: the
// session that was open keeps its content, its name and its changed mark, and the person is told
// what was wrong. A plain save then still writes the session's own file.
void TestAppStore::emptyOrMisshapenSessionIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    const QString previous = m_work.filePath("kept-open.tps");
    emit fixture.creator.SaveAsSession(previous);
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        pStandIn->SetLevel(8);
    const QString path = m_work.filePath("misshapen.tps");
    WriteAll(path, content);
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    emit fixture.creator.LoadSession(Url(path));
    for (StandInStore *pStandIn : std::as_const(fixture.standIns))
        QCOMPARE(pStandIn->Level(), 8);
    QCOMPARE(fixture.store.GetSessionFileName(), previous);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "The session was not opened");
    QCOMPARE(failures.at(0).at(1).toString(), path);
    QVERIFY2(failures.at(0).at(2).toString().contains(reason), qPrintable(failures.at(0).at(2).toString()));
    QCOMPARE(ReadAll(path), content);
}

// Values of the wrong type inside a good session load as the stores convert them; the person is
// told which (the first five, then how many more), and the session counts as changed, so that
// nothing is written over the file unless the person saves.
void TestAppStore::wrongValuesLoadAsConvertedAndAreTold()
{
    QMap<QString, K7V::Hydrator *> sources;
    QList<std::shared_ptr<StandInStore>> keep;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        auto pSource = std::make_shared<StandInStore>(id, nullptr);
        pSource->SetLevel(7);
        keep.append(pSource);
        sources.insert(id, pSource.get());
    }
    Fixture_t fixture;
    const QString path = m_work.filePath("wrong-values.tps");
    QVERIFY(fixture.store.SaveFromHydrators(path, sources));
    QJsonObject content = QJsonDocument::fromJson(ReadAll(path)).object();
    const QStringList wrong{"channelStore", "frequencyStore", "groupStore", "NoteStore", "receiverStore",
                            "transmitterStore"};
    const QStringList values{"six hundred", "abc", "7.5", "", "x", "y"};
    for (int i = 0; i < wrong.size(); ++i)
    {
        QJsonObject store = content.value(wrong[i]).toObject();
        QJsonObject level = store.value("level").toObject();
        level.insert("value", i == 2 ? QJsonValue(7.5) : i == 3 ? QJsonValue(QJsonArray{1, 2}) : QJsonValue(values[i]));
        store.insert("level", level);
        content.insert(wrong[i], store);
    }
    WriteAll(path, QJsonDocument(content).toJson(QJsonDocument::Compact));
    const QByteArray bytes = ReadAll(path);

    fixture.store.InitializeApplication();
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    emit fixture.creator.LoadSession(Url(path));
    QCOMPARE(fixture.standIns["channelStore"]->Level(), 0);
    QCOMPARE(fixture.store.GetSessionFileName(), path);
    QVERIFY(fixture.store.IsSessionOutOfDate());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "Some values in the session could not be read");
    const QStringList lines = failures.at(0).at(2).toString().split('\n');
    // In the file's key order: NoteStore, channelStore, frequencyStore, groupStore, receiverStore, …
    QCOMPARE(lines.mid(0, 6), (QStringList{"settings of NoteStore, level: [1,2]",
                                           "settings of channelStore, level: \"six hundred\"",
                                           "settings of frequencyStore, level: \"abc\"",
                                           "settings of groupStore, level: 7.5",
                                           "settings of receiverStore, level: \"x\"", "and 1 more"}));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "Values of the wrong type loaded as the program converts "
                                                         "them: " + path),
             1);
    QCOMPARE(ReadAll(path), bytes);

    // The same file at start-up: told once the window is there, and marked changed.
    {
        AppStore previousRun;
        previousRun.SetSessionFileName(path);
        QVERIFY(previousRun.SaveAppData());
    }
    Fixture_t restart;
    restart.store.InitializeApplication();
    QVERIFY(restart.store.IsSessionOutOfDate());
    QCOMPARE(restart.store.GetSessionFileName(), path);
    const QVariantMap failure = restart.store.TakeStartUpFailure();
    QCOMPARE(failure.value(AppStore::StartUpFailure::Item::szWhat).toString(),
             "Some values in the last session could not be read");
    QVERIFY(failure.value(AppStore::StartUpFailure::Item::szReason).toString().contains("and 1 more"));
}

// A settings file that cannot be written is told once, at the first write that fails, with its
// path and the system's reason; later writes tell nothing more.
void TestAppStore::settingsThatCannotBeWrittenAreToldOnce()
{
    Fixture_t fixture;
    fixture.store.InitializeApplication();
    QVERIFY(fixture.store.TakeStartUpFailure().isEmpty());
    const QString settings = AppStore::GetAppDataFilename();
    QVERIFY(QFile::remove(settings));
    QVERIFY(QDir().mkdir(settings));
    QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
    emit fixture.creator.ToggleAdvancedGroupControl();
    emit fixture.creator.ToggleAdvancedGroupControl();
    emit fixture.creator.IncreaseScaleFactor();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "The settings cannot be saved");
    QCOMPARE(failures.at(0).at(1).toString(), settings);
    QVERIFY2(failures.at(0).at(2).toString().startsWith("Is a directory"), qPrintable(failures.at(0).at(2).toString()));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "Failed to open file: " + settings + ": Is a directory"), 3);
    QVERIFY(QDir().rmdir(settings));
}

// An import of both sheets of one workbook reads it once: a workbook it cannot use is told and
// logged once, formulas without their results are named as such and replace nothing, and values of
// the wrong type are imported as converted and told once, by row and column.
void TestAppStore::importTellsWhatItCouldNotTakeOnce()
{
    QTemporaryDir dir;
    const auto made = TestSupport::RunPython(R"(
import sys, openpyxl
folder = sys.argv[1]
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "channelInventory"
sheet.append(["name", "frequency", "slotIndex", "settingsLock"])
sheet.append(["Lead", "six hundred", 1, True])
sheet.append([])
sheet.append(["Bass", 600.5, "abc", True])
for n in range(5):
    sheet.append(["Spare %d" % n, 610 + n, 1.5, "maybe"])
sheet = book.create_sheet("frequencyInventory")
sheet.append(["frequency"])
sheet.append([470.1])
sheet.append(["abc"])
book.save(folder + "/values.xlsx")
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "channelInventory"
sheet.append(["name", "frequency"])
sheet.append(["Lead", "=500+100"])
book.save(folder + "/formulas.xlsx")
open(folder + "/text.xlsx", "w").write("name;frequency\n")
)",
                                             {dir.path()});
    QVERIFY2(made.exitCode == 0, made.err.constData());

    AppStoreTestSupport::BoundAppStore bound;
    auto &creator = bound.creator;
    auto &store = bound.store;
    QSignalSpy failures(&store, &K7V::Store::fileOperationFailed);
    const QStringList both{"channelInventory", "frequencyInventory"};

    emit creator.ImportInventory(dir.filePath("values.xlsx"), both);
    QCOMPARE(store.GetChannelStore()->FindChannels("name", "Lead").size(), 1);
    QCOMPARE(store.GetChannelStore()->FindChannels("name", "Bass").size(), 1);
    QVERIFY(store.IsSessionOutOfDate());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "Some values in the spreadsheet could not be read");
    QCOMPARE(failures.at(0).at(1).toString(), dir.filePath("values.xlsx"));
    const QStringList lines = failures.at(0).at(2).toString().split('\n');
    QCOMPARE(lines.mid(0, 6), (QStringList{"row 2 of channelInventory, frequency: \"six hundred\"",
                                           "row 4 of channelInventory, slotIndex: \"abc\"",
                                           "row 5 of channelInventory, settingsLock: \"maybe\"",
                                           "row 5 of channelInventory, slotIndex: 1.5",
                                           "row 6 of channelInventory, settingsLock: \"maybe\"",
                                           "and 8 more"}));

    // Formulas whose results were never stored replace nothing.
    failures.clear();
    LogCapture::Clear();
    emit creator.ImportInventory(dir.filePath("formulas.xlsx"), both);
    QCOMPARE(store.GetChannelStore()->FindChannels("name", "Bass").size(), 1);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), "The spreadsheet was not imported");
    QVERIFY2(failures.at(0).at(2).toString().contains("formulas whose results were never stored in the file (the first in cell B2)"),
             qPrintable(failures.at(0).at(2).toString()));
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] Workbook sheet holds formulas without stored values"), 1);

    // A file that is no workbook: one warning for both sheets.
    failures.clear();
    LogCapture::Clear();
    emit creator.ImportInventory(dir.filePath("text.xlsx"), both);
    QCOMPARE(store.GetChannelStore()->FindChannels("name", "Bass").size(), 1);
    QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "[WRN] File is not a readable workbook"), 1);
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures.at(0), failures.at(1));
}

// A termination signal that arrives while a large session is restored (the event loop waits until
// the restore is done) ends the run there: exit code 0, the restore not finished, nothing written.
void TestAppStore::terminationDuringALargeLoadEndsTheRun()
{
    QJsonObject channels;
    for (int i = 0; i < 2000; ++i)
        channels.insert(QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 10, QLatin1Char('0')),
                        QJsonObject{{"name", QJsonObject{{"value", QStringLiteral("Ch %1").arg(i)}}}});
    const QString path = m_work.filePath("large.tps");
    WriteAll(path, QJsonDocument(QJsonObject{{"channelStore", QJsonObject{{"channelInventory", channels}}}})
                       .toJson(QJsonDocument::Compact));
    {
        AppStore previousRun;
        QVERIFY(previousRun.SaveAppData());
    }
    const QByteArray settings = ReadAll(AppStore::GetAppDataFilename());

    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0)
    {
        ::close(pipe[0]);
        const K7V::TerminationSignalWatcher watcher;
        AppStore store;
        store.InitializeApplication();
        ::raise(SIGTERM);
        store.LoadSession(path);
        store.SaveAppData();
        (void)!::write(pipe[1], "restored", 8);
        ::_exit(3);
    }
    ::close(pipe[1]);
    char buffer[16] = {};
    const ssize_t nRead = ::read(pipe[0], buffer, sizeof(buffer));
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFEXITED(status), "the child did not exit");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(nRead, ssize_t(0));
    QCOMPARE(ReadAll(AppStore::GetAppDataFilename()), settings);
}

// In the running event loop, a file of a megabyte or more is read and parsed on a pool thread while
// the loop goes on (a timer fires meanwhile), and it loads as a small one does, refusals included.
void TestAppStore::aLargeFileIsReadWhileTheWindowIsServed()
{
    QMap<QString, K7V::Hydrator *> sources;
    QList<std::shared_ptr<StandInStore>> keep;
    for (const QString &id : AppStoreTestSupport::SessionIds())
    {
        auto pSource = std::make_shared<StandInStore>(id, nullptr);
        pSource->SetLevel(5);
        pSource->SetText(id == "NoteStore" ? QString(1200000, QLatin1Char('n')) : QString());
        keep.append(pSource);
        sources.insert(id, pSource.get());
    }
    Fixture_t fixture;
    const QString path = m_work.filePath("large-text.tps");
    QVERIFY(fixture.store.SaveFromHydrators(path, sources));
    QVERIFY(QFileInfo(path).size() >= 1024 * 1024);
    const QString misshapen = m_work.filePath("large-misshapen.tps");
    WriteAll(misshapen, "{\"channelStore\":\"" + QByteArray(1100000, 'x') + "\"}");
    fixture.store.InitializeApplication();

    for (const QString &file : {path, misshapen})
    {
        QSignalSpy reading(&fixture.store, &AppStore::readingFileChanged);
        QSignalSpy failures(&fixture.store, &K7V::Store::fileOperationFailed);
        int nTicks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&nTicks] { ++nTicks; });
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            ticker.start(0);
            emit fixture.creator.LoadSession(file);
            loop.quit();
        });
        loop.exec();
        if (file == misshapen)
        {
            QCOMPARE(failures.size(), 1);
            QCOMPARE(fixture.store.GetSessionFileName(), path);
        }
        else
        {
            QCOMPARE(fixture.standIns["NoteStore"]->Level(), 5);
            QCOMPARE(fixture.store.GetSessionFileName(), path);
        }
        // Named while it was read, then no more.
        QCOMPARE(reading.size(), 2);
        QCOMPARE(fixture.store.ReadingFile(), QString());
        QVERIFY(nTicks > 0);
    }
}

// In the running event loop, a large session is restored in steps: the loop runs between them (a
// timer fires while the restore is under way), the restore tells how far it is, the session is not
// shown as changed meanwhile, and the result is that of a restore in one pass: the same rows in the same order, entered
// in one insertion.
void TestAppStore::aLargeSessionIsRestoredInStepsWhileTheWindowIsServed()
{
    const QString path = m_work.filePath("large-channels.tps");
    WriteAll(path, LargeChannelSession(6000));
    QVERIFY(QFileInfo(path).size() >= 1024 * 1024);

    QStringList inOnePass;
    {
        AppStore store;
        store.InitializeApplication();
        QVERIFY(store.LoadSession(path));
        inOnePass = ChannelRows(store);
    }
    QCOMPARE(inOnePass.size(), 6000);

    AppStoreTestSupport::BoundAppStore bound;
    auto &creator = bound.creator;
    auto &store = bound.store;
    QList<int> percents;
    connect(&store, &AppStore::readingPercentChanged, this, [&] { percents.append(store.ReadingPercent()); });
    QSignalSpy inserted(store.GetChannelStore()->GetChannelInventoryModel(), &QAbstractItemModel::rowsInserted);
    int nTicksWhileRestoring = 0;
    int nTicksMarkedChanged = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (store.ReadingPercent() >= 0 && !store.ReadingFile().isEmpty())
            ++nTicksWhileRestoring;
        if (store.IsSessionOutOfDate())
            ++nTicksMarkedChanged;
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ticker.start(0);
        emit creator.LoadSession(path);
        loop.quit();
    });
    loop.exec();

    QVERIFY2(nTicksWhileRestoring > 0, "the event loop did not run while the session was restored");
    // The window never shows the session as changed by the restore.
    QCOMPARE(nTicksMarkedChanged, 0);
    QVERIFY2(percents.size() >= 3, qPrintable(QString::number(percents.size())));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), -1);
    const QList<int> told = percents.mid(0, percents.size() - 1);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QVERIFY(told.last() > 0 && told.last() < 100);
    QCOMPARE(ChannelRows(store), inOnePass);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(store.GetSessionFileName(), path);
    QVERIFY(!store.IsSessionOutOfDate());
    QCOMPARE(store.ReadingFile(), QString());
}

// In the running event loop, a large workbook is read on a pool thread and its rows are taken in
// steps: the loop runs meanwhile (a timer fires while the import is under way), the window is told
// that a workbook is being imported and how far, and the result is that of an import in one pass.
void TestAppStore::aLargeImportIsTakenInStepsWhileTheWindowIsServed()
{
    const QString path = m_work.filePath("large-channels.xlsx");
    QVERIFY(WriteChannelWorkbook(path, 8000));
    QVERIFY2(QFileInfo(path).size() >= 256 * 1024, qPrintable(QString::number(QFileInfo(path).size())));
    const QString url = QUrl::fromLocalFile(path).toString();

    AppStoreTestSupport::BoundAppStore bound;
    auto &creator = bound.creator;
    auto &store = bound.store;
    // Outside a running event loop the import is taken in one pass.
    emit creator.ImportInventory(url, {});
    const QStringList inOnePass = ChannelNames(store);
    QCOMPARE(inOnePass.size(), 8000);
    QVERIFY(inOnePass.contains("Channel 7999"));
    store.GetChannelStore()->ClearChannels();

    QList<int> percents;
    connect(&store, &AppStore::readingPercentChanged, this, [&] { percents.append(store.ReadingPercent()); });
    QSignalSpy inserted(store.GetChannelStore()->GetChannelInventoryModel(), &QAbstractItemModel::rowsInserted);
    int nTicksReading = 0;
    int nTicksTaking = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (store.ReadingFile() == path && store.ReadingImport())
            ++(store.ReadingPercent() >= 0 ? nTicksTaking : nTicksReading);
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ticker.start(0);
        emit creator.ImportInventory(url, {});
        loop.quit();
    });
    loop.exec();

    QVERIFY2(nTicksReading > 0, "the event loop did not run while the workbook was read");
    QVERIFY2(nTicksTaking > 0, "the event loop did not run while the rows were taken");
    QVERIFY2(percents.size() >= 3, qPrintable(QString::number(percents.size())));
    QCOMPARE(percents.last(), -1);
    const QList<int> told = percents.mid(0, percents.size() - 1);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QVERIFY(told.last() > 0 && told.last() < 100);
    QCOMPARE(ChannelNames(store), inOnePass);
    QCOMPARE(inserted.size(), 1);
    QVERIFY(store.IsSessionOutOfDate());
    QCOMPARE(store.ReadingFile(), QString());
    QVERIFY(!store.ReadingImport());
}

void TestAppStore::anExitDuringARestoreInStepsEndsTheRun_data()
{
    QTest::addColumn<bool>("bImport");
    QTest::newRow("a session opened") << false;
    QTest::newRow("a workbook imported") << true;
}

// The application's exit asked for while a large session is restored in steps, or a workbook's
// rows are imported (its window closed, a termination), ends the run there: exit code 0, the work
// not finished, nothing written. Run in a process of its own: this test starts itself for that.
void TestAppStore::anExitDuringARestoreInStepsEndsTheRun()
{
    if (qEnvironmentVariableIsSet(s_szChildSession))
    {
        const QString path = qEnvironmentVariable(s_szChildSession);
        const bool bImport = qEnvironmentVariableIsSet(s_szChildImports);
        // The application's log, as the application keeps it; a line still queued to its writer
        // when the run ends is kept as well.
        K7V::LoggerHub::Initialize(K7V::LoggerStore::GetInstance());
        qInfo("Queued before the end");
        AppStoreTestSupport::BoundAppStore bound;
        auto &creator = bound.creator;
        auto &store = bound.store;
        connect(&store, &AppStore::readingPercentChanged, this, [&store] {
            if (store.ReadingPercent() >= 0)
                QCoreApplication::exit(0);
        });
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (bImport)
                emit creator.ImportInventory(QUrl::fromLocalFile(path).toString(), {});
            else
                emit creator.LoadSession(path);
            store.SaveAppData();
            std::fputs("restored\n", stdout);
            std::fflush(stdout);
            ::_exit(3);
        });
        loop.exec();
        ::_exit(4);
    }
    QFETCH(bool, bImport);
    const QString path = m_work.filePath(bImport ? "exit-during-import.xlsx" : "exit-during-restore.tps");
    if (bImport)
        QVERIFY(WriteChannelWorkbook(path, 6000));
    else
        WriteAll(path, LargeChannelSession(6000));
    {
        AppStore previousRun;
        QVERIFY(previousRun.SaveAppData());
    }
    const QByteArray settings = ReadAll(AppStore::GetAppDataFilename());
    QVERIFY(QDir(m_dataHome.filePath("K7V/Tessaphon/Logs")).removeRecursively());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(s_szChildSession, path);
    if (bImport)
        environment.insert(s_szChildImports, "1");
    environment.insert("XDG_DATA_HOME", m_dataHome.path());
    // The child makes its own temporary folders, which its abrupt end leaves behind: inside this
    // run's, they go with it.
    environment.insert("TMPDIR", m_work.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"anExitDuringARestoreInStepsEndsTheRun"});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
    QVERIFY2(child.exitCode() == 0, (out + err).constData());
    QVERIFY2(!out.contains("restored"), out.constData());
    QVERIFY2(err.contains("Ended as asked while a file was being read or restored"), err.constData());
    QCOMPARE(ReadAll(AppStore::GetAppDataFilename()), settings);
    // The application's log holds the reason, after the lines logged before it.
    const QDir logs(m_dataHome.filePath("K7V/Tessaphon/Logs"));
    const QStringList logFiles = logs.entryList({"*.log"}, QDir::Files, QDir::Time);
    QVERIFY2(!logFiles.isEmpty(), qPrintable(logs.path()));
    const QByteArray log = ReadAll(logs.filePath(logFiles.first()));
    const qsizetype nQueued = log.indexOf("{msg: Queued before the end}");
    const qsizetype nEnded = log.indexOf("{msg: Ended as asked while a file was being read or restored}");
    QVERIFY2(nQueued >= 0 && nEnded > nQueued, log.constData());
    QVERIFY2(log.indexOf(bImport ? "Importing in steps" : "Restoring in steps") >= 0, log.constData());
}

QTEST_MAIN(TestAppStore)
#include "tst_appstore.moc"
