#pragma once

// Shared by the attribute tree tests: a receiver-shaped tree and a capture of log output.

#include "Attributes.h"
#include "LogCapture.h"
#include "MapAttributeItem.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace AttributeTestSupport
{
using K7V::AttributeItem;
using VT = K7V::AttributeItem::ValueType_e;
using Path = K7V::AttributeItem::NestedItems_t;

inline Path ChannelPath(const QString &sChannel)
{
    return Path{{QStringLiteral("channels"), sChannel}};
}

inline Path AntennaPath(const QString &sChannel, const QString &sAntenna)
{
    return Path{{QStringLiteral("channels"), sChannel}, {QStringLiteral("antennas"), sAntenna}};
}

/// A receiver as the device families build it: a few device leaves, `nChannels` channels each with
/// settings, readings and two antennas. With 4 channels the tree holds 68 leaves.
inline void BuildReceiverTree(K7V::Attributes &tree, int nChannels)
{
    tree.SetId(QStringLiteral("rx-01"));
    tree.AddProperty(QStringLiteral("deviceModel"), VT::String, QStringLiteral("RX4"));
    tree.AddStatus(QStringLiteral("connected"), VT::Boolean, false);
    tree.AddConfig(QStringLiteral("deviceName"), VT::String, QStringLiteral("Stage L"));
    tree.SetSubItemValue(QStringLiteral("deviceName"), QStringLiteral("lengthMax"), 8u);
    for (int c = 1; c <= nChannels; ++c)
    {
        const QString sChannel = QString::number(c);
        const Path channel = ChannelPath(sChannel);
        tree.AddConfig(channel, QStringLiteral("audioGain"), VT::SignedInteger, 0);
        tree.SetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueMin"), -18);
        tree.SetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueMax"), 42);
        tree.SetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueStep"), 1);
        tree.AddConfig(channel, QStringLiteral("frequency"), VT::UnsignedInteger, 606000u);
        tree.AddConfig(channel, QStringLiteral("channelName"), VT::String);
        tree.AddStatus(channel, QStringLiteral("audioLevel"), VT::SignedInteger, -120);
        tree.AddStatus(channel, QStringLiteral("rfLevel"), VT::SignedInteger, -120);
        tree.AddStatus(channel, QStringLiteral("batteryBars"), VT::UnsignedInteger);
        tree.AddStatus(channel, QStringLiteral("active"), VT::Boolean, false);
        for (int a = 1; a <= 2; ++a)
        {
            const Path antenna = AntennaPath(sChannel, QString::number(a));
            tree.AddStatus(antenna, QStringLiteral("rssi"), VT::SignedInteger, -120);
            tree.AddStatus(antenna, QStringLiteral("quality"), VT::UnsignedInteger, 0u);
            tree.AddStatus(antenna, QStringLiteral("antennaStatus"), VT::String);
        }
    }
}

/// The shared log capture as the attribute tests ask it: messages as Qt passed them, and whether
/// any of them holds a text. Collects while it lives.
class LogCapture : public TestSupport::LogCapture
{
public:
    QStringList messages() const { return RawTexts(); }
    bool contains(const QString &text) const
    {
        for (const auto &message : RawTexts())
        {
            if (message.contains(text))
                return true;
        }
        return false;
    }
    void clear() { Clear(); }
};

inline const QString sNotFound = QStringLiteral("No map attribute item with the given identifier could be found");
inline const QString sItemExists = QStringLiteral("A map attribute item with the given identifier already exists");
inline const QString sListExists = QStringLiteral("A map list attribute item with the given identifier already exists");
inline const QString sInvalidType = QStringLiteral("The raw attribute dictionary contains an invalid QVariant type.");
} // namespace AttributeTestSupport
