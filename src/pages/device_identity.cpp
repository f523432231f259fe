/*
 * Derives the model code, the LAN port rule and the firmware series by slicing version strings;
 * text too short for a slice fails the comparison.
 */
#include "device_identity.h"

namespace velqo {

QString modelCode(const QString& mcuVersion) { return mcuVersion.left(3); }

bool hasLanPort(const DeviceIdentity& device) {
    return modelCode(device.mcuVersion) == QLatin1String("M12");
}

bool isB7706Firmware(const QString& v) {
    const QStringView series = QStringView(v).left(3);
    return (series == u"W41" || series == u"W42" || series == u"W45") &&
           QStringView(v).mid(5, 5) == u"B7706";
}

} // namespace velqo
