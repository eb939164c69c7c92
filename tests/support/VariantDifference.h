// A comparison of values that tells where they differ: equal values of the same types, at every
// depth. QVariant's own == takes an integer for the double of the same value, and 0.0 for -0.0.
#pragma once

#include <QString>
#include <QVariant>

#include <cmath>

namespace TestSupport
{
// Walks two values in step and returns an empty string when they match, otherwise the path of the
// first difference, with a reason for unlike types, keys or lengths. Each recursion extends
// sWhere, so a mismatch in the second element of a list under key "a" comes back as "top.a.1".
inline QString VariantDifference(const QVariant &left, const QVariant &right,
                                 const QString &sWhere = QStringLiteral("top"))
{
    // Must come first: the branches below test only the type of left and convert right on the
    // strength of it.
    if (left.metaType() != right.metaType())
        return QStringLiteral("%1: %2 against %3").arg(sWhere, left.metaType().name(), right.metaType().name());
    if (left.typeId() == QMetaType::QVariantMap)
    {
        const QVariantMap leftMap = left.toMap();
        const QVariantMap rightMap = right.toMap();
        // Keys come out sorted, so insertion order is irrelevant, and once they match, each lookup
        // in rightMap finds a real entry.
        if (leftMap.keys() != rightMap.keys())
            return sWhere + QStringLiteral(": other keys");
        for (auto it = leftMap.cbegin(); it != leftMap.cend(); ++it)
        {
            const QString sDifference =
                VariantDifference(it.value(), rightMap.value(it.key()), sWhere + '.' + it.key());
            if (!sDifference.isEmpty())
                return sDifference;
        }
        return {};
    }
    if (left.typeId() == QMetaType::QVariantList)
    {
        const QVariantList leftList = left.toList();
        const QVariantList rightList = right.toList();
        // Equal sizes keep rightList.at(i) in range.
        if (leftList.size() != rightList.size())
            return sWhere + QStringLiteral(": another length");
        for (qsizetype i = 0; i < leftList.size(); ++i)
        {
            const QString sDifference =
                VariantDifference(leftList.at(i), rightList.at(i), sWhere + '.' + QString::number(i));
            if (!sDifference.isEmpty())
                return sDifference;
        }
        return {};
    }
    // The sign bits are compared because == alone holds for 0.0 and -0.0.
    if (left.typeId() == QMetaType::Double)
        return std::signbit(left.toDouble()) == std::signbit(right.toDouble()) && left == right ? QString() : sWhere;
    return left == right ? QString() : sWhere;
}
} // namespace TestSupport
