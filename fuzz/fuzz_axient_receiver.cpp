// Feeds arbitrary bytes to the receive path of an Axient receiver with an AD4Q tree, cut into reads
// of sizes chosen by the first input byte. An input of at most 4 KiB must give the same reports and
// leave the same tree whatever the cut (only a longer tail without ">" is dropped, which depends on
// where reads end).
//
// Every input compares the reports of both trees, leaf by leaf with their whole sub-item maps: a
// tree changes only through reported writes, so equal reports keep equal trees. The saved forms of
// the whole trees are compared as well, after every 64th input that changed them: building and
// comparing two saved forms of an AD4Q tree takes longer than reading 4 KiB of reports, and doing
// it after each input cost half of every run.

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
        chunkedReports.clear();
        wholeReports.clear();
        nChangedInputs = 0;
        QObject::connect(
            pChunked->GetAttributes().data(), &K7V::Attributes::AttributesUpdated,
            [this](const QString &, const K7V::AttributeItem::ItemViewList_t &items) { chunkedReports.append(items); });
        QObject::connect(
            pWhole->GetAttributes().data(), &K7V::Attributes::AttributesUpdated,
            [this](const QString &, const K7V::AttributeItem::ItemViewList_t &items) { wholeReports.append(items); });
    }
    QSharedPointer<ReceiverDevice> pChunked;
    QSharedPointer<ReceiverDevice> pWhole;
    // The leaves each tree reported during the current input, in order.
    K7V::AttributeItem::ItemViewList_t chunkedReports;
    K7V::AttributeItem::ItemViewList_t wholeReports;
    unsigned nChangedInputs = 0;
};

bool SameReports(const K7V::AttributeItem::ItemViewList_t &a, const K7V::AttributeItem::ItemViewList_t &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
    {
        if (a[i].nestedItems != b[i].nestedItems || a[i].sItem != b[i].sItem || a[i].value != b[i].value)
            return false;
    }
    return true;
}
} // namespace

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
    if (!SameReports(pair.chunkedReports, pair.wholeReports) ||
        pair.pChunked->GetModelNumber() != pair.pWhole->GetModelNumber() ||
        pair.pChunked->IsQuadversityMode() != pair.pWhole->IsQuadversityMode())
        std::abort();
    if (!pair.chunkedReports.isEmpty() && ++pair.nChangedInputs % 64 == 0 &&
        pair.pChunked->GetAttributes()->GetMap() != pair.pWhole->GetAttributes()->GetMap())
        std::abort();
    // Dropped before the input ends, so that an input leaves no more allocations behind than it
    // found (the fuzzer checks every input that does for leaks).
    pair.chunkedReports.clear();
    pair.wholeReports.clear();
    return 0;
}
