/*
 * Builds the root store of the application, which holds the settings and creates the domain stores
 * that make up a session. InitializeApplication() loads the settings, fills the stores with
 * defaults, loads the last session over them and only then starts listening for changes. From then
 * on a change in a domain store marks the session as unsaved, while a change of a setting calls
 * for the settings to be saved. OnDispatched() turns actions into saving, loading, import, export
 * and scaling. Failures at start-up wait in a list until they are taken; later ones are emitted as
 * fileOperationFailed.
 */
#include "AppStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "AppOptions.h"
#include "FileDialog.h"
#include "MapAttributeItem.h"
#include "TessaphonOptions.h"
#include "UtilsExcel.h"
#include "UtilsFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <utility>

#include "ChannelStore.h"
#include "DeviceRequestTracker.h"
#include "FrequencyStore.h"
#include "GroupStore.h"
#include "LiveReadingMonitor.h"
#include "NoteStore.h"
#include "ReceiverStore.h"
#include "TransmitterStore.h"

namespace K7V
{
const QString AppStore::Attributes::Item::s_szSessionFileName = QStringLiteral("sessionFileName");
const QString AppStore::Attributes::Item::s_szThemeName = QStringLiteral("themeName");
const QString AppStore::Attributes::Item::szScaleFactor = QStringLiteral("scaleFactor");
const QString AppStore::Attributes::Item::szAdvancedGroupControl = QStringLiteral("advancedGroupControl");

namespace
{
// Used in three ways: as the id given to the base class, as the key of this store in the
// application data, and as the address a SetStoreConfigRequest must carry to reach it.
const QString s_szThisStoreId = QStringLiteral("appStore");
constexpr int s_nThisStoreVersion = 1;
const QString s_szAppName = QStringLiteral("Tessaphon");
const QString s_szVersionStringFull = QStringLiteral("2.9.0.3");
const QString s_szOrganizationName = QStringLiteral("K7V");
const QString s_szCopyrightString = QStringLiteral("Copyright \u00a9 2026. All rights reserved.");
const QString s_sScaleFactorSeparator = QStringLiteral(":");
const QString s_szNoMatchingAttributeItemKey = QStringLiteral("No matching attribute item key");
const QString s_szLastSessionNotLoaded = QStringLiteral("Last session could not be loaded; a new session is open");
const QString s_szLastSessionLoadedPartially =
    QStringLiteral("Last session loaded in part; the rest is open as an untitled, unsaved session");
const QString s_szRefusedBy = QStringLiteral("refused by");
const QString s_szLastSessionNotOpenedTitle = QStringLiteral("The last session could not be opened");
const QString s_szLastSessionOpenedInPartTitle = QStringLiteral("The last session was opened only in part");
const QString s_szRefusedByStores = QStringLiteral("Parts refused: %1");
const QString s_szSessionNotOpenedTitle = QStringLiteral("The session was not opened");
// The notes that start with two line breaks are appended to a reason or a summary, so that they
// stand as a paragraph of their own in the message.
const QString s_szSessionKept = QStringLiteral("\n\nThe session that was open is kept as it was.");
const QString s_szSessionOpenedInPartTitle = QStringLiteral("The session was opened only in part");
const QString s_szSessionValuesConvertedTitle = QStringLiteral("Some values in the session could not be read");
const QString s_szLastSessionValuesConvertedTitle =
    QStringLiteral("Some values in the last session could not be read");
const QString s_szSessionValuesConvertedNote =
    QStringLiteral("\n\nThese values are not of the kind their field holds; they were taken as the program "
                   "converts them (a text in a number field becomes 0). The session is marked as changed: the "
                   "file is written only when you save it.");
const QString s_szImportValuesConvertedMsg = QStringLiteral("Values of the wrong type imported as converted");
const QString s_szImportValuesConvertedTitle = QStringLiteral("Some values in the spreadsheet could not be read");
const QString s_szImportValuesConvertedNote =
    QStringLiteral("\n\nThese values are not of the kind their column holds; they were imported as the program "
                   "converts them (a text in a number column becomes 0), or, for a frequency, left out.");
const QString s_szSessionOpenedInPartNote =
    QStringLiteral("\n\nThe parts that were read are open as an untitled, unsaved session; the file is unchanged.");

// Used twice: CreateStoreAttributes() enters these limits first, and SetUiScaleFactors() falls
// back to them when the option gives no usable ones.
constexpr double s_dScaleFactorDefault = 1.4;
constexpr double s_dScaleFactorMinDefault = 0.2;
constexpr double s_dScaleFactorMaxDefault = 5.0;
constexpr double s_dScaleFactorStepDefault = 0.2;
} // namespace

// Keys of the maps that AddStartUpFailure() queues and TakeStartUpFailure() hands out.
const QString AppStore::StartUpFailure::Item::szWhat = QStringLiteral("what");
const QString AppStore::StartUpFailure::Item::szFile = QStringLiteral("file");
const QString AppStore::StartUpFailure::Item::szReason = QStringLiteral("reason");

// The instance is made at the first call, which main makes after the string constants of this file
// have been set up; the constructor needs them.
AppStore *AppStore::GetInstance()
{
    static AppStore instance;
    return &instance;
}

// This store enters the application data, whereas AddSessionStore() enters the domain stores as
// parts of the session. That split decides what a change leads to: a save of the settings or an
// unsaved session.
AppStore::AppStore(QObject *parent) : Store(s_szThisStoreId, s_nThisStoreVersion, parent)
{
    CreateChildStores();
    m_appDataHydrators.insert(s_szThisStoreId, this);
    Init();
    connect(&m_updateCheckWatcher, &QFutureWatcher<bool>::finished, this, &AppStore::OnUpdateCheckFinished);
}

AppStore::~AppStore()
{
    // A check still running keeps the pool thread until the tool has been stopped.
    m_updateCheckWatcher.waitForFinished();
}

// The monitor and the tracker come first because the transmitter and receiver stores are handed
// both. The two device stores must share the same pair, so that one object sees the readings and
// requests of both.
void AppStore::CreateChildStores()
{
    m_pLiveReadingMonitor = new LiveReadingMonitor(Clock::Ptr_t(), this);
    m_pDeviceRequestTracker = new DeviceRequestTracker(Clock::Ptr_t(), this);
    // Created in the order in which they receive actions, each with this store as its parent.
    m_pTransmitterStore = new TransmitterStore(this);
    m_pTransmitterStore->SetLiveReadingMonitor(m_pLiveReadingMonitor);
    m_pTransmitterStore->SetRequestTracker(m_pDeviceRequestTracker);
    AddSessionStore(m_pTransmitterStore);
    m_pChannelStore = new ChannelStore(this);
    AddSessionStore(m_pChannelStore);
    m_pFrequencyStore = new FrequencyStore(this);
    AddSessionStore(m_pFrequencyStore);
    m_pReceiverStore = new ReceiverStore(this);
    m_pReceiverStore->SetLiveReadingMonitor(m_pLiveReadingMonitor);
    m_pReceiverStore->SetRequestTracker(m_pDeviceRequestTracker);
    AddSessionStore(m_pReceiverStore);
    m_pGroupStore = new GroupStore(this);
    AddSessionStore(m_pGroupStore);
    m_pNoteStore = new NoteStore(this);
    AddSessionStore(m_pNoteStore);
    // Keeps each channel's receiver link in step with the receivers present.
    m_pChannelStore->SetReceiverStore(m_pReceiverStore);
    // Possible only now that both stores exist. The channel store is the receiving side, so the
    // receiver store needs to know nothing of channels.
    connect(m_pReceiverStore, &ReceiverStore::ReceiverDeviceAdded, m_pChannelStore,
            &ChannelStore::OnReceiverDeviceAdded);
    connect(m_pReceiverStore, &ReceiverStore::ReceiverDeviceRemoved, m_pChannelStore,
            &ChannelStore::OnReceiverDeviceRemoved);
    connect(m_pReceiverStore, &ReceiverStore::ReceiverDeviceAttributeUpdated, m_pChannelStore,
            &ChannelStore::OnReceiverAttributeUpdated);
}

// Replacing a store changes what GetSessionStore() and the session hydrators find under the id. It
// does not delete the earlier store, nor does it touch the pointers that GetTransmitterStore() and
// its siblings return.
void AppStore::AddSessionStore(Store *pStore)
{
    if (pStore == nullptr)
        return;
    // A store without a parent that reaches QML as the return value of a method would otherwise
    // belong to the JavaScript engine, whose garbage collector could delete it while the lists
    // here still hold it.
    QJSEngine::setObjectOwnership(pStore, QJSEngine::CppOwnership);
    // A store entered under an id that is taken replaces the earlier one in the session.
    if (Store *pPrevious = GetSessionStore(pStore->GetId()))
    {
        // Also covers the same store entered twice: it is then its own predecessor, so it is taken
        // out and disconnected before it is entered and connected again, and its signals arrive
        // once.
        m_sessionStores.removeOne(pPrevious);
        disconnect(pPrevious, &Store::hydratableDataChanged, this, &AppStore::OnSessionDataChanged);
        disconnect(pPrevious, &Store::fileOperationFailed, this, &Store::fileOperationFailed);
    }
    m_sessionHydrators.insert(pStore->GetId(), pStore);
    m_sessionStores.append(pStore);
    connect(pStore, &Store::fileOperationFailed, this, &Store::fileOperationFailed);
    // Before m_bTracking is set, InitializeApplication() makes this connection for the stores in
    // the list; making it here as well would report each change twice.
    if (m_bTracking)
        connect(pStore, &Store::hydratableDataChanged, this, &AppStore::OnSessionDataChanged);
}

LiveReadingMonitor *AppStore::GetLiveReadingMonitor() const
{
    return m_pLiveReadingMonitor;
}

DeviceRequestTracker *AppStore::GetDeviceRequestTracker() const
{
    return m_pDeviceRequestTracker;
}

// Returns null for an unknown id. The comparison is case-sensitive, and the ids do not follow one
// pattern: "channelStore" starts with a small letter, "NoteStore" with a capital.
Store *AppStore::GetSessionStore(const QString &id) const
{
    for (Store *pStore : m_sessionStores)
    {
        if (pStore->GetId() == id)
            return pStore;
    }
    return nullptr;
}

QString AppStore::GetId() const
{
    return s_szThisStoreId;
}

int AppStore::GetVersion() const
{
    return s_nThisStoreVersion;
}

TransmitterStore *AppStore::GetTransmitterStore() const
{
    return m_pTransmitterStore;
}

ChannelStore *AppStore::GetChannelStore() const
{
    return m_pChannelStore;
}

FrequencyStore *AppStore::GetFrequencyStore() const
{
    return m_pFrequencyStore;
}

ReceiverStore *AppStore::GetReceiverStore() const
{
    return m_pReceiverStore;
}

GroupStore *AppStore::GetGroupStore() const
{
    return m_pGroupStore;
}

NoteStore *AppStore::GetNoteStore() const
{
    return m_pNoteStore;
}

// The limits are sub-items of the scale factor, so they can be replaced later without touching its
// value. The session file name and the theme name are given no default.
void AppStore::CreateStoreAttributes()
{
    m_pStoreAttributes->AddConfig(Attributes::Item::s_szSessionFileName, AttributeItem::String);
    m_pStoreAttributes->AddConfig(Attributes::Item::s_szThemeName, AttributeItem::String);
    m_pStoreAttributes->AddConfig(Attributes::Item::szScaleFactor, AttributeItem::Real, s_dScaleFactorDefault);
    m_pStoreAttributes->SetSubItemValues(
        {{Attributes::Item::szScaleFactor, MapAttributeItem::Item::SubItem::sValueMin, s_dScaleFactorMinDefault},
         {Attributes::Item::szScaleFactor, MapAttributeItem::Item::SubItem::sValueMax, s_dScaleFactorMaxDefault},
         {Attributes::Item::szScaleFactor, MapAttributeItem::Item::SubItem::sValueStep, s_dScaleFactorStepDefault}},
        false);
    m_pStoreAttributes->AddConfig(Attributes::Item::szAdvancedGroupControl, AttributeItem::Boolean, false);
}

QString AppStore::GetAppName()
{
    return s_szAppName;
}

QString AppStore::GetVersionStringFull()
{
    return s_szVersionStringFull;
}

// The version of the Qt library the program runs with, which can differ from the one it was
// compiled against.
QString AppStore::GetQtVersion()
{
    return QString::fromLatin1(qVersion());
}

QString AppStore::GetCopyrightString()
{
    return s_szCopyrightString;
}

QString AppStore::GetOrganizationName()
{
    return s_szOrganizationName;
}

// Tells when this source file was compiled, not when the program was linked: a build that leaves
// this file alone keeps the earlier time.
QDateTime AppStore::GetBuildDate()
{
    // The compiler pads a one-digit day with a blank ("Dec  3 2026").
    const QString date = QString::fromLatin1(__DATE__).replace(QRegularExpression(QStringLiteral(" +")), " ");
    // The compiler writes English month names on every machine, so the date is read with a fixed
    // English locale; the person's own locale might not know "Dec".
    const QDate buildDate = QLocale(QStringLiteral("en_US")).toDate(date, QStringLiteral("MMM d yyyy"));
    const QTime buildTime = QTime::fromString(QString::fromLatin1(__TIME__), QStringLiteral("hh:mm:ss"));
    return QDateTime(buildDate, buildTime);
}

QVariantMap AppStore::GetAppOptions()
{
    return AppOptions::GetInstance()->GetParsedOptions();
}

QString AppStore::GetSessionFileExtension() const
{
    return QStringLiteral("tps");
}

// An empty result stands for an untitled session. A missing attribute gives the same result, but
// with a warning in the log.
QString AppStore::GetSessionFileName() const
{
    if (!m_pStoreAttributes->Contains(Attributes::Item::s_szSessionFileName))
    {
        qWarning().noquote().nospace() << s_szNoMatchingAttributeItemKey << ": " << Attributes::Item::s_szSessionFileName;
        return QString();
    }
    return m_pStoreAttributes->GetValue(Attributes::Item::s_szSessionFileName).toString();
}

// Looks at the name alone; whether the file still exists on disk is not checked.
bool AppStore::HasActiveSessionFile() const
{
    return !GetSessionFileName().isEmpty();
}

// A URL that is not local is returned as its full text, since toLocalFile() would make an empty
// string of it.
QString AppStore::DialogFilePath(const QUrl &chosen) const
{
    return chosen.isLocalFile() ? chosen.toLocalFile() : chosen.toString();
}

// The explicit ownership keeps the JavaScript engine from collecting a dialog returned to QML. It
// lives as long as pParent; without a parent the caller has to delete it.
QObject *AppStore::CreateFileDialog(QObject *pParent) const
{
    auto *pDialog = new FileDialog(pParent);
    QQmlEngine::setObjectOwnership(pDialog, QQmlEngine::CppOwnership);
    return pDialog;
}

// A folder does not count as a file, and a text that yields no local path gives false as well.
bool AppStore::FileExists(const QString &fileUrlOrPath) const
{
    const std::optional<QString> path = Utils::LocalFilePath(fileUrlOrPath);
    if (!path)
        return false;
    const QFileInfo info(*path);
    return info.exists() && !info.isDir();
}

QWindow *AppStore::AskingWindow(QWindow *pFallback) const
{
    return FileDialog::AskingWindow(pFallback);
}

// Hands out the oldest failure and removes it, so each is told once. An empty map means that none
// is left, which lets a caller repeat the call until it gets one.
QVariantMap AppStore::TakeStartUpFailure()
{
    return m_startUpFailures.isEmpty() ? QVariantMap() : m_startUpFailures.takeFirst();
}

void AppStore::AddStartUpFailure(const QString &what, const QString &file, const QString &reason)
{
    // The user is told once the window is there (the middleware takes it).
    m_startUpFailures.append({{StartUpFailure::Item::szWhat, what},
                              {StartUpFailure::Item::szFile, file},
                              {StartUpFailure::Item::szReason, reason}});
}

bool AppStore::IsAppUpdateAvailable() const
{
    return m_bIsAppUpdateAvailble;
}

bool AppStore::IsSessionOutOfDate() const
{
    return m_bIsSessionOutOfDate;
}

// Emits only when the state really changes, so a series of edits in an already unsaved session
// raises no further signals.
void AppStore::SetSessionOutOfDate(bool bOutOfDate)
{
    if (m_bIsSessionOutOfDate == bOutOfDate)
        return;
    m_bIsSessionOutOfDate = bOutOfDate;
    emit isSessionOutOfDateChanged();
}

// To be called once per run, before the QML engine is set up. A second call would repeat the
// connections made at the end, and each change would then be handled twice.
void AppStore::InitializeApplication()
{
    // Has to come first: the scale factor that SetUiScaleFactors() fits into its limits and the
    // name of the last session are both settings of this store.
    LoadAppData();
    SetUiScaleFactors();

    // Every store starts from its defaults, so a session file that lacks a store (or is empty)
    // still leaves that store filled; the last session is then loaded over them.
    NewSession();
    const QString lastSession = GetSessionFileName();
    QStringList refused;
    QString reason;
    LoadProblems problems;
    // An empty name counts as loaded: LoadSession() is skipped, the new session stays open and no
    // failure is queued.
    const bool bLoaded = lastSession.isEmpty() || LoadSession(lastSession, &refused, &reason, &problems);
    if (bLoaded && !problems.IsEmpty())
    {
        // The session did load here, so it keeps its file name; the person is only told which
        // values were converted.
        AddStartUpFailure(s_szLastSessionValuesConvertedTitle, lastSession,
                          problems.Summary() + s_szSessionValuesConvertedNote);
    }
    else if (!bLoaded)
    {
        // A store that refused its part leaves what the others took: LoadSession has already made
        // that an untitled session marked unsaved. Otherwise nothing was read over the new session.
        if (refused.isEmpty())
        {
            qWarning().noquote().nospace() << s_szLastSessionNotLoaded << ": " << lastSession;
            AddStartUpFailure(s_szLastSessionNotOpenedTitle, lastSession, reason);
        }
        else
        {
            qWarning().noquote().nospace() << s_szLastSessionLoadedPartially << ": " << lastSession << ": "
                                           << s_szRefusedBy << " " << refused.join(QStringLiteral(", "));
            AddStartUpFailure(s_szLastSessionOpenedInPartTitle, lastSession,
                              s_szRefusedByStores.arg(refused.join(QStringLiteral(", "))));
        }
        // With no name, the SaveSession action writes nothing. The defaults, or the parts that
        // could be read, therefore cannot replace the contents of the file that failed to load.
        SetSessionFileName(QStringLiteral(""));
    }

    // Connected this late so that the changes made while starting up do not each save the
    // settings, and the defaults and loaded values do not mark the session as changed.
    connect(this, &Store::hydratableDataChanged, this, &AppStore::OnAppDataChanged);
    m_bTracking = true;
    // The order of the domain stores; stand-ins entered by tests follow them.
    QList<Store *> ordered;
    const QList<QString> order{QStringLiteral("channelStore"),   QStringLiteral("transmitterStore"),
                               QStringLiteral("receiverStore"),  QStringLiteral("frequencyStore"),
                               QStringLiteral("groupStore"),     QStringLiteral("NoteStore")};
    for (const QString &id : order)
    {
        // An id with no store in the list simply adds nothing to the order.
        for (Store *pStore : std::as_const(m_sessionStores))
        {
            if (pStore->GetId() == id)
                ordered.append(pStore);
        }
    }
    for (Store *pStore : std::as_const(m_sessionStores))
    {
        // Skipping the stores already picked by id matters: one connected twice would run
        // OnSessionDataChanged() twice for each change.
        if (!ordered.contains(pStore))
            ordered.append(pStore);
    }
    for (Store *pStore : std::as_const(ordered))
        connect(pStore, &Store::hydratableDataChanged, this, &AppStore::OnSessionDataChanged);
}

// Reads the option as minimum, maximum and step. "0.5:3:0.25" allows 0.5 to 3 in steps of 0.25,
// and a remembered factor of 4 is then lowered to 3. The three are taken together or not at all:
// "0.5:3" has two parts, so the default limits 0.2, 5.0 and 0.2 stay.
void AppStore::SetUiScaleFactors()
{
    double dMin = s_dScaleFactorMinDefault;
    double dMax = s_dScaleFactorMaxDefault;
    double dStep = s_dScaleFactorStepDefault;

    const QStringList parts =
        AppOptions::GetInstance()->GetValue(TessaphonOptions::ScaleFactor::s_sOptionId).split(s_sScaleFactorSeparator);
    // An option that was not given ends up here too: splitting an empty text yields one empty
    // part, not three.
    if (parts.size() == 3)
    {
        bool bMinOk = false;
        bool bMaxOk = false;
        bool bStepOk = false;
        const double dGivenMin = parts[0].toDouble(&bMinOk);
        const double dGivenMax = parts[1].toDouble(&bMaxOk);
        const double dGivenStep = parts[2].toDouble(&bStepOk);
        // Limits that would leave no value or no step are not taken.
        const bool bSound = bMinOk && bMaxOk && bStepOk && std::isfinite(dGivenMin) && std::isfinite(dGivenMax) &&
                            std::isfinite(dGivenStep) && dGivenStep > 0.0 && dGivenMin <= dGivenMax;
        if (bSound)
        {
            dMin = dGivenMin;
            dMax = dGivenMax;
            dStep = dGivenStep;
        }
    }

    const QString &key = Attributes::Item::szScaleFactor;
    // Written even when the option gave nothing, so that the value check below and
    // StepScaleFactor() work with the same limits and step.
    m_pStoreAttributes->SetSubItemValues({{key, MapAttributeItem::Item::SubItem::sValueMin, dMin},
                                          {key, MapAttributeItem::Item::SubItem::sValueMax, dMax},
                                          {key, MapAttributeItem::Item::SubItem::sValueStep, dStep}},
                                         false);

    bool bOk = false;
    // A value that is no finite number becomes the minimum, not the default of 1.4. The default
    // itself is fitted as well: with the option "2:3:0.5" it is raised to 2.
    double dValue = m_pStoreAttributes->GetValue(key).toDouble(&bOk);
    if (!bOk || !std::isfinite(dValue) || dValue < dMin)
        dValue = dMin;
    else if (dValue > dMax)
        dValue = dMax;
    RequestSetConfig(key, dValue);
    // The limits were written without a report; the model shows them too.
    AddAttributesToModel({key});
}

// The step is read from the attribute, so one given on the command line applies here. With the
// value 1.4 and the step 0.2, direction 1 requests 1.6 and direction -1 requests 1.2.
void AppStore::StepScaleFactor(int nDirection)
{
    const QString &key = Attributes::Item::szScaleFactor;
    const double dValue = m_pStoreAttributes->GetValue(key).toDouble();
    const double dStep = m_pStoreAttributes->GetSubItemValue(key, MapAttributeItem::Item::SubItem::sValueStep).toDouble();
    RequestSetConfig(key, dValue + nDirection * dStep);
}

void AppStore::IncreaseScaleFactor()
{
    StepScaleFactor(1);
}

void AppStore::DecreaseScaleFactor()
{
    StepScaleFactor(-1);
}

void AppStore::ToggleAdvancedGroupControl()
{
    const bool bCurrent = m_pStoreAttributes->GetValue(Attributes::Item::szAdvancedGroupControl).toBool();
    RequestSetConfig(Attributes::Item::szAdvancedGroupControl, !bCurrent);
}

// The name is a setting of this store and not part of the session, so giving the session another
// name does not mark it as unsaved.
void AppStore::SetSessionFileName(const QString &fileName)
{
    RequestSetConfig(Attributes::Item::s_szSessionFileName, fileName);
}

void AppStore::OnSessionDataChanged()
{
    // A restore's own changes are no change of the session; its end tells whether the session is
    // what its file holds (a restore in steps lets the window be drawn before that).
    if (m_bRestoring)
        return;
    SetSessionOutOfDate(true);
}

// Runs at each reported change of a setting, so the settings do not depend on an orderly end of
// the run.
void AppStore::OnAppDataChanged()
{
    SaveAppData();
}

// Compares the type with the action names one after the other; a type not listed here is ignored.
// Fields are read from the message as optional values, and an action that lacks one it needs does
// nothing. The import and export branches rely on the domain stores having handled the same action
// before this store does.
void AppStore::OnDispatched(const QString &type, const QJSValue &message)
{
    if (type == AppActionTypes::CheckForAppUpdate)
    {
        CheckForAppUpdate();
    }
    else if (type == AppActionTypes::SaveSession)
    {
        static const QString s_szNoActiveSessionFile = QStringLiteral("No active session file");
        // Saving without a name only leaves a warning in the log; an untitled session has to be
        // given its file through SaveAsSession.
        const QString fileName = GetSessionFileName();
        if (fileName.isEmpty())
            qWarning().noquote().nospace() << s_szNoActiveSessionFile;
        else
            SaveSession(fileName);
    }
    else if (type == AppActionTypes::SaveAsSession || type == AppActionTypes::LoadSession)
    {
        static const QString s_szNonLocalSessionFileMsg = QStringLiteral("Unable to save a non-local session file");
        const std::optional<QString> urlText = ActionMessage::Text(message, QStringLiteral("fileUrlString"));
        if (!urlText)
            return;
        if (type == AppActionTypes::SaveAsSession)
        {
            // The name becomes the session's only once the file holds it: a failed save keeps the
            // session it was, under its old name and still unsaved.
            const std::optional<QString> path = FileToWrite(*urlText, SessionNotSavedText(), s_szNonLocalSessionFileMsg);
            if (path && SaveSession(*path))
                SetSessionFileName(*path);
            return;
        }
        // Only LoadSession gets this far, since the SaveAsSession branch has returned.
        const std::optional<QString> path = Utils::LocalFilePath(*urlText, s_szNonLocalSessionFileMsg);
        if (!path)
            return;
        // A file that cannot be read keeps the session that is open; the person is told why. A read
        // that ended without a reason was cut short by the end of the application.
        QStringList refused;
        QString reason;
        LoadProblems problems;
        // There are three outcomes to tell apart. True means the whole file was taken, perhaps
        // with converted values. False with an empty refused list means the open session was kept.
        // False with store ids in the list means that only some parts were taken.
        if (LoadSession(*path, &refused, &reason, &problems))
        {
            // Set only after a full load. A failed one must leave the open session its old name,
            // and after a partial one LoadSession() itself has already left the session untitled.
            SetSessionFileName(*path);
            if (!problems.IsEmpty())
                emit fileOperationFailed(s_szSessionValuesConvertedTitle, *path,
                                         problems.Summary() + s_szSessionValuesConvertedNote);
        }
        else if (refused.isEmpty() && !reason.isEmpty())
            emit fileOperationFailed(s_szSessionNotOpenedTitle, *path, reason + s_szSessionKept);
        else if (!refused.isEmpty())
            emit fileOperationFailed(s_szSessionOpenedInPartTitle, *path,
                                     s_szRefusedByStores.arg(refused.join(QStringLiteral(", "))) +
                                         s_szSessionOpenedInPartNote);
    }
    else if (type == AppActionTypes::NewSession)
    {
        // NewSession() alone is not enough: if the old name stayed, the next SaveSession would
        // write the empty session over the previous file.
        NewSession();
        SetSessionFileName(QStringLiteral(""));
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        // The request names the store it is meant for, and this store acts only on its own id. All
        // three fields must be present, so an incomplete request changes nothing.
        const std::optional<QString> storeId = ActionMessage::Text(message, QStringLiteral("szStoreId"));
        const std::optional<QString> item = ActionMessage::Text(message, QStringLiteral("szItem"));
        const std::optional<QVariant> value = ActionMessage::Variant(message, QStringLiteral("value"));
        if (storeId && *storeId == GetId() && item && value)
            RequestSetConfig(*item, *value);
    }
    else if (type == AppActionTypes::ImportInventory)
    {
        // The domain stores have imported their sheets; what they could not take as it was is
        // told once, for the whole workbook.
        EndImport();
        Utils::ForgetWorkbooks();
        const LoadProblems problems = LoadProblems::Take();
        // Rows were read, so the text names a local file: its path is found without a warning.
        const std::optional<QString> urlText = ActionMessage::Text(message, QStringLiteral("szFileUrlString"));
        // The path serves only the report, so it is not looked up when there were no problems.
        const std::optional<QString> path =
            problems.IsEmpty() || !urlText ? std::nullopt : Utils::LocalFilePath(*urlText);
        if (path)
        {
            // The log gets the summary on one line, with "; " in place of the line breaks; the
            // message to the person keeps them.
            qWarning().noquote().nospace() << s_szImportValuesConvertedMsg << ": " << *path << ": "
                                           << problems.Summary().replace(QLatin1Char('\n'), QStringLiteral("; "));
            emit fileOperationFailed(s_szImportValuesConvertedTitle, *path,
                                     problems.Summary() + s_szImportValuesConvertedNote);
        }
    }
    else if (type == AppActionTypes::ExportInventory)
    {
        // The domain stores have put their sheets into the workbook: it replaces the file now, in
        // one step.
        const std::optional<QString> path = ExportedFile(message);
        // The export is finished whether or not a path was found, because the call stands in the
        // initialiser of the condition. The path decides only whether a failure can be reported.
        if (const std::optional<QString> reason = Utils::FinishWorkbookExport(); reason && path)
            emit fileOperationFailed(Utils::ExportFailedText(), *path, *reason);
    }
    else if (type == AppActionTypes::CloseApplication)
    {
        // The 0 becomes the exit code of the process. Main connects this signal through the event
        // queue, so the handling of this action completes before the event loop is told to end.
        emit closing(0);
    }
    else if (type == AppActionTypes::IncreaseScaleFactor)
    {
        // The scale factor and the group control switch are settings, so these last actions leave
        // the session's unsaved mark as it is.
        IncreaseScaleFactor();
    }
    else if (type == AppActionTypes::DecreaseScaleFactor)
    {
        DecreaseScaleFactor();
    }
    else if (type == AppActionTypes::ToggleAdvancedGroupControl)
    {
        ToggleAdvancedGroupControl();
    }
}
} // namespace K7V
