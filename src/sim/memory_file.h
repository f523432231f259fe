#pragma once

// The device memory as a readable JSON file:
//   {
//     "mcuVersion": "M12V21",
//     "area01": ["0x0000: 00 00 00 00 00 00 0B 00 00 01 01 00 00 30 39 00", ...],
//     "area02": [...],
//     "area03": [...]
//   }
// Sixteen bytes a line, each line led by its offset. Loading takes any number of bytes per
// line; areas or lines left out keep what the device holds.

#include <QJsonObject>
#include <QString>

namespace velqo::sim {

class Device;

QJsonObject memoryToJson(const Device& device);
bool memoryFromJson(Device& device, const QJsonObject& json, QString* error);

// Written atomically (a reader never sees half a file).
bool saveMemoryFile(const Device& device, const QString& path, QString* error);
bool loadMemoryFile(Device& device, const QString& path, QString* error);

} // namespace velqo::sim
