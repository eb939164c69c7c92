#pragma once

namespace K7V
{
class LogData;

/// The one receiver of every log message of the process, installed through LoggerHub::Initialize.
class ILogHandler
{
public:
    /// Called synchronously on whatever thread logged, possibly several at once: return quickly
    /// (queue the record elsewhere). The record lives only during the call; keep a copy.
    virtual void LogHandler(const LogData &data) = 0;

protected:
    // The hub never owns or deletes its handler.
    ~ILogHandler() = default;
};
} // namespace K7V
