#pragma once

#include "Hydrator.h"
#include "LoadProblems.h"
#include "ServedWork.h"
#include "Store.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include <optional>

namespace K7V
{
class TransmitterStore;
class ChannelStore;
class FrequencyStore;
class ReceiverStore;
class GroupStore;
class NoteStore;
class LiveReadingMonitor;
class DeviceRequestTracker;

/// The root of the store tree and the application object QML sees as "AppStore". It owns the six
/// domain stores, receives every action after them, keeps the application settings (active session
/// file, theme, UI scale factor, advanced group control), writes and reads the session file and the
/// application data file, runs the update check and asks the program to close.
///
/// Lives on the GUI thread. The update check runs on Qt's global thread pool and touches no member.
class AppStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QString VersionFull READ GetVersionStringFull CONSTANT)
    Q_PROPERTY(QDateTime BuildDate READ GetBuildDate CONSTANT)
    Q_PROPERTY(QString QtVersion READ GetQtVersion CONSTANT)
    Q_PROPERTY(QString CopyrightString READ GetCopyrightString CONSTANT)
    Q_PROPERTY(QString OrganizationName READ GetOrganizationName CONSTANT)
    Q_PROPERTY(bool isAppUpdateAvailble READ IsAppUpdateAvailable NOTIFY isAppUpdateAvailableChanged)
    Q_PROPERTY(bool isSessionOutOfDate READ IsSessionOutOfDate NOTIFY isSessionOutOfDateChanged)
    Q_PROPERTY(QVariantMap AppOptions READ GetAppOptions CONSTANT)
    /// The file being read on a pool thread and then restored in steps (a large session), or the
    /// workbook being imported, for the window to show; empty otherwise.
    Q_PROPERTY(QString readingFile READ ReadingFile NOTIFY readingFileChanged)
    /// Whether readingFile is a workbook being imported (else a session being opened).
    Q_PROPERTY(bool readingImport READ ReadingImport NOTIFY readingFileChanged)
    /// How much of readingFile is restored or imported, in percent; -1 while it is read (or none is).
    Q_PROPERTY(int readingPercent READ ReadingPercent NOTIFY readingPercentChanged)

