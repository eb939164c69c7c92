// Files written by a German or a French operator hold what they hold under C.UTF-8: the same bytes
// for sessions, settings and the heartbeat log, the same value and type in every workbook cell (read
// with openpyxl). Each locale's run is a child process of this test, started with the locale made
// by localedef into a folder of the test's own (LOCPATH), so the system's locales are not touched.
// The child leaves the numeric locale as the toolkit set it from LANG: the file writers keep the C
// form whatever the process's locale is.

#include "AppStore.h"
#include "ChannelStore.h"
#include "FakeMivoControllers.h"
#include "FrequencyStore.h"
#include "QuietControllers.h"
#include "TestSupport.h"
#include "TransmitterDevice.h"
#include "WorkbookTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <clocale>

using namespace K7V;
using TxItem = TransmitterDevice::Attributes::Item;

namespace
{
// Set in a child: the folder its files go to, and what it does there.
const char *const s_szChildFolder = "TST_LOCALEFORMS_FOLDER";
const char *const s_szChildStep = "TST_LOCALEFORMS_STEP";
const QStringList s_locales{"de_DE.UTF-8", "fr_FR.UTF-8"};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Drain()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// The values of a list model's rows, sorted and without the ids the import gives anew.
QJsonArray ModelValues(QSListModel *pModel)
{
    QStringList rows;
    for (int nRow = 0; nRow < pModel->count(); ++nRow)
    {
        QVariantMap row = pModel->get(nRow);
        QJsonObject values;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
        {
            const QVariant value =
                it.value().typeId() == QMetaType::QVariantMap ? it.value().toMap().value("value") : it.value();
            if (it.key() != "id" && !it.key().contains("uuid", Qt::CaseInsensitive))
                values.insert(it.key(), QJsonValue::fromVariant(value));
        }
        rows.append(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    }
    std::sort(rows.begin(), rows.end());
    QJsonArray array;
    for (const QString &row : rows)
        array.append(row);
    return array;
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
} // namespace

class TestLocaleForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesHaveOneFormInEveryLocale_data();
    void filesHaveOneFormInEveryLocale();

private:
    // What a child does in its folder: "seed" makes the session every run opens; "run" opens it,
    // saves it, exports and imports it and keeps a heartbeat log.
    static void RunChild(const QString &folder, const QString &step);
    // Runs this test as a child under `locale` (LANG) for `step` in a new folder; its path, or
    // empty after a failed check.
    QString Child(const QString &locale, const QString &step, const QString &seed = QString());

    QTemporaryDir m_locales;
    QList<QSharedPointer<QTemporaryDir>> m_folders;
    QString m_seed;
    QString m_cFolder;
};

void TestLocaleForms::initTestCase()
{
    if (qEnvironmentVariableIsSet(s_szChildFolder))
        return;
    const QString localedef = QStandardPaths::findExecutable("localedef");
    if (localedef.isEmpty() || !QFileInfo::exists("/usr/share/i18n/locales/de_DE") ||
        !QFileInfo::exists("/usr/share/i18n/locales/fr_FR"))
        QSKIP("localedef or the locale sources (/usr/share/i18n/locales, Debian's package locales) are missing");
    QVERIFY(m_locales.isValid());
    for (const QString &locale : s_locales)
    {
        QProcess make;
        make.start(localedef, {"-i", locale.section('.', 0, 0), "-f", "UTF-8", m_locales.filePath(locale)});
        QVERIFY(make.waitForFinished(-1));
        // localedef ends with 1 when it only warns; the locale is made all the same.
        QVERIFY2(QFileInfo(m_locales.filePath(locale)).isDir(), make.readAllStandardError().constData());
    }
    const QString seedFolder = Child("C.UTF-8", "seed");
    QVERIFY(!seedFolder.isEmpty());
    m_seed = QDir(seedFolder).filePath("seed.tps");
    m_cFolder = Child("C.UTF-8", "run", m_seed);
    QVERIFY(!m_cFolder.isEmpty());
}

QString TestLocaleForms::Child(const QString &locale, const QString &step, const QString &seed)
{
    auto folder = QSharedPointer<QTemporaryDir>::create();
    m_folders.append(folder);
    if (!seed.isEmpty() && !QFile::copy(seed, folder->filePath("seed.tps")))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_NUMERIC", "LC_CTYPE", "LANGUAGE"})
        environment.remove(name);
    environment.insert("LOCPATH", m_locales.path());
    environment.insert("LANG", locale);
    environment.insert("TZ", "UTC");
    environment.insert("XDG_DATA_HOME", folder->filePath("data"));
    environment.insert(s_szChildFolder, folder->path());
    environment.insert(s_szChildStep, step);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"filesHaveOneFormInEveryLocale"});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    {
        qWarning().noquote() << "child" << locale << step << child.exitCode() << child.readAllStandardOutput()
                             << child.readAllStandardError();
        return {};
    }
    // The child tells the decimal point its C library uses: the locale took effect.
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray expected = locale.startsWith("C.") ? "decimal point: ." : "decimal point: ,";
    if (!out.contains(expected))
    {
        qWarning().noquote() << "the locale did not take effect in the child:" << out;
        return {};
    }
    return folder->path();
}

