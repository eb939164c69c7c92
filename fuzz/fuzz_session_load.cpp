// Session file bytes through the load path of the root store and its domain stores: parsing, the
// per-store split and each store's restore of its saved form.
#include "AppStore.h"
#include "ControllerFactory.h"
#include "DeviceAttributes.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace
{
/// Finds nothing and opens nothing: the stores' controllers never touch a network here.
class QuietController : public K7V::DeviceController
{
public:
    explicit QuietController(const QString &family) : m_family(family) {}
    QString GetFamily() const override { return m_family; }
    void StartScanner() override {}
    void StopScanner() override {}
    QSharedPointer<K7V::DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return QSharedPointer<K7V::DeviceAttributes>::create(m_family);
    }
    void CreateDevice(K7V::Connector::Ptr_t) override {}

private:
    QString m_family;
};

struct Target_t
{
    Target_t()
    {
        FuzzSupport::EnsureApplication();
        // Every input logs its load and most a refusal; printing them would cost more than the load.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        for (const QString family : {"mivoGateway", "mivoTransmitter", "axientReceiver", "em373xReceiver"})
            K7V::ControllerFactory::SetCreator(
                family, [family] { return QSharedPointer<K7V::DeviceController>(new QuietController(family)); });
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
