/*
 * Drives FTDI chips through libftdi1 and libusb. Opening a device gives it its own context and a
 * reader thread that keeps polling the chip and appends what arrives to a buffer; Read takes from
 * that buffer, while Write and the settings sent to the chip use the context directly. m_mutex
 * guards the handle table and the snapshot, `io` the context, `state` the buffer and flags, and no
 * thread holds two of these at once. Close takes the handle out of the table, stops the reader and
 * then frees the context, in that order.
 */
#include "LibFtdiBackend.h"

#include "FtdiEvent.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <string>
#include <thread>

namespace K7V::Ftdi
{
namespace
{
// How long one poll of the reader may wait for the device. The chip answers every latency
// period, also with nothing to send, so this only bounds a device that stopped answering.
constexpr int s_nPollTransferTimeoutMs = 100;
constexpr int s_nReadChunk = 4096;
// What ftdi_read_data returns when the context has no device.
constexpr int s_nNoUsbDevice = -666;

// Results after which the device counts as unplugged. A plain I/O error is among them; a timeout
// is not, so polling goes on after one.
bool IsGone(int result)
{
    return result == LIBUSB_ERROR_NO_DEVICE || result == LIBUSB_ERROR_IO || result == s_nNoUsbDevice;
}

// libusb takes lengths as int: 3000000000 becomes 2147483647, and the caller learns of the shorter
// transfer from the count written.
int ClampToInt(std::uint32_t value)
{
    return value > std::uint32_t(INT_MAX) ? INT_MAX : int(value);
}

/// Reads one descriptor text of a device that is not open here into a field of `size` bytes;
/// empty when the device has no such text. False when the device cannot be opened at all.
bool ReadDescriptorText(ftdi_context *context, libusb_device *device, bool serialNumber, char *field, int size)
{
    std::memset(field, 0, size_t(size));
    // Asks for one text at a time, so a device without a serial number can still deliver its
    // description.
    const int result = serialNumber ? ftdi_usb_get_strings(context, device, nullptr, 0, nullptr, 0, field, size)
                                    : ftdi_usb_get_strings(context, device, nullptr, 0, field, size, nullptr, 0);
    if (result == 0)
        return true;
    std::memset(field, 0, size_t(size));
    // -4: libusb_open failed (no permission, or gone); the other codes mean the text is missing.
    return result != -4;
}

// Handles are counter values in pointer form, looked up in m_open and never dereferenced. The
// handle of a closed device is therefore not found, where a reused address could match a newer
// device.
FT_HANDLE HandleFromNumber(std::uintptr_t number)
{
    return reinterpret_cast<FT_HANDLE>(number);
}
} // namespace

// What is kept for one open device. It is shared, so a call that found it before Close can still
// finish on it afterwards. Bus, address and texts are filled in before it enters m_open and stay
// unchanged, so they are read without a lock.
struct LibFtdiBackend::OpenDevice
{
    ftdi_context *context = nullptr;
    int bus = 0;
    int address = 0;
    std::uint32_t id = 0;
    char serialNumber[FT_SERIAL_NUMBER_SIZE] = {};
    char description[FT_DESCRIPTION_SIZE] = {};

    std::mutex io; // serialises every libftdi and libusb call on the context

    std::mutex state; // guards the members below
    // Signalled on new bytes, on loss of the device and on closing; Read and the reader's pause
    // between polls wait on it.
    std::condition_variable changed;
    std::vector<unsigned char> received;
    // Turns false for good, through the reader or a failed write.
    bool alive = true;
    bool stopping = false;
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
    // OpenEx writes this value to the chip, so the reader's pause starts out equal to the chip's
    // latency period.
    std::uint8_t latencyMs = 16;
    std::uint32_t eventMask = 0;
    FT_EVENT event;

    std::thread reader;

