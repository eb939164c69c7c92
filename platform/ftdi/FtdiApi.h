#pragma once

// D2XX-shaped calls for FTDI USB serial converters. Every call goes to the back end in use
// (K7V::Ftdi::FtdiBackend::Current()): libftdi1 on real hardware, or the in-memory fake in tests.
// All calls are thread-safe and never throw; they report through their status.

#include <cstdint>
#include <memory>

namespace K7V::Ftdi
{
class FtdiEvent;
}

using FT_HANDLE = void *;
using FT_STATUS = std::uint32_t;
/// The receive signal handed to FT_SetEventNotification: the back end sets it when characters arrive.
using FT_EVENT = std::shared_ptr<K7V::Ftdi::FtdiEvent>;

// Status codes. Only FT_OK means success; callers log any other value in decimal.
inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INSUFFICIENT_RESOURCES = 5;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
inline constexpr FT_STATUS FT_INVALID_BAUD_RATE = 7;
inline constexpr FT_STATUS FT_NOT_SUPPORTED = 17;
inline constexpr FT_STATUS FT_OTHER_ERROR = 18;

// FT_OpenEx
inline constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
// FT_SetFlowControl
inline constexpr std::uint16_t FT_FLOW_NONE = 0;
// FT_SetDataCharacteristics
inline constexpr std::uint8_t FT_BITS_8 = 8;
inline constexpr std::uint8_t FT_BITS_7 = 7;
inline constexpr std::uint8_t FT_STOP_BITS_1 = 0;
inline constexpr std::uint8_t FT_STOP_BITS_2 = 2;
inline constexpr std::uint8_t FT_PARITY_NONE = 0;
inline constexpr std::uint8_t FT_PARITY_ODD = 1;
inline constexpr std::uint8_t FT_PARITY_EVEN = 2;
inline constexpr std::uint8_t FT_PARITY_MARK = 3;
inline constexpr std::uint8_t FT_PARITY_SPACE = 4;
// FT_SetEventNotification
inline constexpr std::uint32_t FT_EVENT_RXCHAR = 1;
// FT_DEVICE_LIST_INFO_NODE::Flags
inline constexpr std::uint32_t FT_FLAGS_OPENED = 1;

inline constexpr int FT_SERIAL_NUMBER_SIZE = 16;
inline constexpr int FT_DESCRIPTION_SIZE = 64;

/// One listed device. The texts are NUL-terminated when shorter than their field; a text that
/// fills its field has no terminating NUL, so readers must stop at the end of the field.
struct FT_DEVICE_LIST_INFO_NODE
{
    std::uint32_t Flags; ///< FT_FLAGS_OPENED: the device is open (by this process when ftHandle is set)
    std::uint32_t Type;  ///< chip type as far as the back end knows it; 0 when unknown
    std::uint32_t ID;    ///< USB vendor id in the high 16 bits, product id in the low 16 bits
    std::uint32_t LocId; ///< where the device sits on the bus: bus number << 8 | device address
    char SerialNumber[FT_SERIAL_NUMBER_SIZE];
    char Description[FT_DESCRIPTION_SIZE];
    FT_HANDLE ftHandle; ///< the handle when this process has the device open, else null
};
static_assert(sizeof(void *) != 8 || sizeof(FT_DEVICE_LIST_INFO_NODE) == 104,
              "the device node is 104 bytes in a 64-bit process");

/// Takes a new snapshot of the attached devices; `numDevices` receives how many there are.
FT_STATUS FT_CreateDeviceInfoList(std::uint32_t *numDevices);
/// Copies the snapshot of the last FT_CreateDeviceInfoList into `nodes`. `numDevices` holds the
/// capacity of `nodes` on entry (the count FT_CreateDeviceInfoList gave) and the number of nodes
/// written on return; never more nodes than the capacity are written.
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices);
/// Opens a device. With FT_OPEN_BY_SERIAL_NUMBER `arg` is the serial number as a NUL-terminated
/// UTF-8 string. FT_DEVICE_NOT_FOUND when no attached device has it, FT_DEVICE_NOT_OPENED when the
/// device cannot be opened (already open here or elsewhere).
FT_STATUS FT_OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize);
/// Milliseconds FT_Read waits for the bytes asked for (0: it takes what is there) and a write
/// may take.
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon, std::uint8_t xoff);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity);
/// The COM port number of the device; Linux has no COM ports, so it is 0 there.
FT_STATUS FT_GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber);
/// Sets `event` whenever characters arrive (mask FT_EVENT_RXCHAR); a null event or an empty mask
/// stops the notification.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event);
/// Liveness: FT_OK while the device is attached and open. Any pointer may be null.
FT_STATUS FT_GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes, std::uint32_t *eventStatus);
/// The number of received bytes waiting to be read.
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes);
FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead);
FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite, std::uint32_t *bytesWritten);
/// Closes the handle; the handle is invalid afterwards, also when the device was unplugged.
FT_STATUS FT_Close(FT_HANDLE handle);
