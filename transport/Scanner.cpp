#include "Scanner.h"

namespace K7V
{
Scanner::Scanner(QObject *pParent) : QObject(pParent), m_scanTimer(this)
{
    // Precise: a tick must never come before its full period is over.
    m_scanTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_scanTimer, &QTimer::timeout, this, &Scanner::Scan);
    connect(&m_scanTimer, &QTimer::timeout, this, &Scanner::ValidateConnectors);
    m_scanTimer.setInterval(int(s_nDefaultPeriodMs));
    m_scanTimer.start();
}

Scanner::~Scanner()
{
    m_scanTimer.disconnect();
    m_scanTimer.stop();
}

void Scanner::SetPeriod(unsigned int nPeriodMs)
{
    m_scanTimer.setInterval(int(nPeriodMs));
}

void Scanner::Start()
{
    m_scanTimer.start();
}

void Scanner::Stop()
{
    m_scanTimer.stop();
}
} // namespace K7V
