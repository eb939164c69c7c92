// tessaphon-sim [--gateways N] [--transmitters M]
// Runs simulated Mivo gateways ("1001"... on TCP ports 3022...) and simulated transmitters
// ("4660"...) joined both ways, until SIGINT or SIGTERM. Prints "ready: N gateways, M transmitters"
// once every device is added. Discovery answers are broadcasts, so it refuses to run anywhere but
// inside scripts/netns-run.

#include "MivoSimulatedGatewayController.h"
#include "MivoSimulatedTransmitterController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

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
    parser.addOption(gatewaysOption);
    parser.addOption(transmittersOption);
    parser.process(application);

    bool bGatewaysOk = false;
    bool bTransmittersOk = false;
    const int nGateways = parser.value(gatewaysOption).toInt(&bGatewaysOk);
    const int nTransmitters = parser.value(transmittersOption).toInt(&bTransmittersOk);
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
        pTransmitters->RequestAddDevice({{QStringLiteral("deviceId"), QString::number(nFirstTransmitterId + i)}});
    if (nPending == 0)
    {
        std::printf("ready: 0 gateways, 0 transmitters\n");
        std::fflush(stdout);
    }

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