    void ReaderLoop();
    bool IsAlive()
    {
        std::lock_guard lock(state);
        return alive;
    }
    // Wakes a Read that would otherwise wait out its timeout. Write calls it after letting go of
    // `io`.
    void MarkGone()
    {
        std::lock_guard lock(state);
        alive = false;
        changed.notify_all();
    }
};

// Runs on the reader thread until Close sets `stopping` or the device is gone. `state` is released
// before `io` is taken, so a poll waiting for the chip does not hold up Read or the status calls.
void LibFtdiBackend::OpenDevice::ReaderLoop()
{
    std::vector<unsigned char> chunk(s_nReadChunk);
    for (;;)
    {
        {
            std::lock_guard lock(state);
            if (stopping)
                return;
        }
        int result = 0;
        {
            std::lock_guard lock(io);
            result = ftdi_read_data(context, chunk.data(), int(chunk.size()));
        }
        std::unique_lock lock(state);
        if (result > 0)
        {
            received.insert(received.end(), chunk.begin(), chunk.begin() + result);
            changed.notify_all();
            // Copied under the lock but set after it: the watchers then run outside `state`, the
            // copy keeps the event alive if it is replaced meanwhile, and whoever reacts finds the
            // bytes already in the buffer.
            const FT_EVENT toSet = (eventMask & FT_EVENT_RXCHAR) ? event : nullptr;
            lock.unlock();
            if (toSet)
                toSet->Set();
            continue; // more may be waiting
        }
        if (IsGone(result))
        {
            alive = false;
            changed.notify_all();
            return;
        }
        // Nothing arrived (or a transient error): poll again after one latency period.
        const auto period = std::chrono::milliseconds(std::max<int>(1, latencyMs));
        // The wait releases `state`. Close ends it at once, while a wake-up from MarkGone does
        // not; with a latency of 16 the next poll follows after 16 ms.
        changed.wait_for(lock, period, [this] { return stopping; });
    }
}

LibFtdiBackend::LibFtdiBackend() = default;

// The handles are copied first because Close locks m_mutex itself and erases from m_open, which
// would deadlock or break a loop over the table. Closing also joins the reader threads; destroying
// a std::thread that is still joinable ends the process.
LibFtdiBackend::~LibFtdiBackend()
{
    std::vector<FT_HANDLE> handles;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[handle, device] : m_open)
            handles.push_back(handle);
    }
    for (FT_HANDLE handle : handles)
        Close(handle);
}

// Returns a share of the device, so the object outlives a Close that runs right after the lookup;
// null for an unknown handle.
std::shared_ptr<LibFtdiBackend::OpenDevice> LibFtdiBackend::Find(FT_HANDLE handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->second;
}

// For calls that touch just the members behind `state`. `action` runs with that lock held, so it
// must not block or lock `state` again.
template <typename Action> FT_STATUS LibFtdiBackend::WhileAlive(FT_HANDLE handle, Action &&action) const
{
    const auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    std::lock_guard lock(device->state);
    if (!device->alive)
        return FT_IO_ERROR;
    return action(*device);
}

// For calls that send a setting to the chip; `call` runs with `io` held. The order of the checks
// decides the status: a zero latency on an unknown handle gives FT_INVALID_HANDLE, not
// FT_INVALID_PARAMETER. `configured` hands the device back to a caller that has something to store
// afterwards.
template <typename Call>
FT_STATUS LibFtdiBackend::Configure(FT_HANDLE handle, FT_STATUS argumentStatus, Call &&call,
                                    std::shared_ptr<OpenDevice> *configured) const
{
    const auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    if (!device->IsAlive())
        return FT_IO_ERROR;
    if (argumentStatus != FT_OK)
        return argumentStatus;
    if (configured)
        *configured = device;
    std::lock_guard lock(device->io);
    // Close may have freed the context between the lookup and this lock.
    if (!device->context)
        return FT_INVALID_HANDLE;
    return call(device->context);
}

// Compares bus and address because each scan runs on its own context and yields its own
// libusb_device objects, so their pointers cannot be matched.
bool LibFtdiBackend::IsOpenHere(int bus, int address, FT_HANDLE *handle, std::shared_ptr<OpenDevice> *device) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &[openHandle, openDevice] : m_open)
    {
        if (openDevice->bus == bus && openDevice->address == address)
        {
            *handle = openHandle;
            *device = openDevice;
            return true;
        }
    }
    return false;
}

