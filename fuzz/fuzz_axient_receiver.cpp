// Feeds arbitrary bytes to the receive path of an Axient receiver with an AD4Q tree, cut into reads
// of sizes chosen by the first input byte. An input of at most 4 KiB must leave the same tree
// whatever the cut (only a longer tail without ">" is dropped, which depends on where reads end).

#include "AxientReceiverDevice.h"
#include "FuzzSupport.h"

#include <QCoreApplication>

#include <algorithm>

#include <cstdint>
#include <cstdlib>

using K7V::Axient::ReceiverDevice;

namespace
{
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QCoreApplication &Application()
{
    static int argc = 1;
    static char name[] = "fuzz_axient_receiver";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QSharedPointer<ReceiverDevice> Ad4qTree()
{
    auto pDevice =
        QSharedPointer<ReceiverDevice>::create(QSharedPointer<K7V::TcpSocketConnector>::create(QStringLiteral("fuzz")));
    pDevice->ProcessIncomingData("< REP MODEL {AD4Q-A} >< REP QUADVERSITY_MODE OFF >");
    for (const QString &c : pDevice->GetAllChannels())
        pDevice->CreateChannelAttributes(c);
    return pDevice;
}
} // namespace

// Two devices that see the same inputs, one in reads of chosen sizes and one whole; each input ends
// with a ">" so that no tail carries over. Rebuilt only after an input too long to compare.
struct Pair_t
{
    Pair_t() { Reset(); }
    void Reset()
    {
        pChunked = Ad4qTree();
        pWhole = Ad4qTree();
        FuzzSupport::DeliverPostedEvents();
        nChunkedReports = nWholeReports = 0;
        QObject::connect(pChunked->GetAttributes().data(), &K7V::Attributes::AttributesUpdated,
                         [this]() { ++nChunkedReports; });
        QObject::connect(pWhole->GetAttributes().data(), &K7V::Attributes::AttributesUpdated,
                         [this]() { ++nWholeReports; });
    }
    QSharedPointer<ReceiverDevice> pChunked;
    QSharedPointer<ReceiverDevice> pWhole;
    int nChunkedReports = 0;
    int nWholeReports = 0;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Application();
    static const bool quiet = (qInstallMessageHandler(&Quiet), true);
    (void)quiet;
    static Pair_t pair;
    if (size < 1)
        return 0;
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    quint32 state = data[0] | 1u;

    const int nReportsBefore = pair.nChunkedReports;
    for (qsizetype at = 0; at < stream.size();)
    {
        state = state * 1103515245u + 12345u;
        const qsizetype chunk = std::min<qsizetype>(stream.size() - at, 1 + (state >> 16) % 64);
        pair.pChunked->ProcessIncomingData(stream.mid(at, chunk));
        at += chunk;
    }
    pair.pChunked->ProcessIncomingData(">");
    pair.pWhole->ProcessIncomingData(stream);
    pair.pWhole->ProcessIncomingData(">");
    FuzzSupport::DeliverPostedEvents();

    // The model and the channel lists stay consistent with what any report set.
    if (pair.pChunked->GetActiveChannels().size() > pair.pChunked->GetAllChannels().size())
        std::abort();
    if (stream.size() > ReceiverDevice::s_nMaxIncompletePacketSize)
    {
        pair.Reset();
        return 0;
    }
    if (pair.nChunkedReports != pair.nWholeReports || pair.pChunked->GetModelNumber() != pair.pWhole->GetModelNumber())
        std::abort();
    if (pair.nChunkedReports != nReportsBefore &&
        pair.pChunked->GetAttributes()->GetMap() != pair.pWhole->GetAttributes()->GetMap())
        std::abort();
    return 0;
}
