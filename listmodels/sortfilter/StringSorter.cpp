/*
 * The collator itself holds the four settings, so there are no separate fields to keep in step
 * with it. A setter returns early when nothing changes; otherwise it updates the collator, emits
 * its signal and calls invalidate, in that order, so a new sort already uses the new setting.
 * compare fetches both role values and passes them on as texts.
 */
#include "StringSorter.h"

namespace qqsfpm
{
QLocale StringSorter::defaultCollationLocale()
{
    const QLocale collation = QLocale().collation();
    if (collation.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return collation;
}

int StringSorter::compareTexts(const QCollator &collator, const QVariant &left, const QVariant &right)
{
    // Numbers are compared as texts too, so whether 2 goes before 10 depends on numeric mode. An
    // unset value counts as empty text.
    return collator.compare(left.toString(), right.toString());
}

StringSorter::StringSorter(QObject *parent) : RoleSorter(parent), m_collator(defaultCollationLocale()) {}

void StringSorter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (m_collator.caseSensitivity() == caseSensitivity)
        return;
    m_collator.setCaseSensitivity(caseSensitivity);
    emit caseSensitivityChanged();
    invalidate();
}

void StringSorter::setIgnorePunctation(bool ignorePunctation)
{
    if (m_collator.ignorePunctuation() == ignorePunctation)
        return;
    m_collator.setIgnorePunctuation(ignorePunctation);
    emit ignorePunctationChanged();
    invalidate();
}

void StringSorter::setLocale(const QLocale &locale)
{
    if (m_collator.locale() == locale)
        return;
    m_collator.setLocale(locale);
    emit localeChanged();
    invalidate();
}

void StringSorter::setNumericMode(bool numericMode)
{
    if (m_collator.numericMode() == numericMode)
        return;
    m_collator.setNumericMode(numericMode);
    emit numericModeChanged();
    invalidate();
}

int StringSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareTexts(m_collator, values.first, values.second);
}
} // namespace qqsfpm
