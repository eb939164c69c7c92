#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <QVariantMap>

namespace K7V
{
/// A field's validator for a text a person types as a device's value (a receiver channel's name), by
/// the rule the device family applies before it sends: the field keeps whatever is typed
/// (Intermediate) and calls the text Acceptable only where the rule takes it, so Enter and Tab commit
/// only such a text, and `refusalOf` gives the short reason to show at the field. The rule is not
/// kept here: `rules` is the store that knows it, asked by its method
/// `valueRefusal(family, nestedItems, key, value)` (the receiver store), so the view and the device
/// go by one rule. Without `rules` every text is taken. GUI thread only.
class ValueEntry : public QValidator
{
    Q_OBJECT
    /// The object that answers valueRefusal(family, nestedItems, key, value) with the reason, empty
    /// when the value may be sent.
    Q_PROPERTY(QObject *rules READ GetRules WRITE SetRules NOTIFY rulesChanged)
    /// The device family ("axientReceiver").
    Q_PROPERTY(QString family READ GetFamily WRITE SetFamily NOTIFY familyChanged)
    /// Where the item lies in the device ({"channels": "1"}), empty for the device itself.
    Q_PROPERTY(QVariantMap nestedItems READ GetNestedItems WRITE SetNestedItems NOTIFY nestedItemsChanged)
    /// The item the text is a value of ("channelName").
    Q_PROPERTY(QString key READ GetKey WRITE SetKey NOTIFY keyChanged)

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

    /// Why the text is refused, for the field; empty when it is taken.
    Q_INVOKABLE QString refusalOf(const QString &text) const;

    QValidator::State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    void rulesChanged();
    void familyChanged();
    void nestedItemsChanged();
    void keyChanged();

private:
    QPointer<QObject> m_pRules;
    QString m_sFamily;
    QVariantMap m_nestedItems;
    QString m_sKey;
};
} // namespace K7V
