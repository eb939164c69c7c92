#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariant>

namespace K7V
{
/// One value a view shows of a live row object, followed in C++: the value of the attribute map
/// under `key` (or, with `entry` 0 or more, of the attribute `entryKey` in that entry of the list
/// under `key`), as Attributes.getValue gives it. Meant for values that change at every meter
/// report: reading an attribute map in JavaScript copies it, and hundreds of such copies a second
/// keep the JavaScript collector busy. GUI thread only.
class LiveValue : public QObject
{
    Q_OBJECT
    /// The live object (a vault's), or null: then the value is null.
    Q_PROPERTY(QObject *source READ GetSource WRITE SetSource NOTIFY sourceChanged)
    Q_PROPERTY(QString key READ GetKey WRITE SetKey NOTIFY keyChanged)
    Q_PROPERTY(int entry READ GetEntry WRITE SetEntry NOTIFY entryChanged)
    Q_PROPERTY(QString entryKey READ GetEntryKey WRITE SetEntryKey NOTIFY entryKeyChanged)
    /// Null (undefined in QML) when there is no such value.
    Q_PROPERTY(QVariant value READ GetValue NOTIFY valueChanged)

public:
    explicit LiveValue(QObject *parent = nullptr);

    QObject *GetSource() const;
    void SetSource(QObject *source);
    QString GetKey() const;
    void SetKey(const QString &key);
    int GetEntry() const;
    void SetEntry(int entry);
    QString GetEntryKey() const;
    void SetEntryKey(const QString &entryKey);
    QVariant GetValue() const;

    /// The value a view shows of one attribute map: the requested value while a change of a
    /// configuration attribute is pending (present and not equal to the value), else the value; null
    /// for anything but a map.
    static QVariant ShownValue(const QVariant &attribute);

signals:
    void sourceChanged();
    void keyChanged();
    void entryChanged();
    void entryKeyChanged();
    void valueChanged();

private slots:
    void Refresh();

private:
    QPointer<QQmlPropertyMap> m_source;
    QMetaObject::Connection m_sourceConnection;
    QString m_key;
    int m_entry = -1;
    QString m_entryKey;
    QVariant m_value;
};
} // namespace K7V
