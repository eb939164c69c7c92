#include "Clock.h"
#include "DeviceRequestTracker.h"
#include "FakeMivoControllers.h"
#include "FakeReceivers.h"
#include "ReceiverStore.h"
#include "TransmitterStore.h"
#include "ValueEntry.h"

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using StoreTest::FakeMivoFamilies;
using TestSupport::FakeReceiverController;

namespace
{
const QString s_sTransmitter = QStringLiteral("mivoTransmitter");
const QString s_sGateway = QStringLiteral("mivoGateway");
const QString s_sAxient = QStringLiteral("axientReceiver");
const QString s_sEm373x = QStringLiteral("em373xReceiver");
const QString s_sTransmitterId = QStringLiteral("4660");
const QString s_sGatewayId = QStringLiteral("1001");
const QString s_sAxientId = QStringLiteral("AX1");
const QString s_sEm373xId = QStringLiteral("EM1");
const QVariantMap s_channel1{{QStringLiteral("channels"), QStringLiteral("1")}};

/// How the field takes a typed text: the editor stops, the field refuses it (Enter keeps it and
/// tells why), or it takes it.
enum class Field_e
{
    Stops,
    Refuses,
    Takes,
};
} // namespace

Q_DECLARE_METATYPE(Field_e)

/// One rule per device family says what a typed value may be: the field that takes it (ValueEntry,
/// asking the store), the check before it is sent (the request tracker) and the device's controller
/// go by it alike. Each family's table: too long, each kind of character, an emoji, a combining
/// accent.
class tst_ValueRules : public QObject
{
    Q_OBJECT

private:
    FakeMivoFamilies m_mivo;
    QPointer<FakeReceiverController> m_pAxient;
    QPointer<FakeReceiverController> m_pEm373x;
    /// What reached the receivers' controllers, as the fakes describe a request.
    QStringList m_receiverRequests;
    Clock::Ptr_t m_pClock;
    std::unique_ptr<DeviceRequestTracker> m_pTracker;
    std::unique_ptr<TransmitterStore> m_pTransmitters;
    std::unique_ptr<ReceiverStore> m_pReceivers;

    static void Drain()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    QObject *StoreOf(const QString &sFamily) const
    {
        return sFamily == s_sTransmitter || sFamily == s_sGateway ? static_cast<QObject *>(m_pTransmitters.get())
                                                                  : static_cast<QObject *>(m_pReceivers.get());
    }

    QString DeviceOf(const QString &sFamily) const
    {
        return sFamily == s_sTransmitter ? s_sTransmitterId
               : sFamily == s_sGateway   ? s_sGatewayId
               : sFamily == s_sAxient    ? s_sAxientId
                                         : s_sEm373xId;
    }

    /// Raises the request as a view does (through the store); true when it reached the controller.
    bool Send(const QString &sFamily, const QVariantMap &nestedItems, const QString &sKey, const QString &sValue)
    {
        const qsizetype nMivo = m_mivo.pTransmitters->requests.size() + m_mivo.pGateways->requests.size();
        const qsizetype nReceivers = m_receiverRequests.size();
        const AttributeItem::NestedItems_t path = AttributeItem::NestedItemsFromMap(nestedItems);
        if (sFamily == s_sTransmitter || sFamily == s_sGateway)
            m_pTransmitters->SetDeviceConfigRequest(sFamily, DeviceOf(sFamily), path, sKey, sValue);
        else
            m_pReceivers->SetDeviceConfigRequest(sFamily, DeviceOf(sFamily), path, sKey, sValue);
        return m_mivo.pTransmitters->requests.size() + m_mivo.pGateways->requests.size() > nMivo ||
               m_receiverRequests.size() > nReceivers;
    }

private slots:
    void initTestCase() { TransmitterStore::SetRowUpdateStep(0); }

    void init()
    {
        m_receiverRequests.clear();
        m_mivo.Install();
        for (const QString &sFamily : {s_sAxient, s_sEm373x})
        {
            ControllerFactory::SetCreator(sFamily, [this, sFamily] {
                auto pController = QSharedPointer<FakeReceiverController>::create(
                    sFamily, [this](const QString &sLine) { m_receiverRequests.append(sLine); });
                (sFamily == s_sAxient ? m_pAxient : m_pEm373x) = pController.data();
                return pController.staticCast<DeviceController>();
            });
        }
        m_pClock = Clock::CreateManual(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        m_pTracker = std::make_unique<DeviceRequestTracker>(m_pClock);
        m_pTransmitters = std::make_unique<TransmitterStore>(nullptr);
        m_pReceivers = std::make_unique<ReceiverStore>(nullptr);
        m_pTransmitters->SetRequestTracker(m_pTracker.get());
        m_pReceivers->SetRequestTracker(m_pTracker.get());
        m_mivo.pTransmitters->Add(s_sTransmitterId);
        m_mivo.pGateways->Add(s_sGatewayId);
        m_pAxient->AddReceiver(TestSupport::AxientSpec(s_sAxientId, 1));
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec(s_sEm373xId, 1));
        Drain();
    }

