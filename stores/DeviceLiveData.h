#pragma once

#include <QQmlPropertyMap>
#include <QString>

namespace K7V
{
/// The live object of one row id that a vault hands to QML: "dataVaultId" with the row id, and
/// the row's values under the vault's keys. Counts its holders. GUI thread only.
class DeviceLiveData : public QQmlPropertyMap
{
    Q_OBJECT
    /// Whether the readings it holds (meters, levels, RF, battery) are current: false once their
    /// source has been silent for longer than its window (LiveReadingMonitor), true again at its
    /// next report. Always true while its vault has no monitor.
    Q_PROPERTY(bool readingsCurrent READ AreReadingsCurrent NOTIFY readingsCurrentChanged)

public:
    DeviceLiveData(const QString &szUuid, QObject *parent);

    QString GetUuid() const;
    bool IsActive() const;
    void CheckOut();
    /// Gives one holder back; at 0 it warns and stays 0.
    void CheckIn();
    /// Every key but "dataVaultId" keeps its place and loses its value (QML reads undefined).
    void Clear();
    /// Called once the values of one row change are in.
    void NoteChange();
    bool AreReadingsCurrent() const;
    void SetReadingsCurrent(bool bCurrent);

signals:
    /// Once per row change, after all its values are in: a view that follows values in C++
    /// listens here instead of to each key.
    void valuesUpdated();
    void readingsCurrentChanged();

private:
    const QString m_szIdKey = QStringLiteral("dataVaultId");
    quint32 m_checkOutCount = 0;
    bool m_bReadingsCurrent = true;
    QString m_szUuid;
};
} // namespace K7V
