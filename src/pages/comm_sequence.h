#pragma once

#include "comm_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// What the communication page shares with the other pages every 100 ms: "不使用澜序云" (passed
// on when it changes; it locks or unlocks the server page's fields) and the station number's
// text (the debug page follows it).
inline constexpr SyncKey<bool> kCloudOptOutShared{"cloudOptOut", true};
inline constexpr SyncKey<QString> kStationShared{"station"};

// The communication page, run by its table: three reads (cloud, network, ports) and seven
// writes, eight when the channel 1 target name is written too; and the
// values it hands to other pages every 100 ms (the cloud opt-out and the station number).
std::unique_ptr<Page> makeCommPage(Engine& engine, Notifier& notifier, CDLG1* view);

} // namespace velqo
