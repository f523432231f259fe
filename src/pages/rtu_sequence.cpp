#include "rtu_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeRtuPage(Engine& engine, Notifier& notifier, CDLG4* view) {
    PageHooks hooks;
    hooks.identified = [view](const DeviceIdentity& device) {
        view->setUserProgramVersion(device.userProgramVersion);
        view->DisableUploadControls();
        if (isB7706Firmware(device.userProgramVersion))
            view->EnableUploadControls();
    };
    hooks.selected = [view] { view->ApplyVersionLock(); };
    return makeTablePage<RtuCells>(
        engine, notifier, view, kRtuTable, {[view] { return view->cells(); },
                                 [view](const RtuCells& r, std::size_t) { view->show(r); }},
        std::move(hooks));
}

} // namespace velqo
