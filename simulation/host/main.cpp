// tessaphon-sim [--gateways N] [--transmitters M] [--product P] [--commands]
// Runs simulated Mivo gateways ("1001"... on TCP ports 3022...) and simulated transmitters
// ("4660"...) joined both ways, until SIGINT or SIGTERM. Prints "ready: N gateways, M transmitters"
// once every device is added. The transmitters report product P: 98 (a simulated product without
// names) by default, or 1, 3 or 4 (products that report a name). With --commands it reads lines
// from standard input: "silence ID..." stops those transmitters' heartbeats (out of the gateways'
// reach), "speak ID..." has each send one at once and beat again; each line is answered with
// "silenced: K" or "speaking: K", K the transmitters found. Discovery answers are broadcasts, so
// it refuses to run anywhere but inside scripts/netns-run.

#include "MivoSimulatedGatewayController.h"
#include "MivoSimulatedTransmitterController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace
{
using ResponseCode_e = K7V::SimulatedDeviceController::ResponseCode_e;
using Response_t = K7V::SimulatedDeviceController::Response_t;

constexpr int nFirstGatewayId = 1001;
constexpr int nFirstGatewayPort = 3022;
constexpr int nFirstTransmitterId = 4660;
// Transmitter addresses end below the group addresses.
constexpr int nLastTransmitterId = 0xFEFF;

std::atomic<bool> s_bStopRequested{false};

void OnStopSignal(int)
{
    s_bStopRequested = true;
}

/// The name of an interface that is not the sandbox's, or empty when there is none.
QString ForeignInterface()
{
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces())
    {
        const QString sName = networkInterface.name();
        if (sName != QLatin1String("lo") && sName != QLatin1String("veth0") && sName != QLatin1String("veth1"))
            return sName;
    }
    return {};
}

