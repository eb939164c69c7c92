#pragma once

#include "QSListModel.h"

#include <QQmlParserStatus>
#include <QStringList>

/// A keyed list model that follows the plain list of maps in `source`: each new source is compared
/// with the rows by `keyField` and applied as patches, so views see inserts, removals, moves and
/// item changes instead of a reset. Nothing is synchronised before QML completes the object.
class QSJsonListModel : public QSListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField NOTIFY keyFieldChanged)
    Q_PROPERTY(QVariantList source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QStringList fields READ fields WRITE setFields NOTIFY fieldsChanged)

public:
    explicit QSJsonListModel(QObject *parent = nullptr);

    QString keyField() const { return m_keyField; }
    /// Never synchronises; the next source does.
    void setKeyField(const QString &keyField);
    QVariantList source() const { return m_source; }
    /// Synchronises once completed, then notifies (also for an equal list).
    void setSource(const QVariantList &source);
    QStringList fields() const { return m_fields; }
    /// Names the roles in advance, from 256 in list order, without touching the rows.
    void setFields(const QStringList &fields);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void keyFieldChanged();
    void sourceChanged();
    void fieldsChanged();

private:
    void sync();

    QString m_keyField;
    QVariantList m_source;
    QStringList m_fields;
    bool m_completed = false;
};
