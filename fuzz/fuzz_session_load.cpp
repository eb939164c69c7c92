// Session files through the load path of the root store and its domain stores: parsing, the shape
// check, the per-store split, each store's restore of its saved form and the check of its values.
//
// The first byte chooses how the rest is used. Even: the rest is the file's bytes, as they come.
// Odd: the rest is a list of changes to a real session (channels, scenes, sorters, frequencies,
// groups and notes saved by the stores themselves), each a walk down its objects and lists to one
// value and what to do there: put a value of another JSON type (a text, a number of any size, a
// fraction, true or false, null, a list, an object), remove it, wrap it in a list, or add a key. So
// random bytes reach every store's restore with values of every type in every place, which byte
// changes to a JSON text almost never do.
//
// After a load that succeeded, what the stores hold is saved and loaded again: that must succeed
// with every value of its own type, whatever the first file held.
#include "AppStore.h"
#include "ChannelStore.h"
#include "FrequencyStore.h"
#include "FuzzSupport.h"
#include "NoteStore.h"
#include "QuietControllers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// Reads the input's bytes as decisions; zero once they run out.
class Decisions
{
public:
    Decisions(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    quint32 Next32() { return quint32(Next()) | quint32(Next()) << 8 | quint32(Next()) << 16 | quint32(Next()) << 24; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A value of a kind the next byte chooses.
QJsonValue AnyValue(Decisions &decisions)
{
    switch (decisions.Next() % 12)
    {
    case 0:
        return QStringLiteral("six hundred");
    case 1:
        return QString::number(decisions.Next32());
    case 2:
        return double(qint32(decisions.Next32()));
    case 3:
        return double(decisions.Next32()) / 7.0;
    case 4:
        return 1e300 * (decisions.Next() % 2 ? 1 : -1);
    case 5:
        return decisions.Next() % 2 == 1;
    case 6:
        return QJsonValue(QJsonValue::Null);
    case 7:
        return QJsonArray{1, QStringLiteral("a"), QJsonObject{}};
    case 8:
        return QJsonObject{{QStringLiteral("value"), double(decisions.Next())}};
    case 9:
        return QJsonObject{};
    case 10:
        return QString(int(decisions.Next()) * 4, QChar(u'\u00e9'));
    default:
        return -1.0;
    }
}

// Changes the value under `value` at a place the decisions walk to; returns the changed value.
QJsonValue Change(const QJsonValue &value, Decisions &decisions, int nDepth)
{
    const uint8_t step = decisions.Next();
    // Stop here and change this value, or walk on into an object or a list.
    if (nDepth > 0 && (step % 5 == 0 || !(value.isObject() || value.isArray())))
    {
        switch (decisions.Next() % 4)
        {
        case 0:
            return QJsonArray{value};
        default:
            return AnyValue(decisions);
        }
    }
    if (value.isObject())
    {
        QJsonObject object = value.toObject();
        if (object.isEmpty())
            return AnyValue(decisions);
        const QStringList keys = object.keys();
        const QString key = keys.at(int(decisions.Next32() % quint32(keys.size())));
        switch (step % 7)
        {
        case 1:
            object.remove(key);
            break;
        case 2:
            object.insert(QStringLiteral("unknownKey"), AnyValue(decisions));
            break;
        default:
            object.insert(key, Change(object.value(key), decisions, nDepth + 1));
            break;
        }
        return object;
    }
    if (value.isArray())
    {
        QJsonArray array = value.toArray();
        if (array.isEmpty())
            return AnyValue(decisions);
        const int nIndex = int(decisions.Next32() % quint32(array.size()));
        array.replace(nIndex, Change(array.at(nIndex), decisions, nDepth + 1));
        return array;
    }
    return AnyValue(decisions);
}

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
        again = folder.filePath(QStringLiteral("again.tps"));

        // A session with something in every store.
        K7V::ChannelStore *pChannels = pStore->GetChannelStore();
        const QString first = pChannels->AddChannel({{"name", "Lead"}, {"frequency", 600.5}, {"txId", "100001"}});
        const QString second = pChannels->AddChannel({{"name", "Bass"}, {"rxId", "RX1"}, {"slotIndex", 4}});
        pChannels->AddScene({{"name", "Act 1"}, {"color", "#336699"}});
        const QString scene = pChannels->FindScene(QStringLiteral("name"), QStringLiteral("Act 1"));
        pChannels->AddChannelsToScene({first, second}, scene);
        pStore->GetFrequencyStore()->AddFrequency({{"frequency", 470.125}});
        pStore->GetNoteStore()->AddNote(QStringLiteral("txNoteInventory"), QStringLiteral("tx1"),
                                        {{"text", "spare"}, {"pinned", true}});
        QVariantMap content;
        for (const QString &id : AppStoreTestSupport::SessionIds())
        {
            if (K7V::Store *pSessionStore = pStore->GetSessionStore(id))
                content.insert(id, pSessionStore->Dehydrate());
        }
        seed = QJsonObject::fromVariantMap(content);
    }

    // Every input passes through a file: in memory where the system offers it.
    QTemporaryDir folder{QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/fuzz_session_load-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/fuzz_session_load-XXXXXX")};
    QString path;
    QString again;
    QJsonObject seed;
    // Kept for the whole run, as the application keeps its root store.
    K7V::AppStore *pStore = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Target_t target;
    QByteArray bytes;
    if (size > 0 && data[0] % 2 == 1)
    {
        Decisions decisions(data + 1, size - 1);
        QJsonValue content = target.seed;
        for (int nChanges = 0; decisions.More() && nChanges < 16; ++nChanges)
            content = Change(content, decisions, 0);
        bytes = content.isObject()  ? QJsonDocument(content.toObject()).toJson(QJsonDocument::Compact)
                : content.isArray() ? QJsonDocument(content.toArray()).toJson(QJsonDocument::Compact)
                                    : QByteArray("null");
    }
    else if (size > 0)
    {
        bytes = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    }
    {
        QFile file(target.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    QStringList refused;
    if (target.pStore->LoadSession(target.path, &refused))
    {
        // What the stores hold is of their own types: it saves and loads back without a word.
        K7V::LoadProblems problems;
        QString reason;
        const bool bSaved = target.pStore->SaveSession(target.again);
        if (!bSaved || !target.pStore->LoadSession(target.again, &refused, &reason, &problems) || !problems.IsEmpty())
        {
            qInstallMessageHandler(nullptr);
            qFatal("a session the stores saved did not load back cleanly (%s; refused by %s): %s",
                   bSaved ? qPrintable(reason) : "not saved", qPrintable(refused.join(QStringLiteral(", "))),
                   qPrintable(problems.Summary()));
        }
    }
    FuzzSupport::DeliverPostedEvents();
    return 0;
}
