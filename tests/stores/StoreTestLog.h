#pragma once

#include "LogCapture.h"

#include <QRegularExpression>
#include <QStringList>

namespace StoreTestLog
{
/// A logged line reduced to its words: the quotes Qt's debug stream adds and the spacing between
/// the streamed parts are dropped, so "Failed to add note" and "Invalid note id" streamed as two
/// items read "Failed to add note : Invalid note id".
inline QString Normalized(QString text)
{
    text.remove(QLatin1Char('"'));
    return text.simplified();
}

/// The warnings captured so far, normalised.
inline QStringList Warnings()
{
    QStringList texts;
    for (const auto &line : TestSupport::LogCapture::Raw())
    {
        if (line.type == QtWarningMsg)
            texts.append(Normalized(line.text));
    }
    return texts;
}

/// The normalised form of a store warning made of a message and its detail.
inline QString Warning(const QString &message, const QString &detail = QString())
{
    return detail.isNull() ? Normalized(message) : Normalized(message + QStringLiteral(" : ") + detail);
}
} // namespace StoreTestLog