    void cleanup()
    {
        m_pTransmitters.reset();
        m_pReceivers.reset();
        m_pTracker.reset();
        ControllerFactory::Reset();
    }

    void aTypedValueGoesByItsFamilysRule_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QVariantMap>("nestedItems");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // as the field shows it, and hands it out
        QTest::addColumn<Field_e>("field");
        QTest::addColumn<QString>("refusal"); // a part of the reason; empty where the value is taken
        QTest::addColumn<int>("lengthMax");

        const QString emoji = QStringLiteral("A\U0001F600b");
        const QString emojiReason = QStringLiteral("Not \"\U0001F600\" (U+1F600)");
        const QString nameKey = QStringLiteral("name");
        struct Family_t
        {
            const char *szTag;
            QString sFamily;
            QVariantMap nestedItems;
            QString sKey;
        };
        // A Mivo transmitter's name: 16 Latin-1 bytes on the wire, a gateway's 32.
        const Family_t tx{"transmitter name", s_sTransmitter, {}, nameKey};
        const Family_t gw{"gateway name", s_sGateway, {}, nameKey};
        const auto row = [](const Family_t &family, const char *szCase, const QString &typed, const QString &shown,
                            Field_e eField, const QString &refusal, int nLengthMax) {
            QTest::addRow("%s: %s", family.szTag, szCase) << family.sFamily << family.nestedItems << family.sKey
                                                          << typed << shown << eField << refusal << nLengthMax;
        };
        for (const auto &[family, nLength] : {std::pair{tx, 16}, std::pair{gw, 32}})
        {
            const QString full(nLength, u'A');
            row(family, "ASCII letters, digits, punctuation and spaces", "Mic 1/2-a", "Mic 1/2-a", Field_e::Takes, {},
                nLength);
            row(family, "a Latin-1 letter", QStringLiteral("Über"), QStringLiteral("Über"), Field_e::Takes, {},
                nLength);
            row(family, "as long as the wire carries", full, full, Field_e::Takes, {}, nLength);
            row(family, "one character too many", full + u'B', full + u'B', Field_e::Stops,
                QStringLiteral("At most %1 characters").arg(nLength), nLength);
            row(family, "a character outside Latin-1", QStringLiteral("Mic\u03a9"), QStringLiteral("Mic\u03a9"),
                Field_e::Refuses, QStringLiteral("Not \"\u03a9\" (U+03A9)"), nLength);
            row(family, "an emoji", emoji, emoji, Field_e::Refuses, emojiReason, nLength);
            // Composed with its letter, the accent is one Latin-1 character.
            row(family, "a combining accent", QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00e9"), Field_e::Takes,
                {}, nLength);
            row(family, "a combining accent without a Latin-1 form", QStringLiteral("Q\u0301"),
                QStringLiteral("Q\u0301"), Field_e::Refuses, QStringLiteral("Not U+0301"), nLength);
            row(family, "a control character", QStringLiteral("A\tB"), QStringLiteral("A\tB"), Field_e::Refuses,
                QStringLiteral("Not U+0009"), nLength);
            row(family, "nothing", QString(), QString(), Field_e::Takes, {}, nLength);
        }

        // An Axient name or ID: 8 ASCII characters in braces of a command line.
        const Family_t axName{"Axient channel name", s_sAxient, s_channel1, QStringLiteral("channelName")};
        const Family_t axId{"Axient ID", s_sAxient, {}, QStringLiteral("deviceId")};
        for (const Family_t &family : {axName, axId})
        {
            row(family, "ASCII letters, digits, punctuation and spaces", "Mic 1/2", "Mic 1/2", Field_e::Takes, {}, 8);
            row(family, "as long as the wire carries", "ABCDEFGH", "ABCDEFGH", Field_e::Takes, {}, 8);
            row(family, "one character too many", "ABCDEFGHI", "ABCDEFGHI", Field_e::Stops, "At most 8 characters", 8);
            row(family, "a Latin-1 letter", QStringLiteral("Über"), QStringLiteral("Über"), Field_e::Refuses,
                QStringLiteral("Not \"Ü\" (U+00DC)"), 8);
            row(family, "a character outside Latin-1", QStringLiteral("Mic\u03a9"), QStringLiteral("Mic\u03a9"),
                Field_e::Refuses, QStringLiteral("Not \"\u03a9\" (U+03A9)"), 8);
            row(family, "an emoji", emoji, emoji, Field_e::Refuses, emojiReason, 8);
            row(family, "a combining accent", QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00e9"),
                Field_e::Refuses, QStringLiteral("Not \"\u00e9\" (U+00E9)"), 8);
            row(family, "a brace", "a{b", "a{b", Field_e::Refuses, QStringLiteral("Not \"{\" (U+007B)"), 8);
            row(family, "a space at the end", "Vox ", "Vox ", Field_e::Refuses, "No space at the start or the end", 8);
            row(family, "nothing", QString(), QString(), Field_e::Refuses, "one character", 8);
        }
        // The application's own, at the field only (the receiver would take it): an ID joins a
        // channel number with ":".
        row(axId, "a colon", "AX:1", "AX:1", Field_e::Refuses, "No \":\"", 8);

