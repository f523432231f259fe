#pragma once

// A server record with every field set, as a device that has been set up shows it.

#include "server_block.h"

namespace velqo::test {

inline ServerRecord sampleServer() {
    return {.station = "300",
            .loginFailures = "3",
            .loginInterval = "30",
            .heartbeatFailures = "5",
            .heartbeatInterval = "60",
            .tcp = true,
            .mainIp = "192.168.3.4",
            .mainPort = "8080",
            .mainDomain = "iot.example.com",
            .backup = true,
            .backupIp = "47.98.10.20",
            .backupPort = "9002",
            .backupDomain = QStringLiteral("备用.example.cn")};
}

} // namespace velqo::test
