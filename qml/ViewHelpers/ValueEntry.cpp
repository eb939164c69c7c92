#include "ValueEntry.h"

#include <QMetaObject>

namespace K7V
{
ValueEntry::ValueEntry(QObject *parent) : QValidator(parent) {}

QObject *ValueEntry::GetRules() const
{
    return m_pRules;
}

void ValueEntry::SetRules(QObject *rules)
{
    if (m_pRules == rules)
        return;
    m_pRules = rules;
    emit rulesChanged();
    emit changed();
}

QString ValueEntry::GetFamily() const
{
    return m_sFamily;
}

void ValueEntry::SetFamily(const QString &family)
{
    if (m_sFamily == family)
        return;
    m_sFamily = family;
    emit familyChanged();
    emit changed();
}

QVariantMap ValueEntry::GetNestedItems() const
{
    return m_nestedItems;
}

void ValueEntry::SetNestedItems(const QVariantMap &nestedItems)
{
    if (m_nestedItems == nestedItems)
        return;
    m_nestedItems = nestedItems;
    emit nestedItemsChanged();
    emit changed();
}

QString ValueEntry::GetKey() const
{
    return m_sKey;
}

void ValueEntry::SetKey(const QString &key)
{
    if (m_sKey == key)
        return;
    m_sKey = key;
    emit keyChanged();
    emit changed();
}

QString ValueEntry::refusalOf(const QString &text) const
{
    if (!m_pRules)
        return {};
    QString refusal;
    // A store without the method refuses nothing (and says so once per call in Qt's own warning).
    QMetaObject::invokeMethod(m_pRules.data(), "valueRefusal", Qt::DirectConnection, Q_RETURN_ARG(QString, refusal),
                              Q_ARG(QString, m_sFamily), Q_ARG(QVariantMap, m_nestedItems), Q_ARG(QString, m_sKey),
                              Q_ARG(QVariant, QVariant(text)));
    return refusal;
}

QValidator::State ValueEntry::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Nothing typed is thrown away: the field keeps the person's text and tells why it is not taken.
    return refusalOf(input).isEmpty() ? Acceptable : Intermediate;
}
} // namespace K7V
