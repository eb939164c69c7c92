#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QVariantMap>

namespace K7V
{
/// What discovery found beside the transport: the answer's bytes and the settings that a simulated
/// device put in front of them ("<K7V>", one JSON object, "</K7V>"). Built once by a scanner and
/// only read afterwards, so it needs no lock; always passed as Ptr_t.
class ExternalDevicePayload
{
public:
    using Ptr_t = QSharedPointer<ExternalDevicePayload>;

    ExternalDevicePayload() = default;
    /// Moves a leading settings header out of `data` into the settings; without one the bytes are
    /// kept whole and the settings stay empty.
    explicit ExternalDevicePayload(const QByteArray &data);
    virtual ~ExternalDevicePayload() = default;

    /// The answer's bytes without the settings header.
    QByteArray GetPayload() const;
    /// The header's JSON object; empty when there was no header or it held no JSON object.
    QVariantMap GetSettings() const;
    void SetSettings(const QVariantMap &settings);

    /// The answer a simulated device sends: the settings header (when there are settings) followed
    /// by the payload bytes.
    QByteArray BuildSimulatedPayload() const;

private:
    QByteArray m_payload;
    QVariantMap m_settings;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::ExternalDevicePayload::Ptr_t)
