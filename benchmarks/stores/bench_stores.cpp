// Restoring and saving a session-sized channel inventory, and a vault following one large data
// change of its list model. Each figure is the best of several runs, against the budget the user
// interface allows it.

#include "ChannelInventory.h"
#include "DeviceLiveData.h"
#include "QSListModel.h"
#include "UiModelObjectVault.h"
#include "UtilsJson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
// The printed labels spell out 1000 channels, 1000 rows and 500 live objects, so a new count here
// needs new labels there.
constexpr int s_nChannels = 1000;
constexpr int s_nRuns = 5;

// Runs the step s_nRuns times and keeps the shortest wall-clock time, since a busy machine can
// only lengthen a run. The step meets the same captured objects each time, so it must leave them
// in a state from which it can run again.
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

bool Report(const char *what, double ms, double budgetMs)
{
    const bool bOk = ms <= budgetMs;
    std::printf("%-62s %8.2f ms  (budget %5.1f ms)%s\n", what, ms, budgetMs, bOk ? "" : "  OVER BUDGET");
    return bOk;
}

QVariant SavedChannels()
{
    K7V::ChannelInventory channels;
    using Item = K7V::ChannelInventory::Item;
    // For i = 17 the id is "{00000017-channel}", the group 1 (17 % 16) and the frequency 470.425.
    // Zero padding keeps the ids equally long and distinct.
    for (int i = 0; i < s_nChannels; ++i)
    {
        channels.AddNewItem(QStringLiteral("{%1-channel}").arg(i, 8, 10, QLatin1Char('0')),
                            QVariantMap{{Item::s_szNameKey, QStringLiteral("Channel %1").arg(i)},
                                        {Item::s_szTxIdKey, QStringLiteral("TX-%1").arg(i)},
                                        {Item::s_szGroupKey, i % 16},
                                        {Item::s_szFrequencyKey, 470.0 + i * 0.025}});
    }
    // Parsed from the file's JSON, as a session load hands it over.
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(channels.Dehydrate()).toJson()).toVariant();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool bOk = true;

    const QVariant saved = SavedChannels();
    K7V::ChannelInventory channels;
    // All runs load into the same inventory: the first finds it empty, the later ones find the
    // channels already there. Report stands on the right of &=, which does not short-circuit, so a
    // figure over budget does not keep the later ones from being measured.
    bOk &= Report("ChannelInventory::Rehydrate, 1000 channels from parsed JSON",
                  BestMs([&] { channels.Rehydrate(saved); }), 80.0);
    qsizetype bytes = 0;
    // As a session file is written: the saved form straight to compact JSON.
    bOk &= Report("ChannelInventory::Dehydrate + compact JSON, 1000 channels", BestMs([&] {
                      bytes = K7V::Utils::CompactJsonBytes({{QStringLiteral("channels"), channels.Dehydrate()}}).size();
                  }),
                  40.0);
    // Five loads of the same saved form must still leave exactly 1000 channels, so a load that
    // added to the old content instead of replacing it would show up here.
    if (channels.Size() != s_nChannels || bytes == 0)
    {
        std::printf("  unexpected: %d channels, %lld bytes\n", channels.Size(), static_cast<long long>(bytes));
        bOk = false;
    }

    QSListModel model(QStringLiteral("modelUuid"), nullptr);
    QVariantList rows;
    for (int i = 0; i < s_nChannels; ++i)
        rows.append(QVariantMap{{"modelUuid", QString::number(i)}, {"name", i}, {"level", i}, {"mute", false}});
    model.setStorage(rows);
    auto *vault = new K7V::UiModelObjectVault(&model, {"modelUuid", "name", "level", "mute"}, "modelUuid");
    // Only even rows get a live object, 0 to 998, which makes 500. The other half of the rows lies
    // inside the reported range without one.
    for (int i = 0; i < s_nChannels; i += 2)
        vault->CheckOut(QString::number(i));
    const QList<int> roles{model.getRole("name"), model.getRole("level"), model.getRole("mute")};
    // The signal is emitted by hand and no row is written, so the time is that of the receivers
    // and not of the model storing values. The last index is inclusive, hence s_nChannels - 1.
    bOk &= Report("Vault, 500 live objects, one dataChanged over 1000 rows x 3 roles", BestMs([&] {
                      emit model.dataChanged(model.index(0), model.index(s_nChannels - 1), roles);
                  }),
                  5.0);
    // Gives back the same keys that were checked out above, one CheckIn for each CheckOut.
    for (int i = 0; i < s_nChannels; i += 2)
        vault->CheckIn(QString::number(i));
    return bOk ? 0 : 1;
}