// Scans with a context of its own and so needs no device's `io`. On failure the previous snapshot
// and `numDevices` stay as they were.
FT_STATUS LibFtdiBackend::CreateDeviceInfoList(std::uint32_t *numDevices)
{
    ftdi_context *context = ftdi_new();
    if (!context)
        return FT_OTHER_ERROR;
    ftdi_device_list *list = nullptr;
    // Vendor and product 0: every FTDI product id that libftdi knows.
    if (ftdi_usb_find_all(context, &list, 0, 0) < 0)
    {
        ftdi_free(context);
        return FT_OTHER_ERROR;
    }
    // Collected without m_mutex, since IsOpenHere locks it for each entry and a std::mutex cannot
    // be locked twice by one thread.
    std::vector<FT_DEVICE_LIST_INFO_NODE> nodes;
    for (ftdi_device_list *entry = list; entry; entry = entry->next)
    {
        libusb_device *device = entry->dev;
        FT_DEVICE_LIST_INFO_NODE node{};
        libusb_device_descriptor descriptor{};
        // Vendor 0x0403 with product 0x6001 gives 0x04036001; the field stays 0 when the
        // descriptor cannot be read.
        if (libusb_get_device_descriptor(device, &descriptor) == 0)
            node.ID = std::uint32_t(descriptor.idVendor) << 16 | descriptor.idProduct;
        const int bus = libusb_get_bus_number(device);
        const int address = libusb_get_device_address(device);
        // Bus 1 with address 5 gives 0x0105, that is 261.
        node.LocId = std::uint32_t(bus) << 8 | std::uint32_t(address);

        FT_HANDLE handle = nullptr;
        std::shared_ptr<OpenDevice> open;
        // The texts come from the copies saved at opening, since fetching them again would mean
        // opening the device a second time.
        if (IsOpenHere(bus, address, &handle, &open))
        {
            node.Flags = FT_FLAGS_OPENED;
            node.ftHandle = handle;
            std::memcpy(node.SerialNumber, open->serialNumber, sizeof node.SerialNumber);
            std::memcpy(node.Description, open->description, sizeof node.Description);
        }
        else if (!ReadDescriptorText(context, device, false, node.Description, FT_DESCRIPTION_SIZE) ||
                 !ReadDescriptorText(context, device, true, node.SerialNumber, FT_SERIAL_NUMBER_SIZE))
        {
            // A device we cannot even open to read its texts is of no use here: list it as held.
            node.Flags = FT_FLAGS_OPENED;
        }
        nodes.push_back(node);
    }
    // The list holds the references to the libusb devices, so it is freed after the last use of an
    // entry and before the context it came from.
    ftdi_list_free(&list);
    ftdi_free(context);

    std::lock_guard lock(m_mutex);
    m_snapshot = std::move(nodes);
    *numDevices = std::uint32_t(m_snapshot.size());
    return FT_OK;
}

FT_STATUS LibFtdiBackend::GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices)
{
    std::lock_guard lock(m_mutex);
    // With 3 devices in the snapshot and room for 2, two nodes are copied and 2 is reported.
    const std::uint32_t count = std::min(*numDevices, std::uint32_t(m_snapshot.size()));
    std::copy_n(m_snapshot.begin(), count, nodes);
    *numDevices = count;
    return FT_OK;
}

