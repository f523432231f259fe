#pragma once

// The communication page (dialog 130): a passive view of the three communication blocks. It
// maps its controls to records and back and keeps the page's enable rules; it does no I/O.

#include "comm_block.h"

#include "page_view.h"

#include <memory>

class QLabel;

namespace Ui {
class CDLG1;
}

namespace velqo {

class Notifier;

class CDLG1 final : public PageView {
    Q_OBJECT
public:
    // notifier shows the number edits' bound warnings.
    explicit CDLG1(Notifier& notifier, QWidget* parent = nullptr);
    ~CDLG1() override;

    void intoSnapshot(DeviceSnapshot& s) const override;
    void fromSnapshot(const DeviceSnapshot& s) override;

    CloudRecord cloud() const;
    NetRecord net() const;
    PortRecord port() const;
    // Show a block's record; kNoSelection clears a list. No enable rule runs.
    void showCloud(const CloudRecord& r);
    void showNet(const NetRecord& r);
    void showPort(const PortRecord& r);

    // After a complete query: the rules of the cloud opt-out, automatic IP, both channels and
    // the cloud server, in this order (the last one wins over the first).
    void applyQueryRules();
    // The Modbus address edit shows the station number's low byte.
    void showModbusAddress(const QString& station);

    bool cloudOptOut() const;
    QString stationText() const;
    // The station number typed gives the Modbus address 0: the page says so under it.
    bool broadcastWarningShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyOptOutRule();
    void applyAutoIpRule();
    void applyChannelRule(int channel);
    void applyCloudServerRule();
    void applyServerModeRule(int channel, int index);
    void checkStation();

    std::unique_ptr<Ui::CDLG1> ui_;
    QLabel* broadcastWarning_ = nullptr;
};

} // namespace velqo