QString GatewayMacAddress(int id)
{
    return QStringLiteral("02:00:00:00:%1:%2")
        .arg((id >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(id & 0xFF, 2, 16, QLatin1Char('0'));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaphon-sim"));
    // Every simulated heartbeat logs debug lines; warnings stay. QT_LOGGING_RULES still overrides.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Mivo gateways and transmitters"));
    parser.addHelpOption();
    const QCommandLineOption gatewaysOption(QStringLiteral("gateways"), QStringLiteral("Number of gateways."),
                                            QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption transmittersOption(QStringLiteral("transmitters"),
                                                QStringLiteral("Number of transmitters."), QStringLiteral("M"),
                                                QStringLiteral("8"));
    const QCommandLineOption productOption(QStringLiteral("product"),
                                           QStringLiteral("Product the transmitters report (1, 3, 4 or 98)."),
                                           QStringLiteral("P"), QStringLiteral("98"));
    const QCommandLineOption commandsOption(
        QStringLiteral("commands"),
        QStringLiteral("Read \"silence ID...\" and \"speak ID...\" lines from standard input."));
    parser.addOption(gatewaysOption);
    parser.addOption(transmittersOption);
    parser.addOption(productOption);
    parser.addOption(commandsOption);
    parser.process(application);

    bool bGatewaysOk = false;
    bool bTransmittersOk = false;
    const int nGateways = parser.value(gatewaysOption).toInt(&bGatewaysOk);
    const int nTransmitters = parser.value(transmittersOption).toInt(&bTransmittersOk);
    const int nProduct = parser.value(productOption).toInt();
    if (nProduct != 1 && nProduct != 3 && nProduct != 4 && nProduct != 98)
    {
        std::fprintf(stderr, "tessaphon-sim: --product 1, 3, 4 or 98\n");
        return 2;
    }
    if (!bGatewaysOk || !bTransmittersOk || nGateways < 0 || nTransmitters < 0 ||
        nFirstGatewayPort + nGateways - 1 > 0xFFFF || nFirstTransmitterId + nTransmitters - 1 > nLastTransmitterId)
    {
        std::fprintf(stderr, "tessaphon-sim: --gateways 0..%d, --transmitters 0..%d\n", 0xFFFF - nFirstGatewayPort + 1,
                     nLastTransmitterId - nFirstTransmitterId + 1);
        return 2;
    }
    if (const QString sForeign = ForeignInterface(); !sForeign.isEmpty())
    {
        std::fprintf(stderr, "tessaphon-sim: refusing to run outside scripts/netns-run (interface %s)\n",
                     qPrintable(sForeign));
        return 2;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    auto pGateways = QSharedPointer<K7V::Mivo::SimulatedGatewayController>::create();
    auto pTransmitters = QSharedPointer<K7V::Mivo::SimulatedTransmitterController>::create();
    pGateways->ConnectDevicePayloadAvailable(pTransmitters);
    pTransmitters->ConnectDevicePayloadAvailable(pGateways);

    int nPending = nGateways + nTransmitters;
    int exitCode = 0;
    const auto onCompleted = [&](const Response_t &response) {
        if (response.first != ResponseCode_e::Success)
        {
            std::fprintf(stderr, "tessaphon-sim: %d %s\n", int(response.first), qPrintable(response.second.join(' ')));
            exitCode = 1;
            s_bStopRequested = true;
            return;
        }
        if (--nPending == 0)
        {
            std::printf("ready: %d gateways, %d transmitters\n", nGateways, nTransmitters);
            std::fflush(stdout);
        }
    };
    QObject::connect(pGateways.data(), &K7V::SimulatedDeviceController::OperationCompleted, &application, onCompleted);
    QObject::connect(pTransmitters.data(), &K7V::SimulatedDeviceController::OperationCompleted, &application,
                     onCompleted);

    for (int i = 0; i < nGateways; ++i)
        pGateways->RequestAddDevice({{QStringLiteral("deviceId"), QString::number(nFirstGatewayId + i)},
                                     {QStringLiteral("port"), nFirstGatewayPort + i},
                                     {QStringLiteral("macAddress"), GatewayMacAddress(nFirstGatewayId + i)}});
    for (int i = 0; i < nTransmitters; ++i)
        pTransmitters->RequestAddDevice({{QStringLiteral("deviceId"), QString::number(nFirstTransmitterId + i)},
                                         {QStringLiteral("productId"), nProduct}});
    if (nPending == 0)
    {
        std::printf("ready: 0 gateways, 0 transmitters\n");
        std::fflush(stdout);
    }

    // Commands from standard input, read as they come on this thread, where the transmitters live.
    QByteArray commandText;
    QSocketNotifier commandNotifier(STDIN_FILENO, QSocketNotifier::Read);
    commandNotifier.setEnabled(parser.isSet(commandsOption));
    QObject::connect(&commandNotifier, &QSocketNotifier::activated, &application, [&]() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
        {
            commandNotifier.setEnabled(false);
            return;
        }
        commandText.append(buffer, count);
        for (qsizetype end = commandText.indexOf('\n'); end >= 0; end = commandText.indexOf('\n'))
        {
            QStringList words = QString::fromUtf8(commandText.left(end)).split(' ', Qt::SkipEmptyParts);
            commandText.remove(0, end + 1);
            const QString sCommand = words.isEmpty() ? QString() : words.takeFirst();
            if (sCommand != QLatin1String("silence") && sCommand != QLatin1String("speak"))
            {
                std::fprintf(stderr, "tessaphon-sim: unknown command %s\n", qPrintable(sCommand));
                continue;
            }
            const bool bSilence = sCommand == QLatin1String("silence");
            const int found = pTransmitters->SetSilent(words, bSilence);
            std::printf("%s: %d\n", bSilence ? "silenced" : "speaking", found);
            std::fflush(stdout);
        }
    });

    // Signal handlers only raise the flag; the event loop looks at it.
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &application, [&application]() {
        if (s_bStopRequested)
            application.quit();
    });
    stopPoll.start(50);
    application.exec();

    pTransmitters->PrepareToQuit();
    pGateways->PrepareToQuit(); // ends and waits for every gateway thread
    QCoreApplication::sendPostedEvents();
    pTransmitters.reset();
    pGateways.reset();
    return exitCode;
}
