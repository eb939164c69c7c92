#include "ExternalDevicePayload.h"

#include "Utils.h"

namespace
{
const QByteArray &StartTag()
{
    static const QByteArray p_sSimulatedHeaderStartTag = QByteArrayLiteral("<K7V>");
    return p_sSimulatedHeaderStartTag;
}

const QByteArray &StopTag()
{
    static const QByteArray p_sSimulatedHeaderStopTag = QByteArrayLiteral("</K7V>");
    return p_sSimulatedHeaderStopTag;
}
} // namespace

namespace K7V
{
ExternalDevicePayload::ExternalDevicePayload(const QByteArray &data) : m_payload(data)
{
    // Only simulated devices write a header, and always at the very start of their answer. A real
    // device's answer is taken as it is, even if "<K7V>" happens to appear further in.
    if (!data.startsWith(StartTag()))
        return;
    // The JSON text ends at the first stop tag after the start tag; a start tag without a stop tag
    // is no header.
    const qsizetype stop = data.indexOf(StopTag(), StartTag().size());
    if (stop < 0)
        return;

    // The writer encodes the JSON text as UTF-8, so it is parsed as such.
    const QByteArray json = data.mid(StartTag().size(), stop - StartTag().size());
    m_settings = Utils::MapFromJson(QString::fromUtf8(json));
    m_payload = data.mid(stop + StopTag().size());
}

QByteArray ExternalDevicePayload::GetPayload() const
{
    return m_payload;
}

QVariantMap ExternalDevicePayload::GetSettings() const
{
    return m_settings;
}

void ExternalDevicePayload::SetSettings(const QVariantMap &settings)
{
    m_settings = settings;
}

QByteArray ExternalDevicePayload::BuildSimulatedPayload() const
{
    if (m_settings.isEmpty())
        return m_payload;
    return StartTag() + Utils::JsonFromMap(m_settings).toUtf8() + StopTag() + m_payload;
}
} // namespace K7V
