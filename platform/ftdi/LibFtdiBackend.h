#pragma once

#include "FtdiBackend.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace K7V::Ftdi
{
/// FTDI devices through libftdi1 (over libusb). Device texts come from the USB descriptors.
/// libftdi has no receive event: a reader thread per open device polls it at the latency period,
/// keeps what arrives in a receive queue and sets the receive event; FT_Read and
/// FT_GetQueueStatus work on that queue. A failing transfer (device unplugged) marks the handle
/// dead, and FT_GetStatus fails from then on. Linux has no COM ports: the port number is 0.
class LibFtdiBackend : public FtdiBackend
{
public:
    LibFtdiBackend();
    ~LibFtdiBackend() override;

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
    struct OpenDevice;

    std::shared_ptr<OpenDevice> Find(FT_HANDLE handle) const;
    /// Runs `action` on the device behind `handle` under its state lock and returns its status;
    /// FT_INVALID_HANDLE when the handle names no open device, FT_IO_ERROR when the device has gone.
    template <typename Action> FT_STATUS WhileAlive(FT_HANDLE handle, Action &&action) const;
    /// Applies a setting: fails like WhileAlive, then with `argumentStatus` when that is not FT_OK,
    /// then runs `call` on the device's libftdi context under its I/O lock and returns its status.
    /// `configured`, when given, receives the device.
    template <typename Call>
    FT_STATUS Configure(FT_HANDLE handle, FT_STATUS argumentStatus, Call &&call,
                        std::shared_ptr<OpenDevice> *configured = nullptr) const;
    bool IsOpenHere(int bus, int address, FT_HANDLE *handle, std::shared_ptr<OpenDevice> *device) const;

    mutable std::mutex m_mutex; // guards the handle table and the snapshot
    std::map<FT_HANDLE, std::shared_ptr<OpenDevice>> m_open;
    std::vector<FT_DEVICE_LIST_INFO_NODE> m_snapshot;
    std::uintptr_t m_nextHandle = 1;
};
} // namespace K7V::Ftdi
