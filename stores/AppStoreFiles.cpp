// The root store's two files: the session file (the domain stores) and the application data file
// (the root store's own settings). Both are one compact JSON object keyed by hydrator id.

#include "AppStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "LoadProblems.h"
#include "ServedWork.h"
#include "StoreAttributes.h"
#include "UtilsExcel.h"
#include "UtilsFile.h"
#include "UtilsJson.h"

#include <QDateTime>
#include <QScopeGuard>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace K7V
{
namespace
{
const QString s_szK7VDataLocationSuffix = QStringLiteral("/K7V");
const QString s_szAppDataLocationPattern = QStringLiteral("/%1");
const QString s_szAppDataFileNamePattern = QStringLiteral("/%1.%2");
const QString s_szAppDataFileNameBaseDefault = QStringLiteral("TPDataFile");
const QString s_szAppDataFileNameExtension = QStringLiteral("tpd");
const QString s_szSessionFileNameInvalid = QStringLiteral("undefined");

const QString s_szSavingSessionFileMsg = QStringLiteral("Saving session file");
const QString s_szLoadingSessionFileMsg = QStringLiteral("Loading session file");
const QString s_szSavingAppDataFileMsg = QStringLiteral("Saving application data file");
const QString s_szLoadingAppDataFileMsg = QStringLiteral("Loading application data file");
const QString s_szOpenFileFailedMsg = QStringLiteral("Failed to open file");
const QString s_szWriteFileFailedMsg = QStringLiteral("Failed to write file");
const QString s_szEmptyFileMsg = QStringLiteral("File is empty");
const QString s_szEmptyFileReason = QStringLiteral("The file is empty: it holds no session.");
const QString s_szWrongShapeMsg = QStringLiteral("File does not have the shape of a saved session");
const QString s_szWrongShapeLine = QStringLiteral("%1 holds %2 where an object belongs");
const QString s_szWrongShapeReason =
    QStringLiteral("The file was not written by this program, or it was changed by hand:\n%1");
const QString s_szRestoringInStepsMsg = QStringLiteral("Restoring in steps what was read");
const QString s_szImportingInStepsMsg = QStringLiteral("Importing in steps");
const QString s_szImportedMsg = QStringLiteral("Imported");
const QString s_szValueProblemsMsg = QStringLiteral("Values of the wrong type loaded as the program converts them");
const QString s_szNotAnObjectMsg = QStringLiteral("File does not hold a JSON object");
const QString s_szInvalidSessionFileNameMsg = QStringLiteral("Invalid session file name requested");
const QString s_szSessionLoadedPartiallyMsg = QStringLiteral("Session file loaded partially");
const QString s_szSessionNotSavedMsg = QStringLiteral("The session was not saved");
const QString s_szDamagedFileReason =
    QStringLiteral("The file is damaged or was not written by this program (%1 at byte %2).");
const QString s_szDamagedCopySuffix = QStringLiteral(".damaged-");
const QString s_szDamagedCopyTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString s_szAppDataNotReadTitle = QStringLiteral("The settings could not be read");
const QString s_szAppDataSalvagedMsg = QStringLiteral("Settings read from the damaged application data file");
const QString s_szAppDataKeptMsg = QStringLiteral("Unreadable application data file kept as");
const QString s_szAppDataNotKeptMsg = QStringLiteral("Unreadable application data file could not be copied");
const QString s_szAppDataKeptReason =
    QStringLiteral("%1\n\nThe file was kept as it was under the name above. The settings that could still be "
                   "read are used; the others are back to their defaults.");
const QString s_szAppDataNotKeptReason =
    QStringLiteral("%1\n\nIt could not be copied aside (%2), so it is left as it is: the settings that could "
                   "still be read are used, the others are back to their defaults, and changes are not saved "
                   "while the program runs.");
const QString s_szAppDataUnreadableMsg = QStringLiteral("Application data file cannot be read");
const QString s_szAppDataUnreadableReason =
    QStringLiteral("%1\n\nThe settings are back to their defaults. The file is left as it is: changes of the "
                   "settings are not saved while the program runs.");
const QString s_szAppDataNotWritableMsg = QStringLiteral("Application data file cannot be written");
const QString s_szAppDataNotSavedTitle = QStringLiteral("The settings cannot be saved");
const QString s_szAppDataNotSavedNote =
    QStringLiteral("\n\nChanges of the settings last until the program ends; they are not saved.");

/// Makes the folder (with its parents) when it is missing.
void EnsureFolder(const QString &path)
{
    if (!path.isEmpty() && !QDir(path).exists())
        QDir().mkpath(path);
}
} // namespace

QString AppStore::GetK7VDataLocation()
{
    static const QString location =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + s_szK7VDataLocationSuffix;
    EnsureFolder(location);
    return location;
}

QString AppStore::GetAppDataLocation()
{
    static const QString location = GetK7VDataLocation() + s_szAppDataLocationPattern.arg(GetAppName());
    EnsureFolder(location);
    return location;
}

QString AppStore::GetAppDataFilename()
{
    const QString path = GetAppDataLocation() +
                         s_szAppDataFileNamePattern.arg(s_szAppDataFileNameBaseDefault, s_szAppDataFileNameExtension);
    // Creates the file empty when it is missing; an existing file stays as it is.
    QFile file(path);
    if (file.open(QIODevice::NewOnly))
        file.close();
    return path;
}

bool AppStore::SaveFromHydrators(const QString &fileName, const QMap<QString, Hydrator *> &hydrators, QString *psReason)
{
    if (const std::optional<QString> refusal = Utils::WriteRefusal(fileName))
    {
        qWarning().noquote().nospace() << s_szOpenFileFailedMsg << ": " << fileName << ": " << *refusal;
        if (psReason != nullptr)
            *psReason = *refusal;
        return false;
    }
    // The stores' forms, written into the file as they are made: a large inventory's records one by
    // one, so that neither the whole session as maps nor its whole text is held beside the stores.
    QVariantMap content;
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it)
        content.insert(it.key(), it.value()->SavedForm());
    const auto write = [&content](int fd, const QString &, QString &sWriteReason) {
        return Utils::WriteCompactJson(
            content, [fd, &sWriteReason](QByteArrayView piece) { return Utils::WriteAll(fd, piece, sWriteReason); });
    };
    // The new content goes to a file beside the old one and replaces it only once it is complete,
    // so a crash or a full disk never leaves half a file.
    QString reason;
    if (!Utils::WriteFileWhole(fileName, write, reason))
    {
        qWarning().noquote().nospace() << s_szWriteFileFailedMsg << ": " << fileName << ": " << reason;
        if (psReason != nullptr)
            *psReason = reason;
        return false;
    }
    return true;
}

