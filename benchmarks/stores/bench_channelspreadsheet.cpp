// Writing a large channel list to a workbook and reading it back through the channel store, with a
// receiver store attached so that every imported channel looks for its link, the channel list
// sorted by name over the model as a window shows it, and a scene of every channel. An import that
// entered its channels one by one cost that list a pass over all its rows per channel, and one that
// let the old channels go one by one cost the scene's list and the sorted list as much. Each figure
// is the best of several runs, against the one second the operator may wait for either.

#include "ChannelStore.h"
#include "ControllerFactory.h"
#include "QQmlSortFilterProxyModel.h"
#include "ReceiverStore.h"
#include "RoleSorter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
constexpr int s_nChannels = 10000;
constexpr int s_nRuns = 3;
constexpr double s_fBudgetMs = 1000.0;

template <typename Step_t> double BestMs(Step_t step)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < s_nRuns; ++run)
    {
        QElapsedTimer timer;
        timer.start();
        step();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / 1e6;
}

bool Report(const char *what, double ms)
{
    const bool bOk = ms <= s_fBudgetMs;
    std::printf("%-62s %8.2f ms  (budget %6.1f ms)%s\n", what, ms, s_fBudgetMs, bOk ? "" : "  OVER BUDGET");
    return bOk;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // No receiver hardware is looked for: the families have no controllers.
    for (const QString &szFamily : {QStringLiteral("axientReceiver"), QStringLiteral("em373xReceiver")})
        K7V::ControllerFactory::SetCreator(szFamily, [] { return QSharedPointer<K7V::DeviceController>(); });
    K7V::ReceiverStore receivers(nullptr);
    K7V::ChannelStore store(nullptr);
    store.SetReceiverStore(&receivers);
    store.Rehydrate(QVariantMap());
    qqsfpm::QQmlSortFilterProxyModel proxy;
    proxy.setDelayed(true);
    proxy.setSourceModel(store.GetChannelInventoryModel());
    auto *pByName = new qqsfpm::RoleSorter(&proxy);
    pByName->setRoleName(QStringLiteral("name"));
    pByName->setSubKey(QStringLiteral("value"));
    proxy.appendSorter(pByName);
    proxy.componentComplete();

    for (int i = 0; i < s_nChannels; ++i)
    {
        store.AddChannel({{QStringLiteral("name"), QStringLiteral("Channel %1").arg(i)},
                          {QStringLiteral("txId"), QStringLiteral("TX-%1").arg(i)},
                          {QStringLiteral("rxId"), QStringLiteral("RX-%1").arg(i / 2)},
                          {QStringLiteral("rxChannelNumber"), QString::number(i % 2 + 1)},
                          {QStringLiteral("group"), i % 16},
                          {QStringLiteral("frequency"), 470.0 + i * 0.025}});
    }

    // A scene of every channel: an import lets all its members go before the new ones come.
    QStringList everyChannel;
    for (int nRow = 0; nRow < store.GetChannelInventoryModel()->count(); ++nRow)
        everyChannel.append(store.GetChannelInventoryModel()->get(nRow).value(K7V::Store::s_szModelUuid).toString());
    store.AddScene({{QStringLiteral("name"), QStringLiteral("Stage")}});
    const QString szScene = store.FindScene(QStringLiteral("name"), QStringLiteral("Stage"));
    store.AddChannelsToScene(everyChannel, szScene);

    QTemporaryDir dir;
    const QString szPath = dir.filePath(QStringLiteral("channels.xlsx"));
    const QStringList ids{K7V::ChannelStore::s_szChannelInventory};
    const double fExportMs = BestMs([&] { store.ExportInventoryToExcel(szPath, ids); });
    const double fImportMs = BestMs([&] {
        store.ImportInventoryFromExcel(szPath, ids);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    });
    const int nImported = store.GetChannelInventoryModel()->count();

    std::printf("%d channels, workbook of %lld bytes\n", s_nChannels, QFile(szPath).size());
    bool bOk = Report("export of the channel sheet", fExportMs);
    bOk = Report("import of the channel sheet (replacing every channel)", fImportMs) && bOk;
    if (nImported != s_nChannels)
    {
        std::printf("imported %d channels instead of %d\n", nImported, s_nChannels);
        bOk = false;
    }
    K7V::ControllerFactory::Reset();
    return bOk ? 0 : 1;
}
