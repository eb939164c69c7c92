/*
 * Imitates the FTDI driver in memory, with devices that are added, unplugged and fed by the
 * program itself. One group of methods scripts the devices and reads back what was written or
 * called; the other answers the driver calls, most of them through Begin, which records the call
 * and settles its status. Both groups share the device list, the call record and the table of
 * failures under one mutex. The private helpers take no lock and rely on their caller holding it.
 * A device is listed by CreateDeviceInfoList, opened by serial number and from then on addressed
 * by its handle.
 */
#include "FakeFtdiBackend.h"

#include "FtdiEvent.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace K7V::Ftdi
{
namespace
{
// Fills a fixed-size field: a shorter text is followed by zeros, a longer one is cut at size
// bytes.
void CopyField(char *field, int size, const QByteArray &text)
{
    std::memset(field, 0, size_t(size));
    std::memcpy(field, text.constData(), size_t(std::min<qsizetype>(text.size(), size)));
}
} // namespace

FakeFtdiBackend::FakeFtdiBackend() = default;
FakeFtdiBackend::~FakeFtdiBackend() = default;

void FakeFtdiBackend::AddDevice(const QByteArray &description, const QByteArray &serialNumber, bool openElsewhere)
{
    std::lock_guard lock(m_mutex);
    Device_t device;
    device.description = description;
    device.serialNumber = serialNumber;
    device.openElsewhere = openElsewhere;
    m_devices.append(device);
}

void FakeFtdiBackend::Unplug(const QByteArray &serialNumber)
{
    std::lock_guard lock(m_mutex);
    // Runs from the end, so that removing an entry does not shift those still to be visited.
    for (qsizetype i = m_devices.size() - 1; i >= 0; --i)
    {
        Device_t &device = m_devices[i];
        if (!device.attached || device.serialNumber != serialNumber)
            continue;
        // With its handle still open the device stays as a detached entry, so that calls on the
        // handle report FT_IO_ERROR and not an unknown handle.
        if (device.handle)
            device.attached = false; // kept until its handle is closed
        else
            m_devices.removeAt(i);
    }
}

void FakeFtdiBackend::SetComPortNumber(const QByteArray &serialNumber, std::int32_t portNumber)
{
    std::lock_guard lock(m_mutex);
    if (Device_t *device = DeviceBySerial(serialNumber))
        device->comPortNumber = portNumber;
}

void FakeFtdiBackend::QueueReceive(const QByteArray &serialNumber, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = DeviceBySerial(serialNumber);
    if (!device)
        return;
    // Bytes may arrive before the device is opened; they wait in the buffer until a Read takes
    // them.
    device->received += bytes;
    // The event is set only after the bytes are in the buffer, and only for an open device whose
    // mask asks for received characters. A thread woken by it may have to wait for the mutex, but
    // then finds the data.
    if (device->handle && device->event && (device->eventMask & FT_EVENT_RXCHAR) && !bytes.isEmpty())
        device->event->Set();
}

// Makes GetQueueStatus promise more than Read can deliver: with 3 bytes waiting and extra 5 it
// reports 8, while Read still returns 3. GetStatus is not affected.
void FakeFtdiBackend::OverstateQueue(const QByteArray &serialNumber, std::uint32_t extra)
{
    std::lock_guard lock(m_mutex);
    if (Device_t *device = DeviceBySerial(serialNumber))
        device->overstated = extra;
}

// Limits each single Write, not the total. Zero accepts no bytes although the call succeeds; a
// negative value lifts the limit.
void FakeFtdiBackend::LimitWrite(const QByteArray &serialNumber, int maxBytes)
{
    std::lock_guard lock(m_mutex);
    if (Device_t *device = DeviceBySerial(serialNumber))
        device->writeLimit = maxBytes;
}

QByteArray FakeFtdiBackend::Written(const QByteArray &serialNumber) const
{
    std::lock_guard lock(m_mutex);
    // Detached entries are searched as well, so the bytes written before an unplug can be read
    // until the handle is closed.
    for (const Device_t &device : m_devices)
        if (device.serialNumber == serialNumber)
            return device.written;
    return {};
}

std::uint32_t FakeFtdiBackend::BaudRate(const QByteArray &serialNumber) const
{
    std::lock_guard lock(m_mutex);
    for (const Device_t &device : m_devices)
        if (device.serialNumber == serialNumber)
            return device.baudRate;
    return 0;
}

bool FakeFtdiBackend::IsOpen(const QByteArray &serialNumber) const
{
    std::lock_guard lock(m_mutex);
    for (const Device_t &device : m_devices)
        if (device.serialNumber == serialNumber && device.handle)
            return true;
    return false;
}

// The name is the one the driver call is recorded under, such as FT_Write. The failure applies to
// all devices and repeats on each call until ClearFailures; naming the same call again replaces
// its status.
void FakeFtdiBackend::FailCall(const QString &sName, FT_STATUS status)
{
    std::lock_guard lock(m_mutex);
    m_failures.insert(sName, status);
}

void FakeFtdiBackend::ClearFailures()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

QList<FakeFtdiBackend::Call_t> FakeFtdiBackend::Calls() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so other threads may go on recording while the caller
    // looks at it.
    return m_calls;
}

