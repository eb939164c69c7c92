#pragma once

#include "Scanner.h"

namespace K7V
{
/// Discovery of devices behind FTDI USB serial converters: on every tick it lists the attached
/// converters and reports each one, except one held open by another program, as a USB connector
/// (id: description "::" serial number, 115200 baud) with the 104-byte device node as payload.
/// It opens nothing and does not look at what stands behind the converter. Lives on its owner's
/// thread.
class UsbScanner : public Scanner
{
    Q_OBJECT

public:
    explicit UsbScanner(QObject *pParent);
    ~UsbScanner() override;

    void Scan() override;
};
} // namespace K7V
