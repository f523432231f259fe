#pragma once

// The LAN page (dialog 138): a passive view of the LAN block. It maps its controls to a
// LanRecord and back and keeps the channels' read-only rule; it does no I/O.

#include "lan_block.h"
#include "page_view.h"

#include <memory>

namespace Ui {
class CDLG6;
}

namespace velqo {

class Notifier;

class CDLG6 final : public PageView {
    Q_OBJECT
public:
    // notifier shows the warnings of the port edits' bound rule.
    explicit CDLG6(Notifier& notifier, QWidget* parent = nullptr);
    ~CDLG6() override;

    void intoSnapshot(DeviceSnapshot& s) const override;
    void fromSnapshot(const DeviceSnapshot& s) override;

    // The controls' current values; a list without a selection gives kNoSelection.
    LanRecord record() const;
    // Shows a query reply. kNoSelection clears a list; the read-only state is left as it is.
    void show(const LanRecord& record);
    using QWidget::show;

private:
    // The user picked index in a channel's protocol list: "关闭通道" makes the channel's target
    // and port read-only, any other choice editable.
    void applyChannelRule(int channel, int index);

    std::unique_ptr<Ui::CDLG6> ui_;
};

} // namespace velqo
