#include "rtu_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeRtuPage(Engine& engine, CDLG4* view) {
    PageHooks hooks;
    hooks.identified = [view](const DeviceIdentity& device) {
        view->setUserProgramVersion(device.userProgramVersion);
        view->DisableUploadControls();
        if (isB7706Firmware(device.userProgramVersion))
            view->EnableUploadControls();
    };
    hooks.selected = [view] { view->ApplyVersionLock(); };
    return makeBlockPage(
        engine, view, kRtuArea, kRtuOffset, kRtuLength,
        [view](QByteArrayView p) { view->show(decodeRtu(p)); },
        [view] { return encodeRtu(view->cells()); }, std::move(hooks));
}

} // namespace velqo