QStringList FakeFtdiBackend::CallNames() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const Call_t &call : m_calls)
        names.append(call.sName);
    return names;
}

void FakeFtdiBackend::ClearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void FakeFtdiBackend::Record(const QString &sName, const QVariantList &args)
{
    m_calls.append({sName, args});
}

// Leaves the status untouched when no failure is set, so callers preset it to FT_OK.
bool FakeFtdiBackend::Failing(const QString &sName, FT_STATUS *status) const
{
    const auto it = m_failures.constFind(sName);
    if (it == m_failures.constEnd())
        return false;
    *status = it.value();
    return true;
}

FakeFtdiBackend::Device_t *FakeFtdiBackend::DeviceOf(FT_HANDLE handle)
{
    // Closed devices have a null handle, so a null argument would otherwise match the first of
    // them. Detached devices are found here, unlike in DeviceBySerial. The pointer leads into
    // m_devices and holds only until that list changes.
    if (!handle)
        return nullptr;
    for (Device_t &device : m_devices)
        if (device.handle == handle)
            return &device;
    return nullptr;
}

FakeFtdiBackend::Device_t *FakeFtdiBackend::DeviceBySerial(const QByteArray &serialNumber)
{
    // Skipping detached entries lets a device with the same serial number be added and opened
    // again while the old handle is still open.
    for (Device_t &device : m_devices)
        if (device.attached && device.serialNumber == serialNumber)
            return &device;
    return nullptr;
}

// Common start of the calls that take an open handle. The call is recorded first, so refused calls
// show up as well. An unknown handle gives FT_INVALID_HANDLE and an unplugged device FT_IO_ERROR,
// and both take precedence over a failure set by FailCall. On FT_OK the device pointer is not
// null, which the callers rely on.
FT_STATUS FakeFtdiBackend::Begin(const QString &sName, const QVariantList &args, FT_HANDLE handle, Device_t **device)
{
    Record(sName, args);
    *device = DeviceOf(handle);
    if (!*device)
        return FT_INVALID_HANDLE;
    if (!(*device)->attached)
        return FT_IO_ERROR;
    FT_STATUS status = FT_OK;
    Failing(sName, &status);
    return status;
}

FT_STATUS FakeFtdiBackend::CreateDeviceInfoList(std::uint32_t *numDevices)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("FT_CreateDeviceInfoList"), {});
    FT_STATUS status = FT_OK;
    if (Failing(QStringLiteral("FT_CreateDeviceInfoList"), &status))
        return status;
    // Reached only when no failure is set; a failing call keeps the previous snapshot.
    m_snapshot.clear();
    std::uint32_t locId = 0;
    for (const Device_t &device : m_devices)
    {
        // Counted before the check, so a detached entry still uses up a number: with the second of
        // three devices unplugged, the other two are listed with LocId 1 and 3.
        ++locId;
        if (!device.attached)
            continue;
        FT_DEVICE_LIST_INFO_NODE node{};
        node.Flags = (device.openElsewhere || device.handle) ? FT_FLAGS_OPENED : 0;
        node.ID = 0x04036001;
        node.LocId = locId;
        CopyField(node.SerialNumber, FT_SERIAL_NUMBER_SIZE, device.serialNumber);
        CopyField(node.Description, FT_DESCRIPTION_SIZE, device.description);
        node.ftHandle = device.handle;
        m_snapshot.append(node);
    }
    *numDevices = std::uint32_t(m_snapshot.size());
    return FT_OK;
}