public:
    struct Attributes
    {
        struct Item
        {
            static const QString s_szSessionFileName;
            static const QString s_szThemeName;
            static const QString szScaleFactor;
            static const QString szAdvancedGroupControl;
        };
    };

    /// The process-wide root store, created with its domain stores on the first call.
    static AppStore *GetInstance();

    /// The application uses GetInstance(); a separate instance is for tests.
    explicit AppStore(QObject *parent = nullptr);
    ~AppStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    TransmitterStore *GetTransmitterStore() const;
    ChannelStore *GetChannelStore() const;
    FrequencyStore *GetFrequencyStore() const;
    ReceiverStore *GetReceiverStore() const;
    GroupStore *GetGroupStore() const;
    NoteStore *GetNoteStore() const;

    /// Enters a domain store into the session file under its id; it then receives NewSession and
    /// session loads, and its persistent changes mark the session out of date. The domain stores
    /// are entered by the constructor; tests enter stand-ins the same way, before
    /// InitializeApplication, and take the place of a store entered under the same id. The store is
    /// not owned.
    void AddSessionStore(Store *pStore);
    /// The domain store (or stand-in) entered under that id; null when there is none.
    Store *GetSessionStore(const QString &id) const;
    /// Judges whether the readings the views show are current; made with the stores, owned here.
    LiveReadingMonitor *GetLiveReadingMonitor() const;
    /// Follows the outcome of the device requests of the transmitter and receiver stores; the QML
    /// context property "DeviceRequests".
    DeviceRequestTracker *GetDeviceRequestTracker() const;

    static QString GetAppName();
    static QString GetVersionStringFull();
    static QString GetQtVersion();
    static QString GetCopyrightString();
    static QString GetOrganizationName();
    static QDateTime GetBuildDate();
    static QVariantMap GetAppOptions();

    Q_INVOKABLE QString GetSessionFileExtension() const;
    Q_INVOKABLE QString GetSessionFileName() const;
    Q_INVOKABLE bool HasActiveSessionFile() const;
    /// The file a file dialog chose, for the actions: the local path of a "file:" URL (the dialog
    /// has resolved the name, its folder and its suffix already); any other URL as its text, for the
    /// stores to refuse; empty for an empty URL.
    Q_INVOKABLE QString DialogFilePath(const QUrl &chosen) const;
    /// A new file dialog for the middlewares, owned by `pParent`.
    Q_INVOKABLE QObject *CreateFileDialog(QObject *pParent) const;
    /// The window the person acted in, which a message or question belongs to: see
    /// FileDialog::AskingWindow.
    Q_INVOKABLE QWindow *AskingWindow(QWindow *pFallback) const;
    /// Whether the "file:" URL or absolute path names something that exists and is no folder.
    Q_INVOKABLE bool FileExists(const QString &fileUrlOrPath) const;

    QString ReadingFile() const;
    bool ReadingImport() const;
    int ReadingPercent() const;
    bool IsAppUpdateAvailable() const;
    bool IsSessionOutOfDate() const;
    void SetSessionOutOfDate(bool bOutOfDate);

    /// Start-up, once, before QML loads: reads the application data file, applies the scale-factor
    /// limits, resets the domain stores and opens the last session over them, then starts tracking
    /// changes (so loading marks nothing out of date and writes nothing).
    void InitializeApplication();

    void SetUiScaleFactors();
    void IncreaseScaleFactor();
    void DecreaseScaleFactor();
    void ToggleAdvancedGroupControl();
    void SetSessionFileName(const QString &fileName);

    /// Writes each hydrator's saved form under its id as one compact JSON object, through a
    /// temporary file that replaces the old one only when complete. False, with a warning naming
    /// the file, when it cannot be opened, written or committed; the reason then goes to `psReason`.
    bool SaveFromHydrators(const QString &fileName, const QMap<QString, Hydrator *> &hydrators,
                           QString *psReason = nullptr);
    /// What an empty file means to LoadToHydrators: a file with nothing to read (a session), or
    /// the settings file of a first start, which counts as read.
    enum class EmptyFile_e
    {
        Refused,
        FirstStart,
    };
    /// Reads a file written by SaveFromHydrators and hands each hydrator its part (an empty map
    /// when the file has none). False, touching no hydrator, when the file is no regular file (it
    /// is then not opened), cannot be read, is empty (unless `emptyFile` says a first start, which
    /// touches nothing and counts as read), is not a JSON object, or has a part that is not an
    /// object or holds an entry that is not one. The ids of the hydrators that refused their part
    /// are added to `pRefused`.
    /// Why a file could not be read goes to `psReason` (when given), in the system's own words
    /// where the system refused. On the GUI thread, while its event loop runs, a file of a megabyte
    /// or more is read and parsed on a pool thread while the event loop goes on (the window is
    /// drawn and answers, `readingFile` names the file, actions wait as during any dispatch), and
    /// its content is then restored in steps between which the event loop runs, `readingPercent`
    /// telling how far (ServedWork). An end of the application asked for meanwhile (a termination,
    /// the window closed, File › Quit) ends the process there, with no session written (what a
    /// close writes is written first, by Utils::EndRunNow).
    bool LoadToHydrators(const QString &fileName, const QMap<QString, Hydrator *> &hydrators,
                         QStringList *pRefused = nullptr, QString *psReason = nullptr,
                         EmptyFile_e emptyFile = EmptyFile_e::Refused);

    /// The title of the message that tells a session save failed.
    static QString SessionNotSavedText();
    /// False, telling the user through fileOperationFailed, when the file cannot be written.
    bool SaveSession(const QString &fileName);
    /// True when every store took its part. When a store refuses its part, what the others took
    /// stays, the session is marked out of date and no file stays active (so a plain save
    /// overwrites nothing); false then, and the ids of the refusing stores go to `pRefused` (when
    /// given). A file that cannot be read changes nothing and leaves `pRefused` as it was.
    /// Why the file could not be read goes to `psReason` (when given).
    /// Values of the wrong type inside a file that loads are taken as the stores convert them;
    /// they go to `pProblems` (when given) and leave the session marked out of date.
    bool LoadSession(const QString &fileName, QStringList *pRefused = nullptr, QString *psReason = nullptr,
                     LoadProblems *pProblems = nullptr);
    /// The next thing that went wrong at start-up, for the user: "what", "file" and "reason" (keys
    /// in StartUpFailure::Item); an empty map when nothing (more) is to be told. Each is handed out
    /// once, in the order it happened: a settings file that could not be read, then a last
    /// session that did not open.
    Q_INVOKABLE QVariantMap TakeStartUpFailure();

    struct StartUpFailure
    {
        struct Item
        {
            static const QString szWhat;
            static const QString szFile;
            static const QString szReason;
        };
    };
    /// Resets every domain store to its defaults and clears the out-of-date flag.
    void NewSession();
    /// Writes the application data file whole. The first write that fails in a run is told through
    /// fileOperationFailed (unless the start-up told already that the file cannot be written).
    /// Writes nothing, false, when the start-up could neither read the file nor keep it aside.
    bool SaveAppData();
    /// Reads the application data file. A file that cannot be parsed is first copied beside it as
    /// "<name>.damaged-<UTC time>" (so the next save cannot lose it), the settings that can still be
    /// read from it are taken, and the start-up failure tells the user the copy's name. Something
    /// that is no regular file or cannot be read is neither read nor ever written over in this run,
    /// and told. A file that can be read but not replaced is told too. False when it was not read.
    bool LoadAppData();

    /// The data folder of the maker and the program's folder inside it; both created on demand.
    static QString GetK7VDataLocation();
    static QString GetAppDataLocation();
    /// The application data file's path; the file is created empty when it does not exist.
    static QString GetAppDataFilename();

    /// Starts a check on the global thread pool unless one runs; the answer arrives as
    /// isAppUpdateAvailableChanged when it differs from the last one.
    void CheckForAppUpdate();
    /// The check itself: asks the maintenance tool beside the executable. Runs on a pool thread.
    static bool CheckForAppUpdateInternal();
    /// Starts the maintenance tool's updater detached; false when the tool is missing or did not start.
    Q_INVOKABLE bool StartAppUpdate();
    /// How long a check waits for the tool before it kills it and counts the check as failed.
    static void SetUpdateCheckTimeoutMs(int nTimeoutMs);
    /// The maintenance tool's path beside the executable.
    static QString GetMaintenanceToolPath();

    static const QString s_szMaintenanceToolName;

