/*
 * Stands in for a transport where a device has no link of its own: initialising succeeds and it
 * reports itself connected, while opening, writing and reading fail with a debug message.
 */
#include "DummyConnector.h"

#include "Utils.h"

namespace
{
const QString s_sFailedToOpen = QStringLiteral("Failed to open a dummy connector");
const QString s_sFailedToWrite = QStringLiteral("Failed to write to a dummy connector");
const QString s_sFailedToRead = QStringLiteral("Failed to read from a dummy connector");
} // namespace

namespace K7V
{
const QString DummyConnector::Attributes::Item::Protocol::sDummy = QStringLiteral("dummy");

DummyConnector::DummyConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sDummy), sId)
{
    DummyConnector::BuildDefaultAttributes();
}

// A null source passes a null tree to the base, which then logs a warning and builds a tree with
// an empty protocol.
DummyConnector::DummyConnector(const QSharedPointer<Connector> &pSource)
    : Connector(pSource ? pSource->GetAttributes() : ConnectorAttributes::Ptr_t())
{}

bool DummyConnector::Init()
{
    return true;
}

bool DummyConnector::Open()
{
    Utils::LogDebug({s_sFailedToOpen, GetId()});
    return false;
}

void DummyConnector::Close() {}

bool DummyConnector::IsConnected() const
{
    return true;
}

bool DummyConnector::Write(const QByteArray &data) const
{
    Utils::LogDebug({s_sFailedToWrite, GetId()});
    return false;
}

// `data` keeps what the caller had in it, so check the result before using the array.
bool DummyConnector::Read(QByteArray &data) const
{
    Utils::LogDebug({s_sFailedToRead, GetId()});
    return false;
}

void DummyConnector::BuildDefaultAttributes() const {}
} // namespace K7V