// Answers from the snapshot of the last CreateDeviceInfoList, so devices added or unplugged since
// then show only after that call is repeated.
FT_STATUS FakeFtdiBackend::GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *nodes, std::uint32_t *numDevices)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("FT_GetDeviceInfoList"), {*numDevices});
    FT_STATUS status = FT_OK;
    if (Failing(QStringLiteral("FT_GetDeviceInfoList"), &status))
        return status;
    // On entry numDevices is the room in nodes, on return the number filled in: with room for 2
    // and 3 devices in the snapshot, 2 are copied.
    const std::uint32_t count = std::min(*numDevices, std::uint32_t(m_snapshot.size()));
    for (std::uint32_t i = 0; i < count; ++i)
        nodes[i] = m_snapshot.at(i);
    *numDevices = count;
    return FT_OK;
}

FT_STATUS FakeFtdiBackend::OpenEx(const void *arg, std::uint32_t flags, FT_HANDLE *handle)
{
    std::lock_guard lock(m_mutex);
    // The argument is read as zero-terminated text before the flags are checked, so it must be
    // such text whatever the flags are.
    const QByteArray serialNumber(static_cast<const char *>(arg));
    Record(QStringLiteral("FT_OpenEx"), {serialNumber, flags});
    FT_STATUS status = FT_OK;
    if (Failing(QStringLiteral("FT_OpenEx"), &status))
        return status;
    if (flags != FT_OPEN_BY_SERIAL_NUMBER)
        return FT_INVALID_PARAMETER;
    Device_t *device = DeviceBySerial(serialNumber);
    if (!device)
        return FT_DEVICE_NOT_FOUND;
    // A device can be open only once, whether here or, as scripted by AddDevice, elsewhere.
    if (device->openElsewhere || device->handle)
        return FT_DEVICE_NOT_OPENED;
    // Handles come from a counter and are not given out again after Close, so a stale handle
    // matches no device.
    device->handle = reinterpret_cast<FT_HANDLE>(m_nextHandle++);
    *handle = device->handle;
    return FT_OK;
}

FT_STATUS FakeFtdiBackend::SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize,
                                            std::uint32_t outTransferSize)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    // The sizes are only recorded; they change nothing in how Read and Write behave.
    return Begin(QStringLiteral("FT_SetUSBParameters"), {inTransferSize, outTransferSize}, handle, &device);
}

FT_STATUS FakeFtdiBackend::SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    // Recorded only: Read and Write return at once whatever the timeouts are.
    return Begin(QStringLiteral("FT_SetTimeouts"), {readTimeoutMs, writeTimeoutMs}, handle, &device);
}

FT_STATUS FakeFtdiBackend::SetLatencyTimer(FT_HANDLE handle, std::uint8_t latencyMs)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    return Begin(QStringLiteral("FT_SetLatencyTimer"), {unsigned(latencyMs)}, handle, &device);
}

FT_STATUS FakeFtdiBackend::SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon,
                                          std::uint8_t xoff)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    // The small integers are widened so that the record holds plain unsigned numbers.
    return Begin(QStringLiteral("FT_SetFlowControl"), {unsigned(flowControl), unsigned(xon), unsigned(xoff)}, handle,
                 &device);
}

FT_STATUS FakeFtdiBackend::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status = Begin(QStringLiteral("FT_SetBaudRate"), {baudRate}, handle, &device);
    // A refused call leaves the former rate, which BaudRate goes on reporting.
    if (status == FT_OK)
        device->baudRate = baudRate;
    return status;
}

FT_STATUS FakeFtdiBackend::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                                  std::uint8_t parity)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    return Begin(QStringLiteral("FT_SetDataCharacteristics"),
                 {unsigned(wordLength), unsigned(stopBits), unsigned(parity)}, handle, &device);
}

FT_STATUS FakeFtdiBackend::GetComPortNumber(FT_HANDLE handle, std::int32_t *portNumber)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status = Begin(QStringLiteral("FT_GetComPortNumber"), {}, handle, &device);
    if (status == FT_OK)
        *portNumber = device->comPortNumber;
    return status;
}

