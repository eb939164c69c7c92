// Session file bytes through the load path of the root store and its domain stores: parsing, the
// per-store split and each store's restore of its saved form.
#include "AppStore.h"
#include "FuzzSupport.h"
#include "QuietControllers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace
{
struct Target_t
{
    Target_t()
    {
        FuzzSupport::EnsureApplication();
        // Every input logs its load and most a refusal; printing them would cost more than the load.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // The stores' controllers never touch a network here.
        AppStoreTestSupport::InstallQuietControllers();
        pStore = new K7V::AppStore();
        path = folder.filePath(QStringLiteral("fuzz.tps"));
    }

    // Every input passes through a file: in memory where the system offers it.
    QTemporaryDir folder{QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/fuzz_session_load-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/fuzz_session_load-XXXXXX")};
    QString path;
    // Kept for the whole run, as the application keeps its root store.
    K7V::AppStore *pStore = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Target_t target;
    {
        QFile file(target.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    target.pStore->LoadSession(target.path);
    FuzzSupport::DeliverPostedEvents();
    return 0;
}