// Scans afresh rather than using the snapshot, so no earlier CreateDeviceInfoList is needed. The
// context made here serves the search and, on success, stays with the device until Close; on the
// failure paths it is freed here.
FT_STATUS LibFtdiBackend::OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle)
{
    if (flags != FT_OPEN_BY_SERIAL_NUMBER)
        return FT_INVALID_PARAMETER;
    const std::string wanted(static_cast<const char *>(arg));

    auto device = std::make_shared<OpenDevice>();
    device->context = ftdi_new();
    if (!device->context)
        return FT_INSUFFICIENT_RESOURCES;
    // Linux binds FTDI converters to its own serial driver; take the device from it while we
    // hold it and give it back on close.
    device->context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;

    ftdi_device_list *list = nullptr;
    if (ftdi_usb_find_all(device->context, &list, 0, 0) < 0)
    {
        ftdi_free(device->context);
        return FT_OTHER_ERROR;
    }
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    for (ftdi_device_list *entry = list; entry; entry = entry->next)
    {
        libusb_device *usbDevice = entry->dev;
        const int bus = libusb_get_bus_number(usbDevice);
        const int address = libusb_get_device_address(usbDevice);
        FT_HANDLE openHandle = nullptr;
        std::shared_ptr<OpenDevice> open;
        if (IsOpenHere(bus, address, &openHandle, &open))
        {
            // A match that is already open sets the status for now, but the search goes on:
            // another device with the same serial number can still be opened.
            if (std::string(open->serialNumber, strnlen(open->serialNumber, FT_SERIAL_NUMBER_SIZE)) == wanted)
                status = FT_DEVICE_NOT_OPENED;
            continue;
        }
        // Serials compare as listed: cut to the node's field.
        char serialNumber[FT_SERIAL_NUMBER_SIZE];
        if (!ReadDescriptorText(device->context, usbDevice, true, serialNumber, FT_SERIAL_NUMBER_SIZE) ||
            std::string(serialNumber, strnlen(serialNumber, FT_SERIAL_NUMBER_SIZE)) != wanted)
            continue;
        // Read before the lasting open, because ftdi_usb_get_strings opens and closes the device
        // itself. The result is ignored: without a description the field is just empty.
        ReadDescriptorText(device->context, usbDevice, false, device->description, FT_DESCRIPTION_SIZE);
        if (ftdi_usb_open_dev(device->context, usbDevice) < 0)
        {
            status = FT_DEVICE_NOT_OPENED;
            break;
        }
        std::memcpy(device->serialNumber, serialNumber, sizeof serialNumber);
        device->bus = bus;
        device->address = address;
        status = FT_OK;
        break;
    }
    ftdi_list_free(&list);
    if (status != FT_OK)
    {
        ftdi_free(device->context);
        return status;
    }

    // `io` is not needed yet: the reader has not started and no caller knows the handle.
    device->context->usb_read_timeout = s_nPollTransferTimeoutMs;
    ftdi_set_latency_timer(device->context, device->latencyMs);
    // A raw pointer is enough, as Close joins the thread before it gives up its share of the
    // device.
    device->reader = std::thread([raw = device.get()] { raw->ReaderLoop(); });
    std::lock_guard lock(m_mutex);
    *handle = HandleFromNumber(m_nextHandle++);
    m_open.emplace(*handle, device);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize,
                                           std::uint32_t outTransferSize)
{
    const bool sizesValid = inTransferSize != 0 && outTransferSize != 0;
    return Configure(handle, sizesValid ? FT_OK : FT_INVALID_PARAMETER, [&](ftdi_context *context) {
        if (ftdi_read_data_set_chunksize(context, inTransferSize) < 0 ||
            ftdi_write_data_set_chunksize(context, outTransferSize) < 0)
            return FT_IO_ERROR;
        return FT_OK;
    });
}

// Nothing is sent to the chip; Read and Write pick the values up when they next start.
FT_STATUS LibFtdiBackend::SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs)
{
    return WhileAlive(handle, [&](OpenDevice &device) {
        device.readTimeoutMs = readTimeoutMs;
        device.writeTimeoutMs = writeTimeoutMs;
        return FT_OK;
    });
}

FT_STATUS LibFtdiBackend::SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs)
{
    std::shared_ptr<OpenDevice> device;
    const FT_STATUS status = Configure(
        handle, latencyMs == 0 ? FT_INVALID_PARAMETER : FT_OK,
        [&](ftdi_context *context) { return ftdi_set_latency_timer(context, latencyMs) < 0 ? FT_IO_ERROR : FT_OK; },
        &device);
    if (status != FT_OK)
        return status;
    // Stored after the chip has accepted the value, so the reader's pause keeps matching the chip.
    // Configure has released `io` by now.
    std::lock_guard lock(device->state);
    device->latencyMs = latencyMs;
    return FT_OK;
}