void TestLocaleForms::RunChild(const QString &folder, const QString &step)
{
    std::printf("decimal point: %s\n", std::localeconv()->decimal_point);
    const QDir dir(folder);
    AppStoreTestSupport::InstallQuietControllers();
    StoreTest::FakeMivoFamilies fakes;
    fakes.Install();
    AppStoreTestSupport::BoundAppStore bound;
    AppActionCreator &creator = bound.creator;
    AppStore &store = bound.store;
    if (step == "seed")
    {
        emit creator.AddChannelToInventory(
            {{"name", "Lead"}, {"txId", "100001"}, {"slotIndex", 3}, {"frequency", 607.25}}, {});
        emit creator.AddChannelToInventory(
            {{"name", "Choir"}, {"txId", "100002"}, {"slotIndex", 5}, {"frequency", 470.2}}, {});
        emit creator.AddFreqToInventory({{"frequency", 518.125}});
        emit creator.AddFreqToInventory({{"frequency", 0.1 + 0.2}});
        QVERIFY(store.SaveSession(dir.filePath("seed.tps")));
        return;
    }
    emit creator.LoadSession(QUrl::fromLocalFile(dir.filePath("seed.tps")).toString());
    Drain();
    QVERIFY(store.SaveSession(dir.filePath("show.tps")));
    emit creator.ExportInventory(QUrl::fromLocalFile(dir.filePath("show.xlsx")).toString(), {});
    Drain();

    // The workbook comes back as it went.
    emit creator.NewSession();
    Drain();
    emit creator.ImportInventory(QUrl::fromLocalFile(dir.filePath("show.xlsx")).toString(), {});
    Drain();
    const QJsonObject imported{{"channels", ModelValues(store.GetChannelStore()->GetChannelInventoryModel())},
                               {"frequencies", ModelValues(store.GetFrequencyStore()->GetFrequencyInventoryModel())}};
    WriteAll(dir.filePath("imported.json"), QJsonDocument(imported).toJson());

    // A heartbeat log of one transmitter, two lines.
    QVERIFY(fakes.pTransmitters);
    const auto pTree = fakes.pTransmitters->Add(QStringLiteral("258"));
    Drain();
    emit creator.StartTransmitterHeartbeatLogRequest("258", QUrl::fromLocalFile(dir.filePath("hb.csv")).toString());
    Drain();
    pTree->SetValues({{TxItem::sHeartbeatCounter, 1},
                      {TxItem::sLastHeartbeat, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 125), QTimeZone::utc())},
                      {TxItem::sBatteryVoltage, 3700},
                      {TxItem::sMcuTemperature, -5.5}});
    Drain();
    pTree->SetValues({{TxItem::sHeartbeatCounter, 2}, {TxItem::sBatteryVoltage, 3690.5}});
    Drain();
    emit creator.StopTransmitterHeartbeatLogRequest("258");
    Drain();
    QVERIFY(store.SaveAppData());
}

void TestLocaleForms::filesHaveOneFormInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    if (qEnvironmentVariableIsSet(s_szChildFolder))
    {
        QTest::newRow("child") << QString();
        return;
    }
    for (const QString &locale : s_locales)
        QTest::newRow(qPrintable(locale)) << locale;
}

void TestLocaleForms::filesHaveOneFormInEveryLocale()
{
    if (qEnvironmentVariableIsSet(s_szChildFolder))
    {
        RunChild(qEnvironmentVariable(s_szChildFolder), qEnvironmentVariable(s_szChildStep));
        return;
    }
    QFETCH(QString, locale);
    const QString folder = Child(locale, "run", m_seed);
    QVERIFY(!folder.isEmpty());
    const QDir c(m_cFolder);
    const QDir here(folder);
    for (const QString name : {"show.tps", "hb.csv", "imported.json"})
    {
        const QByteArray bytes = ReadAll(here.filePath(name));
        QVERIFY2(bytes == ReadAll(c.filePath(name)), qPrintable(name + ": " + QString::fromUtf8(bytes)));
    }
    // The settings name the folder of the run.
    const auto settings = [](const QDir &dir) {
        return ReadAll(dir.filePath("data/K7V/Tessaphon/TPDataFile.tpd")).replace(dir.path().toUtf8(), "<folder>");
    };
    QCOMPARE(settings(here), settings(c));
    QVERIFY(!settings(c).contains("unreadable"));
    QVERIFY(ReadAll(here.filePath("show.tps")).contains("607.25"));
    QVERIFY(ReadAll(here.filePath("hb.csv")).count('\n') == 3);

    const QJsonObject workbook = TestSupport::DumpWithOpenpyxl(here.filePath("show.xlsx"));
    QVERIFY2(!workbook.isEmpty(), "openpyxl reads the workbook");
    QCOMPARE(workbook, TestSupport::DumpWithOpenpyxl(c.filePath("show.xlsx")));
    QStringList sheets;
    for (const QJsonValue &sheet : workbook.value("sheets").toArray())
        sheets.append(sheet.toObject().value("name").toString());
    QVERIFY2(sheets.contains("channelInventory") && sheets.contains("frequencyInventory"),
             qPrintable(sheets.join(',')));
}

QTEST_MAIN(TestLocaleForms)
#include "tst_localeforms.moc"
