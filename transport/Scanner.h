#pragma once

#include "Clock.h"
#include "Connector.h"
#include "ExternalDevicePayload.h"

#include <QObject>

namespace K7V
{
/// Timer-driven discovery: on every tick the subclass searches (Scan) and then the owner is asked
/// to check the devices it already has (ValidateConnectors). What the subclass finds it reports by
/// ConnectorFound. Runs from construction, every 5000 ms unless set otherwise, on the clock it is
/// given (the system clock unless a test gives it one it drives). Lives on its owner's thread and is
/// used only there.
class Scanner : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned int s_nDefaultPeriodMs = 5000;

    explicit Scanner(QObject *pParent, Clock::Ptr_t pClock = Clock::Ptr_t());
    ~Scanner() override;

    /// One search for devices; may report any number of connectors.
    virtual void Scan() = 0;

    /// Sets the tick period in milliseconds; a running scanner's next tick comes one new period
    /// after the call, a stopped one stays stopped.
    void SetPeriod(unsigned int nPeriodMs);
    /// Starts ticking (restarts when running): the next tick comes one full period later.
    void Start();
    /// No further Scan or ValidateConnectors until Start.
    void Stop();

Q_SIGNALS:
    /// A device answer was found: the connector to reach it and what the answer held.
    void ConnectorFound(K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload);
    /// Raised on every tick, right after Scan().
    void ValidateConnectors();

private:
    Clock::Ptr_t m_pClock;
    ClockTimer *m_pScanTimer = nullptr;
};
} // namespace K7V
