#pragma once

#include "FtdiBackend.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <mutex>

namespace K7V::Ftdi
{
/// An in-memory stand-in for attached FTDI devices, for tests: devices to list and open, bytes
/// queued for receiving, calls that fail on demand, unplugging, and a record of every call made.
/// Thread-safe. Devices are known by serial number.
class FakeFtdiBackend : public FtdiBackend
{
public:
    struct Call_t
    {
        QString sName;     ///< the call's name, "FT_SetBaudRate"
        QVariantList args; ///< its arguments after the handle, as unsigned or signed integers or bytes
    };

    FakeFtdiBackend();
    ~FakeFtdiBackend() override;

    /// Attaches a device. Both texts are copied into their node fields as bytes, cut at the field
    /// size: a text as long as its field leaves no terminating NUL. `openElsewhere` lists it as
    /// open by another program, and it cannot be opened.
    void AddDevice(const QByteArray &description, const QByteArray &serialNumber, bool openElsewhere = false);
    /// Detaches a device: it leaves the list and every handle on it fails from now on.
    void Unplug(const QByteArray &serialNumber);
    /// The port number FT_GetComPortNumber reports for the device (0 unless set).
    void SetComPortNumber(const QByteArray &serialNumber, std::int32_t portNumber);

    /// Bytes arriving from the device; sets the receive event of an open handle that asked for it.
    void QueueReceive(const QByteArray &serialNumber, const QByteArray &bytes);
    /// FT_GetQueueStatus reports `extra` bytes more than there are, so a read comes up short.
    void OverstateQueue(const QByteArray &serialNumber, std::uint32_t extra);
    /// FT_Write takes at most `maxBytes` bytes per call (negative: no limit).
    void LimitWrite(const QByteArray &serialNumber, int maxBytes);
    /// Every byte the device was sent, in order.
    QByteArray Written(const QByteArray &serialNumber) const;
    /// The rate of the last successful FT_SetBaudRate on the device; 0 before.
    std::uint32_t BaudRate(const QByteArray &serialNumber) const;
    bool IsOpen(const QByteArray &serialNumber) const;

    /// Makes every following call of that name ("FT_SetLatencyTimer") return `status` without
    /// acting, until ClearFailures(). The call is still recorded.
    void FailCall(const QString &sName, FT_STATUS status);
    void ClearFailures();

    QList<Call_t> Calls() const;
    /// The names of the calls made, in order.
    QStringList CallNames() const;
    void ClearCalls();

    FT_STATUS CreateDeviceInfoList(std::uint32_t *numDevices) override;
    FT_STATUS GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices) override;
    FT_STATUS OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle) override;
    FT_STATUS SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize) override;
    FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs) override;
    FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs) override;
    FT_STATUS SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon, std::uint8_t xoff) override;
    FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                     std::uint8_t parity) override;
    FT_STATUS GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber) override;
    FT_STATUS SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event) override;
    FT_STATUS GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes,
                        std::uint32_t *eventStatus) override;
    FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes) override;
    FT_STATUS Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead) override;
    FT_STATUS Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite,
                    std::uint32_t *bytesWritten) override;
    FT_STATUS Close(FT_HANDLE handle) override;

private:
    struct Device_t
    {
        QByteArray description;
        QByteArray serialNumber;
        bool openElsewhere = false;
        bool attached = true;
        std::int32_t comPortNumber = 0;
        QByteArray received;
        std::uint32_t overstated = 0;
        int writeLimit = -1;
        QByteArray written;
        std::uint32_t baudRate = 0;
        FT_HANDLE handle = nullptr;
        std::uint32_t eventMask = 0;
        FT_EVENT event;
    };

    // All with m_mutex held.
    void Record(const QString &sName, const QVariantList &args);
    bool Failing(const QString &sName, FT_STATUS *status) const;
    Device_t *DeviceOf(FT_HANDLE handle);
    Device_t *DeviceBySerial(const QByteArray &serialNumber);
    /// The status of a call on `handle` before it acts: FT_OK with `*device` set, or the failure.
    FT_STATUS Begin(const QString &sName, const QVariantList &args, FT_HANDLE handle, Device_t **device);

    mutable std::mutex m_mutex;
    QList<Device_t> m_devices;
    QList<FT_DEVICE_LIST_INFO_NODE> m_snapshot;
    QList<Call_t> m_calls;
    QMap<QString, FT_STATUS> m_failures;
    std::uintptr_t m_nextHandle = 1;
};
} // namespace K7V::Ftdi