// FT_FLOW_NONE is the one mode carried out; others give FT_NOT_SUPPORTED, and `xon` and `xoff` are
// ignored.
FT_STATUS LibFtdiBackend::SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon,
                                         std::uint8_t xoff)
{
    return Configure(handle, flowControl != FT_FLOW_NONE ? FT_NOT_SUPPORTED : FT_OK, [](ftdi_context *context) {
        return ftdi_setflowctrl(context, SIO_DISABLE_FLOW_CTRL) < 0 ? FT_IO_ERROR : FT_OK;
    });
}

FT_STATUS LibFtdiBackend::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate)
{
    // libftdi takes the rate as int, so a value above INT_MAX has to be refused before the cast.
    const bool rateValid = baudRate != 0 && baudRate <= std::uint32_t(INT_MAX);
    return Configure(handle, rateValid ? FT_OK : FT_INVALID_BAUD_RATE, [&](ftdi_context *context) {
        const int result = ftdi_set_baudrate(context, int(baudRate));
        // -1 is libftdi's code for a rate it cannot produce; its other negative codes mean the
        // request did not get through.
        if (result == -1)
            return FT_INVALID_BAUD_RATE;
        return result < 0 ? FT_IO_ERROR : FT_OK;
    });
}

FT_STATUS LibFtdiBackend::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                                 std::uint8_t parity)
{
    const bool valid = (wordLength == FT_BITS_7 || wordLength == FT_BITS_8) &&
                       (stopBits == FT_STOP_BITS_1 || stopBits == FT_STOP_BITS_2) && parity <= FT_PARITY_SPACE;
    // Mapped before the check takes effect: a length of 5 becomes BITS_8 here, but `valid` is
    // false and Configure returns before the value is used.
    const ftdi_bits_type bits = wordLength == FT_BITS_7 ? BITS_7 : BITS_8;
    const ftdi_stopbits_type stop = stopBits == FT_STOP_BITS_2 ? STOP_BIT_2 : STOP_BIT_1;
    const ftdi_parity_type parityType = static_cast<ftdi_parity_type>(parity); // same numbering, none to space
    return Configure(handle, valid ? FT_OK : FT_INVALID_PARAMETER, [&](ftdi_context *context) {
        return ftdi_set_line_property(context, bits, stop, parityType) < 0 ? FT_IO_ERROR : FT_OK;
    });
}

FT_STATUS LibFtdiBackend::GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber)
{
    return WhileAlive(handle, [&](OpenDevice &) {
        *portNumber = 0;
        return FT_OK;
    });
}

// Replaces mask and event together under the lock the reader takes to look at them. Bytes already
// buffered do not set the new event; the next arrival does.
FT_STATUS LibFtdiBackend::SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event)
{
    return WhileAlive(handle, [&](OpenDevice &device) {
        device.eventMask = eventMask;
        device.event = std::move(event);
        return FT_OK;
    });
}

FT_STATUS LibFtdiBackend::GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes,
                                    std::uint32_t *eventStatus)
{
    return WhileAlive(handle, [&](OpenDevice &device) {
        if (rxBytes)
            *rxBytes = std::uint32_t(device.received.size());
        // Write hands its bytes to libusb before it returns, so no send queue exists to count.
        if (txBytes)
            *txBytes = 0;
        if (eventStatus)
            *eventStatus = device.received.empty() ? 0 : FT_EVENT_RXCHAR;
        return FT_OK;
    });
}

// Fails once the device is lost, even with bytes still buffered; Read goes on delivering those.
FT_STATUS LibFtdiBackend::GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes)
{
    return WhileAlive(handle, [&](OpenDevice &device) {
        *rxBytes = std::uint32_t(device.received.size());
        return FT_OK;
    });
}

