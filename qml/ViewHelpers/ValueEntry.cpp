#include "ValueEntry.h"

#include <QMetaObject>

#include <algorithm>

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

int ValueEntry::GetLengthMax() const
{
    return RuleOf(QString()).value(QStringLiteral("lengthMax")).toInt();
}

QVariantMap ValueEntry::RuleOf(const QString &text) const
{
    QVariantMap rule;
    if (m_pRules)
    {
        // A store without the method takes every text (and says so once per call in Qt's own warning).
        QMetaObject::invokeMethod(m_pRules.data(), "valueRule", Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, rule),
                                  Q_ARG(QString, m_sFamily), Q_ARG(QVariantMap, m_nestedItems), Q_ARG(QString, m_sKey),
                                  Q_ARG(QString, text));
    }
    if (!rule.contains(QStringLiteral("text")))
        rule.insert(QStringLiteral("text"), text);
    return rule;
}

QString ValueEntry::refusalOf(const QString &text) const
{
    return RuleOf(text).value(QStringLiteral("refusal")).toString();
}

QString ValueEntry::typedOf(const QString &text) const
{
    return RuleOf(text).value(QStringLiteral("text")).toString();
}

QValidator::State ValueEntry::validate(QString &input, int &pos) const
{
    const QVariantMap rule = RuleOf(input);
    const QString typed = rule.value(QStringLiteral("text")).toString();
    const int nLengthMax = rule.value(QStringLiteral("lengthMax")).toInt();
    // Characters, not halves of a UTF-16 pair: an emoji is one character too many, not two.
    if (nLengthMax > 0 && typed.toUcs4().size() > nLengthMax)
        return Invalid;
    if (typed != input)
    {
        // The cursor stays after the characters it was after, as the device carries them.
        pos = int(std::min(typedOf(input.left(pos)).size(), typed.size()));
        input = typed;
    }
    // Nothing typed is thrown away: the field keeps the person's text and tells why it is not taken.
    return rule.value(QStringLiteral("refusal")).toString().isEmpty() ? Acceptable : Intermediate;
}
} // namespace K7V
