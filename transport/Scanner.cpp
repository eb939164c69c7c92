/*
 * Drives discovery from one repeating timer that runs the search and then the check on each tick.
 */
#include "Scanner.h"

namespace K7V
{
Scanner::Scanner(QObject *pParent, Clock::Ptr_t pClock)
    : QObject(pParent), m_pClock(pClock ? pClock : Clock::System()),
      m_pScanTimer(m_pClock->CreateTimer(int(s_nDefaultPeriodMs), this))
{
    m_pScanTimer->SetSingleShot(false);
    // Precise: a tick must never come before its full period is over.
    m_pScanTimer->SetTimerType(Qt::PreciseTimer);
    // Slots run in the order they were connected, so this line must stay before the
    // ValidateConnectors one.
    connect(m_pScanTimer, &ClockTimer::Timeout, this, &Scanner::Scan);
    connect(m_pScanTimer, &ClockTimer::Timeout, this, &Scanner::ValidateConnectors);
    m_pScanTimer->Start();
}

Scanner::~Scanner()
{
    // The subclass's Scan is already gone here, so no tick may arrive.
    m_pScanTimer->disconnect();
    m_pScanTimer->Stop();
}

void Scanner::SetPeriod(unsigned int nPeriodMs)
{
    m_pScanTimer->SetInterval(int(nPeriodMs));
}

void Scanner::Start()
{
    m_pScanTimer->Start();
}

void Scanner::Stop()
{
    m_pScanTimer->Stop();
}
} // namespace K7V
