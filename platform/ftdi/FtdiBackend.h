#pragma once

#include "FtdiApi.h"

#include <memory>

namespace K7V::Ftdi
{
/// What the FT_* calls run on. Each back end keeps its own handles: a handle is valid only with
/// the back end that opened it. Implementations are thread-safe.
class FtdiBackend
{
public:
    virtual ~FtdiBackend();

    virtual FT_STATUS CreateDeviceInfoList(std::uint32_t *numDevices) = 0;
    virtual FT_STATUS GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices) = 0;
    virtual FT_STATUS OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle) = 0;
    virtual FT_STATUS SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize,
                                       std::uint32_t outTransferSize) = 0;
    virtual FT_STATUS SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs) = 0;
    virtual FT_STATUS SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs) = 0;
    virtual FT_STATUS SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon,
                                     std::uint8_t xoff) = 0;
    virtual FT_STATUS SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) = 0;
    virtual FT_STATUS SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                             std::uint8_t parity) = 0;
    virtual FT_STATUS GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber) = 0;
    virtual FT_STATUS SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event) = 0;
    virtual FT_STATUS GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes,
                                std::uint32_t *eventStatus) = 0;
    virtual FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes) = 0;
    virtual FT_STATUS Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead) = 0;
    virtual FT_STATUS Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite,
                            std::uint32_t *bytesWritten) = 0;
    virtual FT_STATUS Close(FT_HANDLE handle) = 0;

    /// The back end the FT_* calls use: the libftdi1 one unless another was installed.
    static std::shared_ptr<FtdiBackend> Current();
    /// Makes `backend` the one the FT_* calls use (tests install the fake); null restores libftdi1.
    static void Install(std::shared_ptr<FtdiBackend> backend);
};
} // namespace K7V::Ftdi