// Serves from the reader's buffer and never touches the chip. When the timeout ends early data, a
// short count is still FT_OK: asking for 10 with 4 there gives 4, and with none there gives 0.
FT_STATUS LibFtdiBackend::Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead)
{
    const auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    std::unique_lock lock(device->state);
    if (device->readTimeoutMs > 0)
    {
        // Loss and closing end the wait too, since no further bytes would come.
        device->changed.wait_for(lock, std::chrono::milliseconds(device->readTimeoutMs), [&] {
            return device->received.size() >= bytesToRead || !device->alive || device->stopping;
        });
    }
    const auto count = std::uint32_t(std::min<std::size_t>(bytesToRead, device->received.size()));
    // Buffered bytes outlive the device: with 4 left after unplugging, a read for 10 gets those 4,
    // and the next one fails.
    if (count == 0 && !device->alive)
        return FT_IO_ERROR;
    std::copy_n(device->received.begin(), count, static_cast<unsigned char *>(buffer));
    device->received.erase(device->received.begin(), device->received.begin() + count);
    *bytesRead = count;
    return FT_OK;
}

// Sends on the caller's thread and zeroes the count first, so it is valid on failures too. The
// timeout is copied out under `state`, which is released before the transfer so that Read is not
// blocked by it.
FT_STATUS LibFtdiBackend::Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite,
                                std::uint32_t *bytesWritten)
{
    *bytesWritten = 0;
    const auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    std::uint32_t timeoutMs = 0;
    {
        std::lock_guard lock(device->state);
        if (!device->alive)
            return FT_IO_ERROR;
        timeoutMs = device->writeTimeoutMs;
    }
    if (bytesToWrite == 0)
        return FT_OK;
    // libusb directly rather than ftdi_write_data: it reports how much a timed-out transfer moved.
    int transferred = 0;
    int result = 0;
    {
        std::lock_guard lock(device->io);
        if (!device->context)
            return FT_INVALID_HANDLE;
        // `in_ep` is the endpoint ftdi_write_data sends to, as libftdi names it from the chip's
        // side. A timeout of 0 makes libusb wait without limit.
        result = libusb_bulk_transfer(device->context->usb_dev, static_cast<unsigned char>(device->context->in_ep),
                                      static_cast<unsigned char *>(const_cast<void *>(buffer)),
                                      ClampToInt(bytesToWrite), &transferred, static_cast<unsigned int>(timeoutMs));
    }
    *bytesWritten = std::uint32_t(std::max(0, transferred));
    // A timeout counts as success with a short count, so callers must compare `bytesWritten` with
    // what they asked for.
    if (result == 0 || result == LIBUSB_ERROR_TIMEOUT)
        return FT_OK;
    if (IsGone(result))
        device->MarkGone();
    return FT_IO_ERROR;
}

// Erasing the handle first means that of two closing threads one gets FT_INVALID_HANDLE, and that
// no new call can find the device.
FT_STATUS LibFtdiBackend::Close(FT_HANDLE handle)
{
    std::shared_ptr<OpenDevice> device;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_open.find(handle);
        if (it == m_open.end())
            return FT_INVALID_HANDLE;
        device = it->second;
        m_open.erase(it);
    }
    {
        // Wakes the reader from its pause and a waiting Read. The lock must be released before the
        // join, because the reader needs it to see `stopping`.
        std::lock_guard lock(device->state);
        device->stopping = true;
        device->event.reset();
        device->changed.notify_all();
    }
    // Joined without holding a lock. A poll in progress ends first, and after this the reader sets
    // no event and no longer uses the context.
    if (device->reader.joinable())
        device->reader.join();
    // Waits for a Write or a setting still in progress; those that come to this lock later find
    // the null context and return FT_INVALID_HANDLE.
    std::lock_guard lock(device->io);
    ftdi_usb_close(device->context); // fails harmlessly when the device is gone
    ftdi_free(device->context);
    device->context = nullptr;
    return FT_OK;
}
} // namespace K7V::Ftdi
