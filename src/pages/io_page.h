#pragma once

// The IO page (dialog 132): a passive view of the IO block. It maps its sixteen lists to an
// IoRecord and back and keeps the type rule; it does no I/O.

#include "io_block.h"
#include "page_view.h"

#include <memory>

class QComboBox;

namespace Ui {
class CDLG3;
}

namespace velqo {

class CDLG3 final : public PageView {
    Q_OBJECT
public:
    explicit CDLG3(QWidget* parent = nullptr);
    ~CDLG3() override;

    void intoSnapshot(DeviceSnapshot& s) const override;
    void fromSnapshot(const DeviceSnapshot& s) override;

    // The lists' selection indexes, disabled range lists included; kNoSelection where a list
    // has none.
    IoRecord record() const;
    // Shows a query reply, then applies the type rule to IN0..IN7 in this order.
    void show(const IoRecord& record);
    using QWidget::show;

private:
    // Input's range list follows its type: enabled for "模拟量"; otherwise disabled and, except
    // for IN0, reset to "请选择".
    void applyTypeRule(int input);

    std::unique_ptr<Ui::CDLG3> ui_;
    std::array<QComboBox*, kIoInputs> types_{};
    std::array<QComboBox*, kIoInputs> ranges_{};
    bool showing_ = false;
};

} // namespace velqo
