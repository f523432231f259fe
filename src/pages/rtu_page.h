#pragma once

// The RTU page (dialog 133): the 40-cell grid of the RTU block and the friendly controls that
// show its named bytes. It displays what the mirroring model says and does no I/O.

#include "page_view.h"
#include "rtu_model.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;

namespace Ui {
class CDLG4;
}

namespace velqo {

class Notifier;

class CDLG4 final : public PageView {
    Q_OBJECT
public:
    // notifier shows the warnings of the edits' bound rule.
    explicit CDLG4(Notifier& notifier, QWidget* parent = nullptr);
    ~CDLG4() override;

    void intoSnapshot(DeviceSnapshot& s) const override;
    void fromSnapshot(const DeviceSnapshot& s) override;
    void follow(QWidget* changed) override;

    // The grid's texts, from which a set builds the block.
    RtuCells cells() const;
    RtuControls controls() const;
    // Shows a query reply: the cells set in turn, the friendly controls following.
    void show(const RtuCells& cells);
    using QWidget::show;

    // The user-program version that ApplyVersionLock judges.
    void setUserProgramVersion(const QString& version) { userProgramVersion_ = version; }
    // The eight friendly controls off or on again.
    void DisableUploadControls();
    void EnableUploadControls();
    // On B7706 firmware the grid becomes read-only (disabled) for good; the mirroring keeps it
    // current.
    void ApplyVersionLock();

private:
    QList<QWidget*> uploadControls() const;
    void cellChanged(int cell);
    void controlChanged(RtuControl control);
    // Writes the controls whose value differs from next; the writes mirror nothing.
    void display(const RtuControls& next);

    std::unique_ptr<Ui::CDLG4> ui_;
    std::array<QLineEdit*, kRtuLength> cells_{};
    // Each friendly control and what it is to the mirroring.
    std::vector<std::pair<QWidget*, RtuControl>> friendly_;
    QString userProgramVersion_;
    bool displaying_ = false;
};

} // namespace velqo
