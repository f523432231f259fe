#pragma once

// The debug page (dialog 134): a passive view of the relays, inputs, analogue values, clock
// and station number. It shows what it is given, says which button was pressed, keeps the
// "系统时间" display of the PC clock, and does no I/O.

#include "debug_modbus.h"
#include "state_icon.h"

#include "page_view.h"
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;

namespace Ui {
class CDLG5;
}

namespace velqo {

class CDLG5 final : public PageView {
    Q_OBJECT
public:
    explicit CDLG5(QWidget* parent = nullptr);
    ~CDLG5() override;

    QString stationText() const;
    void setStationText(const QString& text);

    IoState relay(int k) const;
    void setRelay(int k, IoState state);
    IoState input(int n) const;
    void setInput(int n, IoState state);
    QString analogueText(int k) const;
    void setAnalogueText(int k, const QString& text);

    // The six clock edits: year, month, day, hour, minute, second.
    std::array<QString, kClockFieldCount> clockTexts() const;
    void setClockTexts(const std::array<QString, kClockFieldCount>& texts);
    // "系统时间": while checked, the clock edits are read-only and show the PC's local time,
    // renewed every 100 ms.
    bool showsPcClock() const;
    void setShowsPcClock(bool on);

    // The page's own buttons: the sixteen relay buttons, the four "查询", "修改" and the
    // Modbus request's "发送".
    void setButtonsEnabled(bool enabled);

    // The "Modbus请求" group: the function chosen and the texts typed (the values: numbers
    // separated by spaces or commas), and the result table, one row an address.
    quint8 modbusFunction() const;
    void setModbusFunction(quint8 function);
    QString modbusAddressText() const;
    QString modbusCountText() const;
    QString modbusValuesText() const;
    void showModbusResult(const std::vector<CallValue>& values, bool bits);

    // "自动刷新" and its interval in milliseconds.
    bool autoRefresh() const;
    void setAutoRefresh(bool on);
    int autoRefreshIntervalMs() const;

signals:
    void relayPressed(int relay, bool on);
    void readRelaysPressed();
    void readInputsPressed();
    void readAnaloguePressed();
    void readClockPressed();
    void setClockPressed();
    void trendPressed();
    void modbusSendPressed();
    void autoRefreshToggled(bool on);

private:
    void applyPcClock(bool on);
    void showPcClock();
    void applyModbusFunction();

    std::unique_ptr<Ui::CDLG5> ui_;
    std::array<StateIcon*, kRelayCount> relayIcons_{};
    std::array<StateIcon*, kDigitalInputCount> inputIcons_{};
    std::array<QLineEdit*, kAnalogueCount> analogueEdits_{};
    std::array<QLineEdit*, kClockFieldCount> clockEdits_{};
    std::vector<QPushButton*> buttons_;
    QTimer pcClock_; // timer 10000
};

} // namespace velqo
