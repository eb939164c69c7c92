#pragma once

#include "LogCapture.h"

#include <QString>
#include <QStringList>

/// Collects every log line written while it lives (from any thread) and still prints them.
class GatewayTestLog
{
public:
    GatewayTestLog() { TestSupport::LogCapture::Install(true); }
    ~GatewayTestLog() { TestSupport::LogCapture::Remove(); }
    GatewayTestLog(const GatewayTestLog &) = delete;
    GatewayTestLog &operator=(const GatewayTestLog &) = delete;

    QStringList Lines() const { return TestSupport::LogCapture::RawTexts(); }

    /// How many lines contain `text`.
    int Count(const QString &text) const
    {
        int count = 0;
        for (const QString &line : Lines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }
};
