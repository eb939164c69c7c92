/*
 * Turns the plain FT_* functions into calls on the back end in use at that moment. Pointers that a
 * back end reads or writes through without a check are tested here first and answered with
 * FT_INVALID_PARAMETER; handles, flags and value ranges are left to the back end. Current() is
 * asked anew on each call, and the shared pointer it returns keeps that back end alive until the
 * call ends, even if Install() swaps it meanwhile.
 */
#include "FtdiApi.h"

#include "FtdiBackend.h"

using K7V::Ftdi::FtdiBackend;

FT_STATUS FT_CreateDeviceInfoList(std::uint32_t *numDevices)
{
    if (!numDevices)
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->CreateDeviceInfoList(numDevices);
}

FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices)
{
    // The count doubles as the capacity, so it must be readable. A null `nodes` passes with a
    // capacity of 0, where nothing is copied; with a capacity of 3 it is refused.
    if (!numDevices || (!nodes && *numDevices > 0))
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->GetDeviceInfoList(nodes, numDevices);
}

FT_STATUS FT_OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle)
{
    if (!arg || !handle)
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->OpenEx(arg, flags, handle);
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize)
{
    return FtdiBackend::Current()->SetUSBParameters(handle, inTransferSize, outTransferSize);
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs)
{
    return FtdiBackend::Current()->SetTimeouts(handle, readTimeoutMs, writeTimeoutMs);
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs)
{
    return FtdiBackend::Current()->SetLatencyTimer(handle, latencyMs);
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon, std::uint8_t xoff)
{
    return FtdiBackend::Current()->SetFlowControl(handle, flowControl, xon, xoff);
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate)
{
    return FtdiBackend::Current()->SetBaudRate(handle, baudRate);
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity)
{
    return FtdiBackend::Current()->SetDataCharacteristics(handle, wordLength, stopBits, parity);
}

FT_STATUS FT_GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber)
{
    if (!portNumber)
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->GetComPortNumber(handle, portNumber);
}

FT_STATUS FT_SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event)
{
    return FtdiBackend::Current()->SetEventNotification(handle, eventMask, std::move(event));
}

FT_STATUS FT_GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes, std::uint32_t *eventStatus)
{
    // No null check here: a caller that wants the liveness status alone may pass null for all
    // three, and LibFtdiBackend skips the null ones.
    return FtdiBackend::Current()->GetStatus(handle, rxBytes, txBytes, eventStatus);
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes)
{
    if (!rxBytes)
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->GetQueueStatus(handle, rxBytes);
}

FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead)
{
    // A null buffer is accepted for 0 bytes, since nothing is copied then; `bytesRead` is needed
    // even so, because the count is stored through it.
    if (!bytesRead || (!buffer && bytesToRead > 0))
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->Read(handle, buffer, bytesToRead, bytesRead);
}

FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite, std::uint32_t *bytesWritten)
{
    if (!bytesWritten || (!buffer && bytesToWrite > 0))
        return FT_INVALID_PARAMETER;
    return FtdiBackend::Current()->Write(handle, buffer, bytesToWrite, bytesWritten);
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    return FtdiBackend::Current()->Close(handle);
}
