#pragma once

#include "LiveReadingMonitor.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QSListModel;

namespace K7V
{
class DeviceLiveData;

/// Hands QML one shared live object per row id of a list model, counts its holders, keeps its
/// values in step with the row (the vault's keys only) while it is held and deletes it, on a later
/// event-loop pass, when the last holder checks it in. A holder named at check-out gives back what it
/// still holds when it is destroyed, from C++: a QML holder runs no script while it goes, which could
/// find it half torn down. After a reset of the model each live object takes its row's values again,
/// or is emptied when its row is gone. A child of the model it serves.
/// A vault may keep a bounded number of released objects (SetSpareLimit) for a holder that moves
/// between a few rows and back: a kept object is dropped when its row goes, when the rows are
/// replaced, and when newer ones push it past the limit, and takes its row's values again when it is
/// checked out again. Without a limit (the default) the last check-in deletes the object.
/// With "tessaphon.livedata.debug=true" among the logging rules, every row that arrives or changes
/// logs what a live object of it holds, under the vault's object name.
/// GUI thread only.
class UiModelObjectVault : public QObject
{
    Q_OBJECT

public:
    UiModelObjectVault(QSListModel *model, const QStringList &keys, const QString &keyField);
    ~UiModelObjectVault() override;

    /// The live object of that row id, counted once more; owned by the vault, never by QML. With a
    /// holder, the check-out is given back when the holder is destroyed, unless it was before.
    Q_INVOKABLE QObject *CheckOut(QString szUuid, QObject *pHolder = nullptr);
    /// Gives one check-out back; an id the vault does not hold is ignored, and so is an id that the
    /// holder named does not hold.
    Q_INVOKABLE void CheckIn(QString szUuid, QObject *pHolder = nullptr);

    /// Keeps up to `nSpares` released objects of rows that still exist, the most recently released
    /// ones (0, the default, keeps none); spares past a lower limit go at once.
    void SetSpareLimit(int nSpares);

    /// Has `pMonitor` judge whether the readings of the held live objects are current, their source
    /// and interval named as `source` says; null judges nothing (every object current).
    void SetReadingMonitor(LiveReadingMonitor *pMonitor, const LiveReadingMonitor::Source_t &source);

private slots:
    void OnRowsInserted(const QModelIndex &parent, int first, int last);
    void OnRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void OnModelReset();

private:
    void SyncObjectToModel(DeviceLiveData *pLiveData);
    /// Has the reading monitor read the object's source and interval again.
    void NoteReadingSource(DeviceLiveData *pLiveData);
    /// The values of a row that its live object holds: those of the vault's keys.
    QVariantMap LiveValuesOf(const QVariantMap &row) const;
    void LogLiveValues(const QVariantMap &row) const;
    /// The live object of a row's id, or null.
    DeviceLiveData *ObjectOfRow(int row, QVariantMap *pRow);

    void Release(QString szUuid);
    /// Deletes, on a later pass, the spare of that id if there is one.
    void DropSpare(const QString &szUuid);
    void DropSpares();
    void ReleaseHolder(QObject *pHolder);

    /// The ids a holder still holds, once per check-out, and the watch on its destruction.
    struct Holding
    {
        QStringList ids;
        QMetaObject::Connection destroyed;
    };

    QMap<QString, DeviceLiveData *> m_liveObjects;
    /// Released objects kept for re-use, by id, and their ids from the longest released on.
    QHash<QString, DeviceLiveData *> m_spares;
    QStringList m_spareOrder;
    int m_nSpareLimit = 0;
    QHash<QObject *, Holding> m_holdings;
    QPointer<LiveReadingMonitor> m_pReadingMonitor;
    LiveReadingMonitor::Source_t m_readingSource;
    QSListModel *m_pModel;
    QStringList m_keys;
    QString m_szKeyField;
};
} // namespace K7V