signals:
    void isAppUpdateAvailableChanged();
    void isSessionOutOfDateChanged();
    void readingFileChanged();
    void readingPercentChanged();
    void closing(int returnCode = 0);
    /// The run is about to end (the application quits, or must end at once): the windows write
    /// now what their close writes (their places and sizes, the tool windows to reopen, the version
    /// that ran), before anything waits. Emitted on the GUI thread, once, by the application.
    void runEnding();

public slots:
    void OnSessionDataChanged();
    void OnAppDataChanged();

protected slots:
    void OnDispatched(const QString &type, const QJSValue &message) override;

protected:
    void CreateStoreAttributes() override;
    /// An import begins here, before the domain stores import their sheets: the workbook is read
    /// (on a pool thread when large, while the window goes on), and the stores' rows are then taken
    /// in steps between which the event loop runs, `readingFile` naming the workbook and
    /// `readingPercent` telling how far, until this store receives the action after them. An export
    /// begins here too: the stores' sheets go into one workbook, which replaces the file once, when
    /// this store receives the action after them.
    void Receiving(const QString &type, const QJSValue &message) override;

private:
    /// Creates the six domain stores that are part of the build, in action order.
    void CreateChildStores();
    void OnUpdateCheckFinished();
    void StepScaleFactor(int nDirection);
    /// Takes what can still be read from a damaged application data file: every complete setting.
    void SalvageAppData(const QByteArray &bytes);
    void AddStartUpFailure(const QString &what, const QString &file, const QString &reason);
    void SetReadingFile(const QString &fileName, bool bImport = false);
    /// The domain stores have imported the workbook's sheets.
    void EndImport();
    /// The local file an export action names; std::nullopt (the stores warn) when it names none.
    static std::optional<QString> ExportedFile(const QJSValue &message);
    void SetReadingPercent(int nPercent);
    /// Tells at start-up, once, that the settings file cannot be replaced, with the reason.
    void TellIfAppDataCannotBeKept(const QString &fileName);

    TransmitterStore *m_pTransmitterStore = nullptr;
    ChannelStore *m_pChannelStore = nullptr;
    FrequencyStore *m_pFrequencyStore = nullptr;
    ReceiverStore *m_pReceiverStore = nullptr;
    GroupStore *m_pGroupStore = nullptr;
    NoteStore *m_pNoteStore = nullptr;
    LiveReadingMonitor *m_pLiveReadingMonitor = nullptr;
    DeviceRequestTracker *m_pDeviceRequestTracker = nullptr;
    QMap<QString, Hydrator *> m_sessionHydrators;
    QMap<QString, Hydrator *> m_appDataHydrators;
    QList<Store *> m_sessionStores;
    bool m_bIsAppUpdateAvailble = false;
    QFutureWatcher<bool> m_updateCheckWatcher;
    bool m_bIsSessionOutOfDate = false;
    bool m_bTracking = false;
    QList<QVariantMap> m_startUpFailures;
    // Whether the settings file may be written in this run, and whether a failed write was told.
    bool m_bAppDataKept = true;
    QString m_sReadingFile;
    bool m_bReadingImport = false;
    int m_nReadingPercent = -1;
    // While the domain stores import a workbook's sheets.
    std::optional<ServedWork> m_importWork;
    // While LoadToHydrators hands the stores their parts.
    bool m_bRestoring = false;
    bool m_bAppDataWriteTold = false;
};
} // namespace K7V
