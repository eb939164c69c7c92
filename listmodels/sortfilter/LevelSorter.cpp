/*
 * Compares two rows by one role, either by value or as collated text; compare() fetches both
 * values and leaves the decision to the static compareValues, which needs neither a model nor a
 * sorter.
 */
#include "LevelSorter.h"

#include "StringSorter.h"

namespace qqsfpm
{
// The collator is made once here and reused, as a sort makes many comparisons.
LevelSorter::LevelSorter(QObject *parent) : RoleSorter(parent), m_collator(textCollator()) {}

void LevelSorter::setNumeric(bool numeric)
{
    if (m_numeric == numeric)
        return;
    m_numeric = numeric;
    emit numericChanged();
    invalidate();
}

QCollator LevelSorter::textCollator()
{
    QCollator collator(StringSorter::defaultCollationLocale());
    // Runs of digits compare as numbers, so "item 2" goes before "item 10"; character by
    // character, "item 10" would come first.
    collator.setNumericMode(true);
    return collator;
}

int LevelSorter::compareValues(const QVariant &left, const QVariant &right, bool numeric, const QCollator &collator)
{
    return numeric ? compareVariants(left, right) : StringSorter::compareTexts(collator, left, right);
}

int LevelSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                         const QQmlSortFilterProxyModel &proxyModel) const
{
    const auto values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareValues(values.first, values.second, m_numeric, m_collator);
}
} // namespace qqsfpm
