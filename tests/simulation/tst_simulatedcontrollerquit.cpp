// The about-to-quit flag is process-wide and never drops, so this case has a program of its own.
#include "LogCapture.h"
#include "SimulationTestSupport.h"
#include "Utils.h"

#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using Response_t = SimulatedDeviceController::Response_t;
using ResponseCode_e = SimulatedDeviceController::ResponseCode_e;

class SimulatedControllerQuitTest : public QObject
{
    Q_OBJECT

private slots:
    // The flag goes up after the controller is built and before the request, so the add itself has
    // to notice it.
    void addAfterTheQuitFlagFailsWithoutInit()
    {
        FakeSimulatedController controller;
        Utils::SetAboutToQuitFlag();
        // Capturing must begin before the request, because the line checked at the end is logged
        // while the add is handled.
        TestSupport::LogCapture capture;
        QSignalSpy completed(&controller, &SimulatedDeviceController::OperationCompleted);

        controller.RequestAddDevice({{QStringLiteral("deviceId"), QStringLiteral("a")}});
        QTRY_COMPARE(completed.count(), 1);

        const Response_t expected{ResponseCode_e::OperationFailed, {QStringLiteral("Failed to add device")}};
        QCOMPARE(completed.at(0).at(0).value<Response_t>(), expected);
        // A probe exists for the id although its init count is 0: the device was made, and the add
        // stopped before initializing it.
        QCOMPARE(controller.Probe(QStringLiteral("a"))->initCount.load(), 0);
        QVERIFY(controller.GetDeviceIds().isEmpty());
        QStringList lines;
        for (const auto &line : TestSupport::LogCapture::Taken())
            lines.append(line.text);
        // Code and text equal those of an ordinary failed add, so this log line is what proves the
        // quit path was taken.
        QVERIFY2(lines.contains(QStringLiteral("[DBG] Aborting the initialization of new device - a")),
                 qPrintable(lines.join('\n')));
    }
};

QTEST_GUILESS_MAIN(SimulatedControllerQuitTest)
#include "tst_simulatedcontrollerquit.moc"
