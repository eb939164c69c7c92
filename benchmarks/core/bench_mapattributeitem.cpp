// Validating and setting one million values on one attribute leaf.

#include "MapAttributeItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using K7V::AttributeItem;
using K7V::MapAttributeItem;
using SubItem = MapAttributeItem::Item::SubItem;

namespace
{
constexpr int s_nValues = 1000000;

// The factor 1e3 turns values per nanosecond into millions per second: 1,000,000 values in 100 ms
// are 1e8 ns, so 100 ns/value and 10 M values/s. Printing the checksum keeps the measured results
// in use.
void Report(const char *what, qint64 nNs, int nCount, qint64 nChecksum)
{
    std::printf("%-52s %8.1f ms  %7.1f ns/value  %6.2f M values/s  (checksum %lld)\n", what, nNs / 1e6,
                double(nNs) / nCount, nCount * 1e3 / double(nNs), static_cast<long long>(nChecksum));
    std::fflush(stdout);
}

// Returns a leaf that the caller owns; each block below puts it in a unique_ptr. The limits are
// set here, before any timer starts, so their cost stays out of the figures.
MapAttributeItem *ConfigLeaf(AttributeItem::ValueType_e valueType, const QVariant &min, const QVariant &step,
                             const QVariant &max)
{
    auto *leaf = new MapAttributeItem("gain", MapAttributeItem::Item::AttributeType::sConfig, valueType, 0);
    leaf->SetSubItemValue(SubItem::sValueMin, min);
    leaf->SetSubItemValue(SubItem::sValueStep, step);
    leaf->SetSubItemValue(SubItem::sValueMax, max);
    return leaf;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    {
        std::unique_ptr<MapAttributeItem> leaf(ConfigLeaf(AttributeItem::SignedInteger, 0, 5, 4000));
        qint64 nChecksum = 0;
        QElapsedTimer timer;
        timer.start();
        // The values run from 0 to 4999, so each cycle holds 999 values above the maximum of 4000,
        // and four of five values lie off the step of 5.
        for (int i = 0; i < s_nValues; ++i)
            nChecksum += leaf->Validate(SubItem::sValue, QVariant(i % 5000)).toLongLong();
        Report("Validate, signed leaf with min/step/max", timer.nsecsElapsed(), s_nValues, nChecksum);
    }

    {
        std::unique_ptr<MapAttributeItem> leaf(ConfigLeaf(AttributeItem::SignedInteger, 0, 5, 4000));
        int nUpdates = 0;
        // A connected slot makes each emission do real work. Its count goes into the printed
        // checksum, so a change in how often the signal fires shows there.
        QObject::connect(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated,
                         [&nUpdates](const QString &, const AttributeItem::SubItemMap_t &) { ++nUpdates; });
        qint64 nChecksum = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < s_nValues; ++i)
            nChecksum += leaf->SetValue(QVariant(i % 5000)).toLongLong();
        Report("SetValue, signed leaf, change signal connected", timer.nsecsElapsed(), s_nValues, nChecksum + nUpdates);
    }

    {
        std::unique_ptr<MapAttributeItem> leaf(ConfigLeaf(AttributeItem::Real, 470.0, 0.025, 608.0));
        double dChecksum = 0;
        QElapsedTimer timer;
        timer.start();
        // The inputs run from 460.0 to about 619.999 and so pass both limits, 470 and 608. They
        // advance by 0.001 against a step of 0.025, so most fall between two steps.
        for (int i = 0; i < s_nValues; ++i)
            dChecksum += leaf->SetValue(QVariant(460.0 + (i % 160000) * 0.001)).toDouble();
        Report("SetValue, real leaf with min/step/max", timer.nsecsElapsed(), s_nValues, qint64(dChecksum));
    }

    {
        std::unique_ptr<MapAttributeItem> leaf(ConfigLeaf(AttributeItem::SignedInteger, 0, 5, 4000));
        qint64 nChecksum = 0;
        QElapsedTimer timer;
        timer.start();
        // The text is built inside the timed loop, so this figure includes QString::number as well
        // as the conversion in SetValue.
        for (int i = 0; i < s_nValues; ++i)
            nChecksum += leaf->SetValue(QString::number(i % 5000)).toLongLong();
        Report("SetValue, signed leaf from text", timer.nsecsElapsed(), s_nValues, nChecksum);
    }
    return 0;
}
