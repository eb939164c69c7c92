/*
 * Gives out live objects that mirror model rows and counts their check-outs. A check-out looks in
 * m_liveObjects, then in m_spares, and builds a new object last; Release counts down and moves the
 * object to the spares or deletes it, so an id is in one of the two containers at a time. The
 * model's signals copy row changes into the live objects, found by row id, while spares wait for
 * their next check-out. The reading monitor, when set, watches just the objects in m_liveObjects.
 */
#include "UiModelObjectVault.h"

#include "DeviceLiveData.h"
#include "QSListModel.h"

#include <QDebug>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace
{
Q_LOGGING_CATEGORY(lcLiveData, "tessaphon.livedata", QtInfoMsg)
} // namespace

namespace K7V
{
UiModelObjectVault::UiModelObjectVault(QSListModel *model, const QStringList &keys, const QString &keyField)
    : QObject(model), m_pModel(model), m_keys(keys), m_szKeyField(keyField)
{
    connect(model, &QAbstractItemModel::dataChanged, this, &UiModelObjectVault::OnDataChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &UiModelObjectVault::OnRowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &UiModelObjectVault::OnRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::modelReset, this, &UiModelObjectVault::OnModelReset);
}

// When the model is deleted first, this runs from its QObject destructor, where the model's own
// class is already torn down. Nothing here may call m_pModel.
UiModelObjectVault::~UiModelObjectVault()
{
    const auto liveObjects = std::exchange(m_liveObjects, {});
    for (auto *pLiveData : liveObjects)
    {
        // Watch was given the address of m_readingSource, a member that ends with the vault, so
        // each object is withdrawn while that address is still valid.
        if (m_pReadingMonitor)
            m_pReadingMonitor->Unwatch(pLiveData);
        if (pLiveData->IsActive())
            qWarning() << "The live data object with id '" << pLiveData->GetUuid()
                       << "' is being deleted while still active.";
    }
    // The objects go with the vault, their QObject parent.
}

QObject *UiModelObjectVault::CheckOut(QString szUuid, QObject *pHolder)
{
    if (pHolder)
    {
        auto it = m_holdings.find(pHolder);
        if (it == m_holdings.end())
        {
            it = m_holdings.insert(pHolder, {});
            it->destroyed = connect(pHolder, &QObject::destroyed, this, [this, pHolder] { ReleaseHolder(pHolder); });
        }
        // Added once per check-out: a holder that takes the same id twice has it listed twice and
        // must give it back twice.
        it->ids.append(szUuid);
    }
    if (DeviceLiveData *pLiveData = m_liveObjects.value(szUuid))
    {
        pLiveData->CheckOut();
        return pLiveData;
    }
    // A spare was not kept in step while no one held it.
    if (DeviceLiveData *pSpare = m_spares.take(szUuid))
    {
        // m_spares and m_spareOrder must name the same ids. An id left in the order without its
        // object would make DropSpare return early, and the loops that trim to the limit would
        // never end.
        m_spareOrder.removeOne(szUuid);
        pSpare->CheckOut();
        m_liveObjects.insert(szUuid, pSpare);
        SyncObjectToModel(pSpare);
        if (m_pReadingMonitor)
            m_pReadingMonitor->Watch(pSpare, &m_readingSource);
        return pSpare;
    }
    auto *pLiveData = new DeviceLiveData(szUuid, this);
    // The object is returned to QML through an invokable method, so ownership is fixed in C++: the
    // script engine's garbage collector must not delete what m_liveObjects points to.
    QJSEngine::setObjectOwnership(pLiveData, QJSEngine::CppOwnership);
    pLiveData->CheckOut();
    m_liveObjects.insert(szUuid, pLiveData);
    SyncObjectToModel(pLiveData);
    if (m_pReadingMonitor)
        m_pReadingMonitor->Watch(pLiveData, &m_readingSource);
    return pLiveData;
}

void UiModelObjectVault::CheckIn(QString szUuid, QObject *pHolder)
{
    if (pHolder)
    {
        // A check-in the holder has no entry for ends here, before Release, so a repeated one
        // cannot use up a check-out that belongs to someone else.
        auto it = m_holdings.find(pHolder);
        if (it == m_holdings.end() || !it->ids.removeOne(szUuid))
            return;
        if (it->ids.isEmpty())
        {
            disconnect(it->destroyed);
            m_holdings.erase(it);
        }
    }
    Release(szUuid);
}

// Called as the holder's QObject destructor runs: only its address is used.
void UiModelObjectVault::ReleaseHolder(QObject *pHolder)
{
    // Taken out before the releases, so the holder is no longer listed while they run. Ids [a, a,
    // b] release a twice and b once; an unlisted holder yields no ids.
    const Holding holding = m_holdings.take(pHolder);
    for (const QString &szUuid : holding.ids)
        Release(szUuid);
}

void UiModelObjectVault::Release(QString szUuid)
{
    DeviceLiveData *pLiveData = m_liveObjects.value(szUuid);
    if (!pLiveData)
        return;
    pLiveData->CheckIn();
    if (pLiveData->IsActive())
        return;
    m_liveObjects.remove(szUuid);
    if (m_pReadingMonitor)
        m_pReadingMonitor->Unwatch(pLiveData);
    // Building a live object costs more than keeping it in step: a view that follows a transmitter's
    // best gateway moves between the same few gateways all the time.
    if (m_nSpareLimit > 0 && m_pModel->indexOf(m_szKeyField, szUuid) >= 0)
    {
        m_spares.insert(szUuid, pLiveData);
        // Newest at the end, so trimming starts at the front: with a limit of 2 and spares a and
        // b, releasing c drops a.
        m_spareOrder.append(szUuid);
        while (m_spareOrder.size() > m_nSpareLimit)
            DropSpare(m_spareOrder.first());
        return;
    }
    // Later, so that a holder can still read it in its own destruction handler.
    pLiveData->deleteLater();
}

void UiModelObjectVault::SetSpareLimit(int nSpares)
{
    m_nSpareLimit = std::max(nSpares, 0);
    while (m_spareOrder.size() > m_nSpareLimit)
        DropSpare(m_spareOrder.first());
}

void UiModelObjectVault::SetReadingMonitor(LiveReadingMonitor *pMonitor, const LiveReadingMonitor::Source_t &source)
{
    // The old monitor lets go before m_readingSource changes, since it was given that member's
    // address.
    if (m_pReadingMonitor)
    {
        for (DeviceLiveData *pLiveData : std::as_const(m_liveObjects))
            m_pReadingMonitor->Unwatch(pLiveData);
    }
    m_pReadingMonitor = pMonitor;
    m_readingSource = source;
    if (m_pReadingMonitor)
    {
        // The member's address is passed, not that of `source`, which may not outlive this call.
        for (DeviceLiveData *pLiveData : std::as_const(m_liveObjects))
            m_pReadingMonitor->Watch(pLiveData, &m_readingSource);
    }
}

void UiModelObjectVault::DropSpare(const QString &szUuid)
{
    DeviceLiveData *pSpare = m_spares.take(szUuid);
    if (!pSpare)
        return;
    // The trimming loops pass a reference to the first element of this very list, so szUuid must
    // not be read after this line.
    m_spareOrder.removeOne(szUuid);
    // Later, as a released object always goes: its last holder may still be reading it.
    pSpare->deleteLater();
}

void UiModelObjectVault::DropSpares()
{
    const auto spares = std::exchange(m_spares, {});
    m_spareOrder.clear();
    for (DeviceLiveData *pSpare : spares)
        pSpare->deleteLater();
}

void UiModelObjectVault::SyncObjectToModel(DeviceLiveData *pLiveData)
{
    const int row = m_pModel->indexOf(m_szKeyField, pLiveData->GetUuid());
    if (row < 0)
        return;
    const QVariantMap values = LiveValuesOf(m_pModel->get(row));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        pLiveData->insert(it.key(), it.value());
    pLiveData->NoteChange();
}

QVariantMap UiModelObjectVault::LiveValuesOf(const QVariantMap &row) const
{
    QVariantMap values;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
    {
        if (m_keys.contains(it.key()))
            values.insert(it.key(), it.value());
    }
    return values;
}

void UiModelObjectVault::LogLiveValues(const QVariantMap &row) const
{
    qCDebug(lcLiveData).noquote().nospace()
        << objectName() << ": the live object of '" << row.value(m_szKeyField).toString() << "' holds "
        << QJsonDocument(QJsonObject::fromVariantMap(LiveValuesOf(row))).toJson(QJsonDocument::Compact);
}

// Fills *pRow even when it returns null: OnRowsInserted logs it and OnRowsAboutToBeRemoved takes
// the id of a spare from it.
DeviceLiveData *UiModelObjectVault::ObjectOfRow(int row, QVariantMap *pRow)
{
    *pRow = m_pModel->get(row);
    return m_liveObjects.value(pRow->value(m_szKeyField).toString());
}

void UiModelObjectVault::OnRowsInserted(const QModelIndex &parent, int first, int last)
{
    Q_UNUSED(parent);
    for (int row = first; row <= last; ++row)
    {
        QVariantMap values;
        DeviceLiveData *pLiveData = ObjectOfRow(row, &values);
        LogLiveValues(values);
        if (pLiveData)
        {
            SyncObjectToModel(pLiveData);
            NoteReadingSource(pLiveData);
        }
    }
}

void UiModelObjectVault::OnRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    Q_UNUSED(parent);
    for (int row = first; row <= last; ++row)
    {
        QVariantMap values;
        if (DeviceLiveData *pLiveData = ObjectOfRow(row, &values))
        {
            // The object is emptied but stays checked out, so a row inserted later under the same
            // id fills it again.
            pLiveData->Clear();
            NoteReadingSource(pLiveData);
        }
        // No object outlives its row unheld.
        if (!m_spares.isEmpty())
            DropSpare(values.value(m_szKeyField).toString());
    }
}

