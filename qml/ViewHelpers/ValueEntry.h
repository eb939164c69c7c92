#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <QVariantMap>

namespace K7V
{
/// A field's validator for a text a person types as a device's value (a transmitter's name, a
/// receiver channel's name, a receiver's ID), by the rule of the device's family, the one its
/// controller and its devices go by before they send and when they confirm: the field shows the
/// text as the device will carry it (an accent composed with its letter, letters in capitals where
/// the device shows them so), stops at the most characters the device's wire carries, keeps any
/// other text typed (Intermediate) and calls it Acceptable only where the rule takes it, so Enter
/// and Tab commit only such a text, and `refusalOf` gives the short reason to show at the field,
/// naming the character as typed. The rule is not kept here: `rules` is the store that knows it,
/// asked by its method `valueRule(family, nestedItems, key, text)` (the transmitter and receiver
/// stores), which answers with the text as the field shows it ("text"), the reason it is refused
/// ("refusal", empty when it is taken) and the most characters ("lengthMax", 0 for no limit).
/// Without `rules` every text is taken as typed. GUI thread only.
class ValueEntry : public QValidator
{
    Q_OBJECT
    /// The object that answers valueRule(family, nestedItems, key, text).
    Q_PROPERTY(QObject *rules READ GetRules WRITE SetRules NOTIFY rulesChanged)
    /// The device family ("mivoTransmitter").
    Q_PROPERTY(QString family READ GetFamily WRITE SetFamily NOTIFY familyChanged)
    /// Where the item lies in the device ({"channels": "1"}), empty for the device itself.
    Q_PROPERTY(QVariantMap nestedItems READ GetNestedItems WRITE SetNestedItems NOTIFY nestedItemsChanged)
    /// The item the text is a value of ("name").
    Q_PROPERTY(QString key READ GetKey WRITE SetKey NOTIFY keyChanged)
    /// The most characters the device's wire carries for the item; 0 for no limit.
    Q_PROPERTY(int lengthMax READ GetLengthMax NOTIFY changed)

public:
    explicit ValueEntry(QObject *parent = nullptr);

    QObject *GetRules() const;
    void SetRules(QObject *rules);
    QString GetFamily() const;
    void SetFamily(const QString &family);
    QVariantMap GetNestedItems() const;
    void SetNestedItems(const QVariantMap &nestedItems);
    QString GetKey() const;
    void SetKey(const QString &key);
    int GetLengthMax() const;

    /// Why the text is refused, for the field; empty when it is taken.
    Q_INVOKABLE QString refusalOf(const QString &text) const;
    /// The text as the field shows it once typed (see the class).
    Q_INVOKABLE QString typedOf(const QString &text) const;

    /// Makes `input` the text as the device carries it (the cursor kept after the same characters);
    /// Invalid past the most characters (the editor stops), Intermediate for a text the rule
    /// refuses, Acceptable otherwise.
    QValidator::State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    void rulesChanged();
    void familyChanged();
    void nestedItemsChanged();
    void keyChanged();

private:
    /// The store's answer for `text`; the text itself with no refusal and no limit without one.
    QVariantMap RuleOf(const QString &text) const;

    QPointer<QObject> m_pRules;
    QString m_sFamily;
    QVariantMap m_nestedItems;
    QString m_sKey;
};
} // namespace K7V