FT_STATUS FakeFtdiBackend::SetEventNotification(FT_HANDLE handle, std::uint32_t eventMask, FT_EVENT event)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status =
        Begin(QStringLiteral("FT_SetEventNotification"), {eventMask, bool(event)}, handle, &device);
    if (status == FT_OK)
    {
        // Replaces any earlier registration. Bytes that are already waiting do not set the new
        // event; only the next QueueReceive does.
        device->eventMask = eventMask;
        device->event = std::move(event);
    }
    return status;
}

FT_STATUS FakeFtdiBackend::GetStatus(FT_HANDLE handle, std::uint32_t *rxBytes, std::uint32_t *txBytes,
                                     std::uint32_t *eventStatus)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status = Begin(QStringLiteral("FT_GetStatus"), {}, handle, &device);
    if (status != FT_OK)
        return status;
    // Each output may be null when the caller does not want it.
    if (rxBytes)
        *rxBytes = std::uint32_t(device->received.size());
    // Write takes its bytes at once, so none are ever waiting to be sent.
    if (txBytes)
        *txBytes = 0;
    // Derived from the buffer, so the flag stays up until the received bytes are read, not merely
    // until the status is asked for.
    if (eventStatus)
        *eventStatus = device->received.isEmpty() ? 0 : FT_EVENT_RXCHAR;
    return FT_OK;
}

FT_STATUS FakeFtdiBackend::GetQueueStatus(FT_HANDLE handle, std::uint32_t *rxBytes)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status = Begin(QStringLiteral("FT_GetQueueStatus"), {}, handle, &device);
    if (status == FT_OK)
        *rxBytes = std::uint32_t(device->received.size()) + device->overstated;
    return status;
}

FT_STATUS FakeFtdiBackend::Read(FT_HANDLE handle, void *buffer, std::uint32_t bytesToRead, std::uint32_t *bytesRead)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    const FT_STATUS status = Begin(QStringLiteral("FT_Read"), {bytesToRead}, handle, &device);
    if (status != FT_OK)
        return status;
    // Does not wait for missing bytes: asked for 10 with 4 waiting, it returns those 4 and FT_OK,
    // and with none waiting it returns 0.
    const auto count = std::uint32_t(std::min<qsizetype>(bytesToRead, device->received.size()));
    if (count > 0)
        std::memcpy(buffer, device->received.constData(), count);
    device->received.remove(0, count);
    *bytesRead = count;
    return FT_OK;
}

FT_STATUS FakeFtdiBackend::Write(FT_HANDLE handle, const void *buffer, std::uint32_t bytesToWrite,
                                 std::uint32_t *bytesWritten)
{
    std::lock_guard lock(m_mutex);
    Device_t *device = nullptr;
    // Copied before the handle is checked, so that the record holds the full data even of a
    // refused write.
    const QByteArray bytes(static_cast<const char *>(buffer), qsizetype(bytesToWrite));
    const FT_STATUS status = Begin(QStringLiteral("FT_Write"), {bytes}, handle, &device);
    if (status != FT_OK)
        return status;
    qsizetype count = bytes.size();
    // With 10 bytes and a limit of 4, Written gains the first 4 and bytesWritten is 4, while the
    // call record shows all 10. The caller has to send the rest itself.
    if (device->writeLimit >= 0)
        count = std::min<qsizetype>(count, device->writeLimit);
    device->written += bytes.left(count);
    *bytesWritten = std::uint32_t(count);
    return FT_OK;
}

FT_STATUS FakeFtdiBackend::Close(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    Record(QStringLiteral("FT_Close"), {});
    // Does not go through Begin, which would refuse an unplugged device with FT_IO_ERROR; its
    // handle must still be closable.
    Device_t *device = DeviceOf(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    FT_STATUS status = FT_OK;
    // A failure set for this call leaves the device open, with its handle and event in place.
    if (Failing(QStringLiteral("FT_Close"), &status))
        return status;
    // Only the handle and the event registration end here. Received bytes, written bytes and the
    // baud rate of an attached device outlast the close and are there when it is opened again.
    device->handle = nullptr;
    device->event.reset();
    device->eventMask = 0;
    // The open handle was all that kept an unplugged device in the list, so its entry goes now.
    if (!device->attached)
    {
        for (qsizetype i = 0; i < m_devices.size(); ++i)
            if (&m_devices[i] == device)
            {
                // The device pointer refers to the entry removed here and must not be used
                // afterwards, not even for another comparison, so the loop ends.
                m_devices.removeAt(i);
                break;
            }
    }
    return FT_OK;
}
} // namespace K7V::Ftdi