        // An EM373x label: 6 Latin-1 characters shown in capitals, "?" filling the rest.
        const Family_t em{"EM373x channel name", s_sEm373x, s_channel1, QStringLiteral("channelName")};
        row(em, "small letters become capitals", "mic 1", "MIC 1", Field_e::Takes, {}, 6);
        row(em, "a Latin-1 letter", QStringLiteral("über"), QStringLiteral("ÜBER"), Field_e::Takes, {}, 6);
        row(em, "as long as the wire carries", "LABEL6", "LABEL6", Field_e::Takes, {}, 6);
        row(em, "one character too many", "LABEL67", "LABEL67", Field_e::Stops, "At most 6 characters", 6);
        row(em, "a character outside Latin-1", QStringLiteral("\u03a9"), QStringLiteral("\u03a9"), Field_e::Refuses,
            QStringLiteral("Not \"\u03a9\" (U+03A9)"), 6);
        row(em, "a letter whose capital is outside Latin-1", QStringLiteral("\u00ff"), QStringLiteral("\u0178"),
            Field_e::Refuses, QStringLiteral("Not \"\u0178\" (U+0178)"), 6);
        row(em, "an emoji", emoji, QStringLiteral("A\U0001F600B"), Field_e::Refuses, emojiReason, 6);
        row(em, "a combining accent", QStringLiteral("e\u0301"), QStringLiteral("\u00c9"), Field_e::Takes, {}, 6);
        row(em, "the label's filler", "A?", "A?", Field_e::Refuses, QStringLiteral("Not \"?\" (U+003F)"), 6);
        row(em, "nothing", QString(), QString(), Field_e::Takes, {}, 6);
    }

    void aTypedValueGoesByItsFamilysRule()
    {
        QFETCH(QString, family);
        QFETCH(QVariantMap, nestedItems);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(Field_e, field);
        QFETCH(QString, refusal);
        QFETCH(int, lengthMax);

        // The field: the text as the device carries it, the editor stopping past the wire's length.
        ValueEntry entry;
        entry.SetRules(StoreOf(family));
        entry.SetFamily(family);
        entry.SetNestedItems(nestedItems);
        entry.SetKey(key);
        QCOMPARE(entry.GetLengthMax(), lengthMax);
        QString input = typed;
        int pos = int(typed.size());
        const QValidator::State state = entry.validate(input, pos);
        const QValidator::State expectedState = field == Field_e::Stops     ? QValidator::Invalid
                                                : field == Field_e::Refuses ? QValidator::Intermediate
                                                                            : QValidator::Acceptable;
        QCOMPARE(state, expectedState);
        if (field != Field_e::Stops)
        {
            QCOMPARE(input, shown);
            QCOMPARE(pos, int(shown.size()));
        }
        const QString given = entry.refusalOf(shown);
        if (refusal.isEmpty())
            QCOMPARE(given, QString());
        else
            QVERIFY2(given.contains(refusal), qPrintable(given));

        // The send check: the text the field would hand out reaches the device only where the rule
        // takes it as it is; otherwise the request ends at once, not sent, told with the reason.
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::requestEnded);
        const bool bFamilyTakes = field == Field_e::Takes || refusal.startsWith(QStringLiteral("No \":\""));
        QCOMPARE(Send(family, nestedItems, key, shown), bFamilyTakes);
        if (bFamilyTakes)
        {
            QVERIFY(ended.isEmpty());
            return;
        }
        QCOMPARE(ended.size(), 1);
        const QVariantMap request = ended.first().first().toMap();
        QCOMPARE(request.value("outcome").toString(), QStringLiteral("notSendable"));
        const QString notice = request.value("notice").toString();
        QVERIFY2(notice.contains(refusal), qPrintable(notice));
    }

    // What the field never hands out, the send check does not pass either: a text the device would
    // carry otherwise than it is (an accent not composed, small letters on a label in capitals).
    void aTextTheDeviceWouldCarryOtherwiseIsNotSent_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QVariantMap>("nestedItems");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("a transmitter name, accent not composed")
            << s_sTransmitter << QVariantMap() << "name" << QStringLiteral("Cafe\u0301");
        QTest::newRow("an EM373x name in small letters") << s_sEm373x << s_channel1 << "channelName"
                                                         << "mic";
    }

    void aTextTheDeviceWouldCarryOtherwiseIsNotSent()
    {
        QFETCH(QString, family);
        QFETCH(QVariantMap, nestedItems);
        QFETCH(QString, key);
        QFETCH(QString, value);

        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::requestEnded);
        QVERIFY(!Send(family, nestedItems, key, value));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toMap().value("outcome").toString(), QStringLiteral("notSendable"));
    }
};

QTEST_GUILESS_MAIN(tst_ValueRules)
#include "tst_valuerules.moc"
