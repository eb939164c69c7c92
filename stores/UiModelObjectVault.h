#pragma once

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

class QSListModel;

namespace K7V
{
class DeviceLiveData;

/// Hands QML one shared live object per row id of a list model, counts its holders, keeps its
/// values in step with the row (the vault's keys only) while it is held and deletes it, on a later
/// event-loop pass, when the last holder checks it in. After a reset of the model each live object
/// takes its row's values again, or is emptied when its row is gone. A child of the model it serves.
/// With "tessaphon.livedata.debug=true" among the logging rules, every row that arrives or changes
/// logs what a live object of it holds, under the vault's object name.
/// GUI thread only.
class UiModelObjectVault : public QObject
{
    Q_OBJECT

public:
    UiModelObjectVault(QSListModel *model, const QStringList &keys, const QString &keyField);
    ~UiModelObjectVault() override;

    /// The live object of that row id, counted once more; owned by the vault, never by QML.
    Q_INVOKABLE QObject *CheckOut(QString szUuid);
    /// Gives one check-out back; an id the vault does not hold is ignored.
    Q_INVOKABLE void CheckIn(QString szUuid);

private slots:
    void OnRowsInserted(const QModelIndex &parent, int first, int last);
    void OnRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void OnModelReset();

private:
    void SyncObjectToModel(DeviceLiveData *pLiveData);
    /// The values of a row that its live object holds: those of the vault's keys.
    QVariantMap LiveValuesOf(const QVariantMap &row) const;
    void LogLiveValues(const QVariantMap &row) const;
    /// The live object of a row's id, or null.
    DeviceLiveData *ObjectOfRow(int row, QVariantMap *pRow);

    QMap<QString, DeviceLiveData *> m_liveObjects;
    QSListModel *m_pModel;
    QStringList m_keys;
    QString m_szKeyField;
};
} // namespace K7V
