/*
 * Follows a plain list by comparing it with the rows the model holds and replaying the patches on
 * the model itself. Until QML completes the object a new source is stored without a comparison;
 * completion then runs the first one, so keyField and source may be assigned in either order.
 */
#include "QSJsonListModel.h"

#include "QSDiffRunner.h"

QSJsonListModel::QSJsonListModel(QObject *parent) : QSListModel(parent)
{
}

void QSJsonListModel::setKeyField(const QString &keyField)
{
    m_keyField = keyField;
    emit keyFieldChanged();
}

void QSJsonListModel::setSource(const QVariantList &source)
{
    m_source = source;
    if (m_completed)
        sync();
    emit sourceChanged();
}

void QSJsonListModel::setFields(const QStringList &fields)
{
    m_fields = fields;
    setRoleNames(fields);
    emit fieldsChanged();
}

void QSJsonListModel::classBegin()
{
}

void QSJsonListModel::componentComplete()
{
    m_completed = true;
    if (!m_source.isEmpty())
        sync();
}

void QSJsonListModel::sync()
{
    QSDiffRunner runner;
    runner.setKeyField(m_keyField);
    const QList<QSPatch> patches = runner.compare(storage(), m_source);
    if (!patches.isEmpty())
        runner.patch(this, patches);
}
