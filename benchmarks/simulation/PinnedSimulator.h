#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

/// Starts tessaphon-sim pinned to cores 0 and 1, as CI's two cores would run it, and waits up to 60 s
/// for its first line; returns that line ("ready: …" once every device answered).
inline QByteArray StartPinnedSimulator(QProcess &simulator, int nGateways, int nTransmitters)
{
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral("taskset"),
                    {"-c", "0,1", QStringLiteral(TESS_SIM_PATH), "--gateways", QString::number(nGateways),
                     "--transmitters", QString::number(nTransmitters)});
    if (!simulator.waitForStarted(5000))
        return {};
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && timer.elapsed() < 60000 && simulator.state() == QProcess::Running)
    {
        simulator.waitForReadyRead(100);
        out += simulator.readAllStandardOutput();
    }
    return out;
}
