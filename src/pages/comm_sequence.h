#pragma once

#include "comm_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// The communication page, run by its table: three reads (cloud, network, ports) and seven
// writes, eight when the channel 1 target name is written too; and the
// values it hands to other pages every 100 ms (the cloud opt-out and the station number).
std::unique_ptr<Page> makeCommPage(Engine& engine, CDLG1* view);

} // namespace velqo
