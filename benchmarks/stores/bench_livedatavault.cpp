// A view that follows a transmitter's best gateway moves from one gateway's live object to another's
// as the transmitter reports another best gateway. Here 4 holders move in turn among 16 gateway rows
// of 40 items each (a move checks the old object in and the new one out, as the view does), so that
// most moves let go of a gateway's last holder and take one no one holds. The time per move as the
// mean over many moves, best of several runs: once with a vault that deletes what it is given back,
// once with one that keeps 32 released objects for re-use.

#include "QSListModel.h"
#include "StatusLeaf.h"
#include "UiModelObjectVault.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace
{
constexpr int s_nGateways = 16;
constexpr int s_nItems = 40;
constexpr int s_nHolders = 4;
constexpr int s_nMoves = 20000;
constexpr int s_nRuns = 5;

QString GatewayId(int i)
{
    return QString::number(4660 + i);
}

double MeanMicrosPerMove(int nSpares)
{
    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    QStringList keys{QStringLiteral("modelUuid")};
    for (int n = 0; n < s_nItems; ++n)
        keys.append(QStringLiteral("item%1").arg(n, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < s_nGateways; ++i)
    {
        QVariantMap row{{"modelUuid", GatewayId(i)}};
        for (int n = 1; n < keys.size(); ++n)
            row.insert(keys.at(n), StatusLeaf(n * i));
        model.append(row);
    }
    auto *pVault = new K7V::UiModelObjectVault(&model, keys, QStringLiteral("modelUuid"));
    pVault->SetSpareLimit(nSpares);
    std::unique_ptr<QObject> holders[s_nHolders];
    int held[s_nHolders];
    for (int h = 0; h < s_nHolders; ++h)
    {
        holders[h] = std::make_unique<QObject>();
        held[h] = h;
        pVault->CheckOut(GatewayId(h), holders[h].get());
    }
    double best = std::numeric_limits<double>::max();
    int step = 0;
    for (int run = 0; run < s_nRuns; ++run)
    {
        QElapsedTimer timer;
        timer.start();
        for (int m = 0; m < s_nMoves; ++m, ++step)
        {
            const int h = step % s_nHolders;
            // The next gateway no other holder holds.
            int next = (held[h] + s_nHolders) % s_nGateways;
            pVault->CheckIn(GatewayId(held[h]), holders[h].get());
            held[h] = next;
            pVault->CheckOut(GatewayId(next), holders[h].get());
            // Released objects go on the event loop's next pass.
            if (m % 16 == 15)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        best = std::min(best, timer.nsecsElapsed() / 1000.0 / s_nMoves);
    }
    for (auto &holder : holders)
        holder.reset();
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double fDeleting = MeanMicrosPerMove(0);
    const double fKeeping = MeanMicrosPerMove(32);
    std::printf("%-66s %8.2f us\n", "A holder moves to another gateway, released objects deleted", fDeleting);
    std::printf("%-66s %8.2f us\n", "A holder moves to another gateway, 32 released objects kept", fKeeping);
    return 0;
}
