#pragma once

// Port selection and device identification (dialog 129, "选择串口号").

#include "device_link.h"
#include "identification.h"
#include "line_scan.h"
#include "notifier.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class CDLGUart;
}

namespace velqo {

class Engine;
class PortLink;

class CDLGUart final : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QStringList extraPorts;  // ports given on the command line, added to the list
        QString selectPort;      // one of them to select; empty keeps the stored choice
        QString settingsPath;    // the settings file, settingsFilePath()
        bool systemPorts = true; // list the machine's serial ports
        // The machine's serial ports, (name, description) each; empty: Qt's list of them.
        std::function<QList<std::pair<QString, QString>>()> listPorts;
        LinkOptions link;        // the network allowance of tcp:// and rfc2217:// links
        bool offlineButton = false; // "离线编辑": the dialog ends with kOffline
    };

    // The result of "离线编辑": the window without a device.
    static constexpr int kOffline = 2;

    CDLGUart(PortLink& link, Engine& engine, Notifier& notifier, Options options,
             QWidget* parent = nullptr);
    ~CDLGUart() override;

    QString mcuVersion() const { return mcuVersion_; }
    QString userProgramVersion() const { return userProgramVersion_; }
    quint8 station() const { return station_; }
    // A warning for the main window to show once it is up (the user-program version could
    // not be read, but the dialog closed with OK).
    std::optional<Message> pendingMessage() const { return pending_; }
    bool identifying() const;
    bool detecting() const;

    static QStringList baudItems();
    static QStringList formatItems();
    // "9600" and "E-8-1" give "9600,E,8,1".
    static QString settingsText(const QString& baud, const QString& format);
    // The decimal number of the 4th to 6th characters of the port text; 0 without digits.
    static int portNumber(const QString& portText);

    // Starts connecting, as pressing OK does.
    void connectDevice();
    // Stops a running identification or line scan: port closed, the dialog idle.
    void stopIdentifying();
    // Opens the selected port and scans it for the device's line settings, as 自动检测 does;
    // what answered is selected in the lists.
    void detectLine();

protected:
    void reject() override; // the close box ends the dialog with cancel

private:
    void fillLists(const Options& options);
    // The system's ports listed again, the ones given and what is typed or selected kept: a
    // port plugged in appears, one pulled out goes (every 500 ms while idle, and 刷新).
    void refreshPorts();
    QList<std::pair<QString, QString>> systemPorts() const;
    void setIdle(bool idle);
    // Opens the port with the settings text, then calls then; a failure is said in a warning
    // and the dialog is idle again.
    void openPort(const QString& port, const QString& line, std::function<void()> then);
    void onOpenFailed();
    void beginIdentification();
    void cancelIdentification();
    void warmUpGlyphs();
    void onProgress(Identifier::Stage stage, int unanswered);
    void onFinished(const IdentifyResult& result);
    void onScanFinished(const ScanResult& result);
    QString selectedPort() const;
    // Raw TCP: the lists give the far line's timing only, and the note says so.
    void updateLineNote();

    std::unique_ptr<Ui::CDLGUart> ui_;
    Options options_;
    QTimer portWatch_;
    PortLink& link_;
    Engine& engine_;
    Notifier& notifier_;
    QString settingsPath_;
    std::unique_ptr<Identifier> identifier_;
    std::unique_ptr<LineScanner> scanner_;
    QTimer closeTimer_; // timer 1: closes the dialog with OK
    QTimer beginTimer_; // the turn after the port opened: settings file, then the handshake
    std::array<QString, 3> pendingSettings_; // port, baud and format texts to remember
    QString mcuVersion_;
    QString userProgramVersion_;
    quint8 station_ = 0;
    std::optional<Message> pending_;
    std::function<void()> afterOpen_; // an open under way: what follows it
    QStringList addresses_;           // network addresses from the settings file, listed
    bool detectOpening_ = false;      // that open is 自动检测's
};

} // namespace velqo
