// The root store's two files: the session file (the domain stores) and the application data file
// (the root store's own settings). Both are one compact JSON object keyed by hydrator id.

#include "AppStore.h"

#include "UtilsJson.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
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
            *psReason = error.errorString();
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
    return LoadToHydrators(GetAppDataFilename(), m_appDataHydrators);
}
} // namespace K7V
