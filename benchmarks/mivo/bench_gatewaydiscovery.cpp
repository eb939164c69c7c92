// Discovery fan-in: 50 scripted gateways in the network sandbox answer one "CQ" at once with 50
// "CR" datagrams; the gateway controller connects to each over TCP, confirms it and loads its
// attributes on its thread pool. Prints the time from the first answer sent to the 50th
// DeviceAdded, and the devices per second that makes.
#include "../../tests/mivo/ScriptedNetworkGateway.h"
#include "MivoGatewayController.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

class GatewayDiscoveryBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fanIn()
    {
        TESS_REQUIRE_SANDBOX();
        constexpr int s_nGateways = 50;
        std::vector<std::unique_ptr<ScriptedNetworkGateway>> gateways;
        ScriptedProbeResponder responder;
        QVERIFY(responder.IsBound());
        responder.SetMaxAnsweredProbes(1);
        for (int i = 0; i < s_nGateways; ++i)
        {
            gateways.push_back(std::make_unique<ScriptedNetworkGateway>(static_cast<unsigned short>(5000 + i),
                                                                        QHostAddress(QStringLiteral("192.168.0.2"))));
            QVERIFY(gateways.back()->IsListening());
            responder.Add(gateways.back().get());
        }

        K7V::Mivo::GatewayController controller;
        QSignalSpy added(&controller, &K7V::DeviceController::DeviceAdded);
        qint64 nLastMs = -1;
        connect(&controller, &K7V::DeviceController::DeviceAdded, this, [&]() {
            // The spy was connected first: it has counted this one already.
            if (added.count() >= s_nGateways && nLastMs < 0)
                nLastMs = responder.FirstAnswerTimer().elapsed();
        });
        controller.SetScannerPeriod(200);
        controller.StartScanner();
        QTRY_VERIFY_WITH_TIMEOUT(nLastMs >= 0 || added.count() >= s_nGateways, 60000);
        controller.StopScanner();
        if (nLastMs < 0)
            nLastMs = responder.FirstAnswerTimer().elapsed();
        QCOMPARE(added.count(), s_nGateways);
        std::printf("discovery fan-in: %d CR answers -> %d DeviceAdded in %lld ms (%.1f devices/s)\n", s_nGateways,
                    int(added.count()), static_cast<long long>(nLastMs),
                    nLastMs > 0 ? 1000.0 * s_nGateways / double(nLastMs) : 0.0);
    }
};

QTEST_GUILESS_MAIN(GatewayDiscoveryBench)
#include "bench_gatewaydiscovery.moc"
