#pragma once

#include "comm_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// The communication page: three reads (cloud, network, ports) and up to eight writes, and the
// values it hands to other pages every 100 ms (the cloud opt-out and the station number).
std::unique_ptr<Page> makeCommPage(Engine& engine, CDLG1* view);

// The set's steps for the view's current values: seven writes for a dotted target address,
// eight when the channel 1 target name is written too.
std::vector<Step> commSetSteps(CDLG1* view);

} // namespace velqo