namespace
{
// What a JSON value is, in the person's words.
QString JsonKind(const QJsonValue &value)
{
    switch (value.type())
    {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// What a value read from a file's text is, in the person's words (as JsonKind says of JSON values).
QString SavedKind(const QVariant &value)
{
    if (Utils::IsSavedObject(value))
        return JsonKind(QJsonObject());
    return JsonKind(QJsonValue::fromVariant(value));
}

// The parts of a file that do not have the shape every saved form has: each hydrator's part is an
// object, and so is every entry in it (its attributes, its inventories, or its leaves). On a saved
// form on the file's text (Utils::SavedFormOfText, read without parsing its objects) or on its
// parsed document alike.
QStringList ShapeProblems(const QVariant &content, const QStringList &ids)
{
    QStringList problems;
    const auto add = [&problems](const QString &path, const QVariant &value) {
        problems.append(s_szWrongShapeLine.arg(path, SavedKind(value)));
    };
    for (const QString &id : ids)
    {
        const QVariant part = Utils::SavedPart(content, id);
        if (!part.isValid())
            continue;
        if (!Utils::IsSavedObject(part))
        {
            add(QLatin1Char('"') + id + QLatin1Char('"'), part);
            continue;
        }
        Utils::ForEachSavedPart(part, [&](const QString &key, const QVariant &entry) {
            if (!Utils::IsSavedObject(entry))
                add(QStringLiteral("\"%1\" in \"%2\"").arg(key, id), entry);
        });
    }
    return problems;
}

// The records a file's content holds for the stores: the entries of the objects in their parts.
qsizetype SavedRecordCount(const QVariant &content, const QStringList &ids)
{
    qsizetype nRecords = 0;
    for (const QString &id : ids)
    {
        Utils::ForEachSavedPart(Utils::SavedPart(content, id), [&nRecords](const QString &, const QVariant &entry) {
            nRecords += Utils::SavedEntryCount(entry);
        });
    }
    return nRecords;
}
} // namespace

namespace
{
// What reading, parsing and checking a file found: the content to restore, or why there is none
// (the warning to log and the reason for the person). An empty file is told apart.
struct ReadFile_t
{
    bool bRead = false;
    bool bEmpty = false;
    QString logged;
    QString reason;
    // The content to restore: a form on the file's text, or, for text the quick check left to the
    // usual parser, the parsed document.
    QVariant text;
    QJsonObject content;
    // The records it holds: the entries of the objects in its parts.
    qsizetype nRecords = 0;
};

// A file whose parts do not have the shape of a saved session.
ReadFile_t RefusedForShape(const QString &fileName, const QStringList &shape)
{
    ReadFile_t result;
    result.logged =
        s_szWrongShapeMsg + QStringLiteral(": ") + fileName + QStringLiteral(": ") + shape.join(QStringLiteral("; "));
    result.reason = s_szWrongShapeReason.arg(shape.mid(0, 5).join(QLatin1Char('\n'))) +
                    (shape.size() > 5 ? QStringLiteral("\nand %1 more").arg(shape.size() - 5) : QString());
    return result;
}

// Reads, parses and checks a file written by SaveFromHydrators; touches no store, logs nothing.
// Any thread.
ReadFile_t ReadSavedFile(const QString &fileName, const QStringList &ids)
{
    ReadFile_t result;
    // Only a regular file is read: a named pipe or a device would keep the thread waiting.
    QByteArray bytes;
    if (!Utils::ReadRegularFile(fileName, bytes, result.reason))
    {
        result.logged = s_szOpenFileFailedMsg + QStringLiteral(": ") + fileName + QStringLiteral(": ") + result.reason;
        return result;
    }
    if (bytes.isEmpty())
    {
        result.bEmpty = true;
        result.logged = s_szEmptyFileMsg + QStringLiteral(": ") + fileName;
        result.reason = s_szEmptyFileReason;
        return result;
    }
    // Read on the text when the check takes it: the whole parsed document would take some five
    // times the file's size, beside the records restored from it.
    if (QVariant text = Utils::SavedFormOfText(bytes); text.isValid())
    {
        bytes.clear();
        if (const QStringList shape = ShapeProblems(text, ids); !shape.isEmpty())
            return RefusedForShape(fileName, shape);
        result.nRecords = SavedRecordCount(text, ids);
        result.bRead = true;
        result.text = std::move(text);
        return result;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    bytes.clear();
    if (error.error != QJsonParseError::NoError)
    {
        result.logged = error.errorString() + QStringLiteral(": ") + fileName;
        result.reason = s_szDamagedFileReason.arg(error.errorString()).arg(error.offset);
        return result;
    }
    // Anything but an object at the top holds no store and is as unreadable as a syntax error.
    if (!document.isObject())
    {
        result.logged = s_szNotAnObjectMsg + QStringLiteral(": ") + fileName;
        result.reason = s_szNotAnObjectMsg;
        return result;
    }
    if (const QStringList shape = ShapeProblems(QVariant(document.object()), ids); !shape.isEmpty())
        return RefusedForShape(fileName, shape);
    result.bRead = true;
    result.content = document.object();
    result.nRecords = SavedRecordCount(QVariant(result.content), ids);
    return result;
}

// A file at least this large is read and parsed on a pool thread while the window goes on being
// drawn; a smaller one takes less time than the hand-over.
constexpr qint64 s_nReadAwayBytes = 1024 * 1024;
// The same for a workbook, which is compressed: a quarter of a megabyte holds some 5,000 rows.
constexpr qint64 s_nReadAwayWorkbookBytes = 256 * 1024;


// Reads the file on a pool thread where it is large and events can be served (`bAway` then tells
// so), else here. Meanwhile the window is drawn and answers; the actions a person raises wait, as
// every action raised during a dispatch does, until the file is open.
ReadFile_t ReadAway(const QString &fileName, const QStringList &ids,
                    const std::function<void(const QString &)> &tellReading, bool &bAway)
{
    if (!ServedWork::CanServe() || QFileInfo(fileName).size() < s_nReadAwayBytes)
        return ReadSavedFile(fileName, ids);
    bAway = true;
    tellReading(fileName);
    ReadFile_t read;
    ServedWork::Away([&read, &fileName, &ids] { read = ReadSavedFile(fileName, ids); });
    return read;
}
} // namespace

bool AppStore::LoadToHydrators(const QString &fileName, const QMap<QString, Hydrator *> &hydrators,
                               QStringList *pRefused, QString *psReason, EmptyFile_e emptyFile)
{
    // The window names a large file from the start of its read to the end of its restore.
    const auto readingDone = qScopeGuard([this] {
        SetReadingFile(QString());
        SetReadingPercent(-1);
    });
    bool bAway = false;
    std::optional<ReadFile_t> read = ReadAway(
        fileName, hydrators.keys(), [this](const QString &reading) { SetReadingFile(reading); }, bAway);
    if (read->bEmpty && emptyFile == EmptyFile_e::FirstStart)
    {
        qInfo().noquote().nospace() << s_szEmptyFileMsg << ": " << fileName;
        return true;
    }
    if (!read->bRead)
    {
        qWarning().noquote().nospace() << read->logged;
        if (psReason != nullptr)
            *psReason = read->reason;
        return false;
    }

    // A large file is restored in steps: the window goes on being drawn and answering, and tells how
    // far the restore is.
    std::optional<ServedWork> served;
    if (bAway)
    {
        qInfo().noquote().nospace() << s_szRestoringInStepsMsg << ": " << fileName;
        served.emplace(read->nRecords, [this](qsizetype nDone, qsizetype nSteps) {
            SetReadingPercent(nSteps > 0 ? int(std::min<qsizetype>(99, nDone * 100 / nSteps)) : 0);
        });
        SetReadingPercent(0);
    }
    m_bRestoring = true;
    const auto restored = qScopeGuard([this] { m_bRestoring = false; });
    // Read on the file's text, each part goes on as a form on its text: the stores parse and
    // convert it record by record. Otherwise each part goes on in the parsed document's form, taken
    // out of it and read once: the parsed records are let go of as they are restored. Either way a
    // large file is never held twice over.
    const QVariant text = std::move(read->text);
    QJsonObject content = std::move(read->content);
    read.reset();
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it)
    {
        // A store missing from the file goes back to its defaults.
        QVariant form;
        if (text.isValid())
        {
            form = Utils::SavedPart(text, it.key());
            if (!form.isValid() || Utils::SavedEntryCount(form) == 0)
                form = QVariantMap();
        }
        else
        {
            QJsonValue part = content.take(it.key());
            QJsonObject object = part.toObject();
            part = QJsonValue();
            form = object.isEmpty() ? QVariant(QVariantMap()) : Utils::SavedFormOnce(std::move(object));
        }
        if (!it.value()->Rehydrate(form) && pRefused != nullptr)
            pRefused->append(it.key());
    }
    return true;
}

QString AppStore::ReadingFile() const
{
    return m_sReadingFile;
}

bool AppStore::ReadingImport() const
{
    return m_bReadingImport;
}

int AppStore::ReadingPercent() const
{
    return m_nReadingPercent;
}

void AppStore::SetReadingPercent(int nPercent)
{
    if (m_nReadingPercent == nPercent)
        return;
    m_nReadingPercent = nPercent;
    emit readingPercentChanged();
}

void AppStore::SetReadingFile(const QString &fileName, bool bImport)
{
    bImport = bImport && !fileName.isEmpty();
    if (m_sReadingFile == fileName && m_bReadingImport == bImport)
        return;
    m_sReadingFile = fileName;
    m_bReadingImport = bImport;
    emit readingFileChanged();
}

void AppStore::Receiving(const QString &type, const QJSValue &message)
{
    if (type == AppActionTypes::ExportInventory)
    {
        // The domain stores' sheets go into one workbook, written once they all have theirs.
        if (const std::optional<QString> path = ExportedFile(message))
            Utils::BeginWorkbookExport(*path);
        return;
    }
    if (type != AppActionTypes::ImportInventory || m_importWork)
        return;
    const std::optional<QString> urlText = ActionMessage::Text(message, QStringLiteral("szFileUrlString"));
    const std::optional<QStringList> sheets = ActionMessage::StringList(message, QStringLiteral("inventoryIds"));
    // What names no local file is refused, with its warning, by the stores that would import it.
    if (!urlText || !(QUrl(*urlText).isLocalFile() || QDir::isAbsolutePath(*urlText)))
        return;
    const std::optional<QString> path = Utils::LocalFilePath(*urlText);
    if (!path || !sheets)
        return;
    SetReadingFile(*path, true);
    SetReadingPercent(-1);
    const qsizetype nRecords = Utils::PrepareImport(*path, *sheets, [&path](const std::function<void()> &read) {
        // A large workbook is read on a pool thread; a smaller one takes less time than the hand-over.
        if (QFileInfo(*path).size() >= s_nReadAwayWorkbookBytes)
            ServedWork::Away(read);
        else
            read();
    });
    if (ServedWork::CanServe())
        qInfo().noquote().nospace() << s_szImportingInStepsMsg << ": " << *path << " (" << nRecords << " rows)";
    m_importWork.emplace(nRecords, [this](qsizetype nDone, qsizetype nSteps) {
        SetReadingPercent(nSteps > 0 ? int(std::min<qsizetype>(99, nDone * 100 / nSteps)) : 0);
    });
}

std::optional<QString> AppStore::ExportedFile(const QJSValue &message)
{
    const std::optional<QString> urlText = ActionMessage::Text(message, QStringLiteral("szFileUrlString"));
    // What names no local file is refused, with its warning, by the stores that would export it.
    if (!urlText || !(QUrl(*urlText).isLocalFile() || QDir::isAbsolutePath(*urlText)))
        return std::nullopt;
    return Utils::LocalFilePath(*urlText);
}

void AppStore::EndImport()
{
    if (!m_importWork)
        return;
    qInfo().noquote().nospace() << s_szImportedMsg << ": " << m_sReadingFile;
    m_importWork.reset();
    SetReadingFile(QString());
    SetReadingPercent(-1);
}

QString AppStore::SessionNotSavedText()
{
    return s_szSessionNotSavedMsg;
}

bool AppStore::SaveSession(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == s_szSessionFileNameInvalid)
    {
        qWarning().noquote().nospace() << s_szInvalidSessionFileNameMsg;
        return false;
    }
    qInfo().noquote().nospace() << s_szSavingSessionFileMsg << ": " << fileName;
    QString reason;
    if (!SaveFromHydrators(fileName, m_sessionHydrators, &reason))
    {
        emit fileOperationFailed(s_szSessionNotSavedMsg, fileName, reason);
        return false;
    }
    SetSessionOutOfDate(false);
    return true;
}

bool AppStore::LoadSession(const QString &fileName, QStringList *pRefused, QString *psReason, LoadProblems *pProblems)
{
    qInfo().noquote().nospace() << s_szLoadingSessionFileMsg << ": " << fileName;
    QStringList refused;
    LoadProblems::Take();
    bool bRead = false;
    {
        const LoadProblems::Collecting collecting;
        bRead = LoadToHydrators(fileName, m_sessionHydrators, &refused, psReason);
    }
    const LoadProblems problems = LoadProblems::Take();
    if (!bRead)
        return false;
    if (pRefused != nullptr)
        *pRefused = refused;
    if (!refused.isEmpty())
    {
        // What loaded stays, but the file is not what the stores now hold: a plain save must not
        // overwrite it with the defaults of the refusing stores.
        qWarning().noquote().nospace() << s_szSessionLoadedPartiallyMsg << ": " << fileName << ": " << refused.join(QStringLiteral(", "));
        SetSessionFileName(QStringLiteral(""));
        SetSessionOutOfDate(true);
        return false;
    }
    if (!problems.IsEmpty())
    {
        // The stores hold what the file held after conversion, which is not what the file says:
        // the session counts as changed, so the file is only written over when the person saves.
        qWarning().noquote().nospace() << s_szValueProblemsMsg << ": " << fileName << ": "
                                       << problems.Summary().replace(QLatin1Char('\n'), QStringLiteral("; "));
        SetSessionOutOfDate(true);
    }
    else
    {
        SetSessionOutOfDate(false);
    }
    if (pProblems != nullptr)
        *pProblems = problems;
    return true;
}

void AppStore::NewSession()
{
    for (auto it = m_sessionHydrators.cbegin(); it != m_sessionHydrators.cend(); ++it)
        it.value()->Rehydrate(QVariantMap());
    SetSessionOutOfDate(false);
}

bool AppStore::SaveAppData()
{
    qDebug().noquote().nospace() << s_szSavingAppDataFileMsg;
    // A settings file that could not be read is left as it is for the whole run.
    if (!m_bAppDataKept)
        return false;
    const QString fileName = GetAppDataFilename();
    QString reason;
    if (SaveFromHydrators(fileName, m_appDataHydrators, &reason))
        return true;
    if (!m_bAppDataWriteTold)
    {
        m_bAppDataWriteTold = true;
        emit fileOperationFailed(s_szAppDataNotSavedTitle, fileName, reason + s_szAppDataNotSavedNote);
    }
    return false;
}

bool AppStore::LoadAppData()
{
    qDebug().noquote().nospace() << s_szLoadingAppDataFileMsg;
    const QString fileName = GetAppDataFilename();
    m_bAppDataKept = true;
    m_bAppDataWriteTold = false;
    // What cannot be read (a folder, a named pipe, a file without read permission) cannot be
    // copied aside either: it is neither read nor replaced, and the person is told.
    if (const std::optional<QString> refusal = Utils::ReadRefusal(fileName))
    {
        m_bAppDataKept = false;
        m_bAppDataWriteTold = true;
        qWarning().noquote().nospace() << s_szAppDataUnreadableMsg << ": " << fileName << ": " << *refusal;
        AddStartUpFailure(s_szAppDataNotReadTitle, fileName, s_szAppDataUnreadableReason.arg(*refusal));
        return false;
    }
    QString reason;
    if (LoadToHydrators(fileName, m_appDataHydrators, nullptr, &reason, EmptyFile_e::FirstStart))
    {
        TellIfAppDataCannotBeKept(fileName);
        return true;
    }

    // The file is copied aside before anything can write over it: it may hold what the person
    // wants back, and the next change of a setting replaces it.
    QString copyName =
        fileName + s_szDamagedCopySuffix + QDateTime::currentDateTimeUtc().toString(s_szDamagedCopyTimeFormat);
    for (int n = 2; QFileInfo::exists(copyName); ++n)
        copyName = fileName + s_szDamagedCopySuffix +
                   QDateTime::currentDateTimeUtc().toString(s_szDamagedCopyTimeFormat) + QLatin1Char('-') +
                   QString::number(n);
    QByteArray bytes;
    QString readReason;
    QString copyReason;
    const bool bRead = Utils::ReadRegularFile(fileName, bytes, readReason);
    if (bRead && Utils::WriteFileWhole(copyName, bytes, copyReason))
    {
        qWarning().noquote().nospace() << s_szAppDataKeptMsg << ": " << copyName << ": " << reason;
        AddStartUpFailure(s_szAppDataNotReadTitle, copyName, s_szAppDataKeptReason.arg(reason));
        TellIfAppDataCannotBeKept(fileName);
    }
    else
    {
        // Not copied aside, so not written over either.
        if (!bRead)
            copyReason = readReason;
        m_bAppDataKept = false;
        m_bAppDataWriteTold = true;
        qWarning().noquote().nospace() << s_szAppDataNotKeptMsg << ": " << fileName << ": " << copyReason;
        AddStartUpFailure(s_szAppDataNotReadTitle, fileName, s_szAppDataNotKeptReason.arg(reason, copyReason));
    }
    if (bRead)
        SalvageAppData(bytes);
    return false;
}

void AppStore::TellIfAppDataCannotBeKept(const QString &fileName)
{
    const std::optional<QString> refusal = Utils::WriteRefusal(fileName);
    if (!refusal)
        return;
    m_bAppDataWriteTold = true;
    qWarning().noquote().nospace() << s_szAppDataNotWritableMsg << ": " << fileName << ": " << *refusal;
    AddStartUpFailure(s_szAppDataNotSavedTitle, fileName, *refusal + s_szAppDataNotSavedNote);
}

void AppStore::SalvageAppData(const QByteArray &bytes)
{
    // Each setting is a small object of its own ({"attributeType":…,"value":…,"valueType":…});
    // every one that is complete and valid is taken, whatever is damaged around it.
    static const QRegularExpression s_leaf(QStringLiteral("\"([A-Za-z0-9_]+)\"\\s*:\\s*(\\{[^{}]*\\})"));
    QVariantMap salvaged = Dehydrate().toMap();
    const QStringList own{StoreAttributes::Item::szStoreId, StoreAttributes::Item::szStoreVersion};
    QStringList taken;
    const QString text = QString::fromUtf8(bytes);
    for (auto it = s_leaf.globalMatch(text); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        const QString key = match.captured(1);
        QJsonParseError error;
        const QJsonDocument leaf = QJsonDocument::fromJson(match.captured(2).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !leaf.isObject() || own.contains(key) ||
            !salvaged.contains(key) || !leaf.object().contains(QStringLiteral("value")))
            continue;
        salvaged.insert(key, leaf.object().toVariantMap());
        taken.append(key);
    }
    if (taken.isEmpty())
        return;
    qInfo().noquote().nospace() << s_szAppDataSalvagedMsg << ": " << taken.join(QStringLiteral(", "));
    Rehydrate(salvaged);
}
} // namespace K7V
