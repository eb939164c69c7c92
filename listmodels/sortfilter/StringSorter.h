#pragma once

#include "RoleSorter.h"

#include <QCollator>

namespace qqsfpm
{
/// Orders rows by the text of one role (or of its `subKey` entry), through a collator. Where the
/// default locale collates as C, the collator uses English (United States): under C, numeric mode
/// and ignoring punctuation have no effect and "10" sorts before "2".
class StringSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(
        Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY caseSensitivityChanged)
    Q_PROPERTY(bool ignorePunctation READ ignorePunctation WRITE setIgnorePunctation NOTIFY ignorePunctationChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(bool numericMode READ numericMode WRITE setNumericMode NOTIFY numericModeChanged)

public:
    explicit StringSorter(QObject *parent = nullptr);

    /// The locale a new sorter collates in: the default locale's collation, or English (United
    /// States) where that is C.
    static QLocale defaultCollationLocale();
    /// The texts of two values compared through `collator`: negative when `left` goes first.
    static int compareTexts(const QCollator &collator, const QVariant &left, const QVariant &right);

    Qt::CaseSensitivity caseSensitivity() const { return m_collator.caseSensitivity(); }
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);
    bool ignorePunctation() const { return m_collator.ignorePunctuation(); }
    void setIgnorePunctation(bool ignorePunctation);
    QLocale locale() const { return m_collator.locale(); }
    void setLocale(const QLocale &locale);
    bool numericMode() const { return m_collator.numericMode(); }
    void setNumericMode(bool numericMode);

Q_SIGNALS:
    void caseSensitivityChanged();
    void ignorePunctationChanged();
    void localeChanged();
    void numericModeChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QCollator m_collator;
};
} // namespace qqsfpm