// Every row was replaced at once (another session): each live object empties and refills from
// its row, if the new rows hold one.
void UiModelObjectVault::OnModelReset()
{
    DropSpares();
    if (lcLiveData().isDebugEnabled())
    {
        for (int row = 0; row < m_pModel->count(); ++row)
            LogLiveValues(m_pModel->get(row));
    }
    for (DeviceLiveData *pLiveData : std::as_const(m_liveObjects))
    {
        // SyncObjectToModel only inserts, so without this a key missing from the new row would
        // keep its value from the old one.
        pLiveData->Clear();
        SyncObjectToModel(pLiveData);
        NoteReadingSource(pLiveData);
    }
}

void UiModelObjectVault::NoteReadingSource(DeviceLiveData *pLiveData)
{
    if (m_pReadingMonitor)
        m_pReadingMonitor->NoteSourceChanged(pLiveData);
}

void UiModelObjectVault::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (roles.isEmpty())
        return;
    if (lcLiveData().isDebugEnabled())
    {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            LogLiveValues(m_pModel->get(row));
    }
    if (m_liveObjects.isEmpty())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
    {
        QVariantMap values;
        DeviceLiveData *pLiveData = ObjectOfRow(row, &values);
        if (!pLiveData)
            continue;
        bool bChanged = false;
        bool bSourceChanged = false;
        for (int role : roles)
        {
            const QString name = m_pModel->getRoleName(role);
            if (m_keys.contains(name))
            {
                pLiveData->insert(name, values.value(name));
                bChanged = true;
                // Only a change of the source or interval key goes on to the monitor, and only if
                // m_keys names it. Three changed keys mean three inserts but one NoteChange.
                bSourceChanged =
                    bSourceChanged || name == m_readingSource.sSourceKey || name == m_readingSource.sIntervalKey;
            }
        }
        if (bChanged)
            pLiveData->NoteChange();
        if (bSourceChanged)
            NoteReadingSource(pLiveData);
    }
}
} // namespace K7V
