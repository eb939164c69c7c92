// The root store's two files: the session file (the domain stores) and the application data file
// (the root store's own settings). Both are one compact JSON object keyed by hydrator id.

#include "AppStore.h"

#include "StoreAttributes.h"
#include "UtilsJson.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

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
    QStringLiteral("%1\n\nIt could not be copied aside (%2), so it will be written anew. The settings that could "
                   "still be read are used; the others are back to their defaults.");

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
    // The new content goes to a temporary file beside the old one and replaces it only once it is
    // complete, so a crash or a full disk never leaves half a file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
    {
        qWarning().noquote().nospace() << s_szOpenFileFailedMsg << ": " << fileName;
        if (psReason != nullptr)
            *psReason = file.errorString();
        return false;
    }

    QVariantMap content;
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it)
        content.insert(it.key(), it.value()->Dehydrate());
    const QByteArray bytes = Utils::CompactJsonBytes(content);

    if (file.write(bytes) != bytes.size() || !file.commit())
    {
        qWarning().noquote().nospace() << s_szWriteFileFailedMsg << ": " << fileName << ": " << file.errorString();
        if (psReason != nullptr)
            *psReason = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool AppStore::LoadToHydrators(const QString &fileName, const QMap<QString, Hydrator *> &hydrators,
                               QStringList *pRefused, QString *psReason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        qWarning().noquote().nospace() << s_szOpenFileFailedMsg << ": " << fileName << ": " << file.errorString();
        if (psReason != nullptr)
            *psReason = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
    {
        qInfo().noquote().nospace() << s_szEmptyFileMsg << ": " << fileName;
        return true;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
    {
        qWarning().noquote().nospace() << error.errorString() << ": " << fileName;
        if (psReason != nullptr)
            *psReason = s_szDamagedFileReason.arg(error.errorString()).arg(error.offset);
        return false;
    }
    // Anything but an object at the top holds no store and is as unreadable as a syntax error.
    if (!document.isObject())
    {
        qWarning().noquote().nospace() << s_szNotAnObjectMsg << ": " << fileName;
        if (psReason != nullptr)
            *psReason = s_szNotAnObjectMsg;
        return false;
    }

    const QVariantMap content = document.object().toVariantMap();
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it)
    {
        // A store missing from the file goes back to its defaults.
        if (!it.value()->Rehydrate(content.value(it.key(), QVariantMap())) && pRefused != nullptr)
            pRefused->append(it.key());
    }
    return true;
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

bool AppStore::LoadSession(const QString &fileName, QStringList *pRefused, QString *psReason)
{
    qInfo().noquote().nospace() << s_szLoadingSessionFileMsg << ": " << fileName;
    QStringList refused;
    if (!LoadToHydrators(fileName, m_sessionHydrators, &refused, psReason))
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
    SetSessionOutOfDate(false);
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
    return SaveFromHydrators(GetAppDataFilename(), m_appDataHydrators);
}

bool AppStore::LoadAppData()
{
    qDebug().noquote().nospace() << s_szLoadingAppDataFileMsg;
    const QString fileName = GetAppDataFilename();
    QString reason;
    if (LoadToHydrators(fileName, m_appDataHydrators, nullptr, &reason))
        return true;

    // The file is copied aside before anything can write over it: it may hold what the person
    // wants back, and the next change of a setting replaces it.
    QString copyName =
        fileName + s_szDamagedCopySuffix + QDateTime::currentDateTimeUtc().toString(s_szDamagedCopyTimeFormat);
    for (int n = 2; QFileInfo::exists(copyName); ++n)
        copyName = fileName + s_szDamagedCopySuffix +
                   QDateTime::currentDateTimeUtc().toString(s_szDamagedCopyTimeFormat) + QLatin1Char('-') +
                   QString::number(n);
    QFile file(fileName);
    if (file.copy(copyName))
    {
        qWarning().noquote().nospace() << s_szAppDataKeptMsg << ": " << copyName << ": " << reason;
        AddStartUpFailure(s_szAppDataNotReadTitle, copyName, s_szAppDataKeptReason.arg(reason));
    }
    else
    {
        qWarning().noquote().nospace() << s_szAppDataNotKeptMsg << ": " << fileName << ": " << file.errorString();
        AddStartUpFailure(s_szAppDataNotReadTitle, fileName, s_szAppDataNotKeptReason.arg(reason, file.errorString()));
    }
    if (file.open(QIODevice::ReadOnly))
        SalvageAppData(file.readAll());
    return false;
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
