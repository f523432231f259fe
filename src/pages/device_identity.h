#pragma once

// What identification found out about the device, and the rules that follow from it.

#include <QString>
#include <QtGlobal>

namespace velqo {

struct DeviceIdentity {
    QString mcuVersion;
    QString userProgramVersion;
    quint8 station = 0; // the Modbus station number the handshake read
};

// The model code: the MCU version's first three characters ("M12").
QString modelCode(const QString& mcuVersion);

// M12 devices have the LAN port.
bool hasLanPort(const DeviceIdentity& device);

// "B7706 firmware": W41, W42 or W45 in characters 0..2 and B7706 in characters 5..9 of the
// user-program version. On it the RTU page is edited through its friendly controls.
bool isB7706Firmware(const QString& userProgramVersion);

} // namespace velqo
