#pragma once

// The identification handshake after the port has opened, as a state machine on the caller's
// event loop (no thread, no sleeping):
//   1. station number: read area 01 offset 0x0009 length 1; the station is reply byte 14;
//   2. Modbus write of the handshake register (modbus_map.h) = 0 to that station; the reply
//      echoes 6 bytes;
//   3. identity query; the MCU version follows the 9 echoed bytes;
//   4. the MCU version's first three characters must be one of the accepted codes;
//   5. user-program version: read area 03 offset 0 length 18, at most 5 sends.
// Each request waits for its reply the same way: judge what is pending first; if nothing was,
// send, wait 600 ms, gather, and resend until bytes come. With fast timing a reply is judged
// as soon as it is whole, a request goes out 100 ms after the last reply, and the 600 ms wait
// is the deadline for the resend. The two block reads (steps 1 and 5) are judged as every read
// reply is (their whole size, header and CRC); the Modbus echo and the identity reply on their
// leading bytes. A station whose low byte is 0 has Modbus address 0, the broadcast address
// every slave on a bus carries out: step 2 is skipped for it (and says so in the traffic).
// A line that never goes quiet for kLongestQuietWaitMs after a send (another master polling)
// ends the handshake as LineBusy.

#include "engine.h"
#include "held_engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo {

inline constexpr int kIdentifyWaitMs = 600;
// Sends of the user-program version read before it counts as unanswered.
inline constexpr int kUserVersionSends = 5;
// Non-matching replies in a row to the Modbus write before the station is read again.
inline constexpr int kModbusWriteMismatches = 5;
inline constexpr int kMcuVersionChars = 6;
inline constexpr int kUserVersionChars = 18;

struct IdentifyResult {
    enum class Status {
        Identified,            // both versions read: close the dialog with OK
        UserVersionMissing,    // no reply to 5 sends: close with OK, empty version, then warn
        McuRejected,           // MCU code not accepted: warn, dialog idle, port stays open
        UserVersionUnreadable, // a wrong reply after the 4th or 5th send: warn, dialog idle
        LineBusy,              // the line never went quiet enough to send: warn, dialog idle
    };
    Status status = Status::Identified;
    quint8 station = 0; // the station number's low byte, its Modbus address
    // The station's Modbus address is 0 (the broadcast address): the write of the handshake
    // register was not sent.
    bool modbusWriteSkipped = false;
    std::optional<LineBusy> lineBusy; // with LineBusy
    QString mcuVersion;               // at most 6 characters
    QString userProgramVersion;       // at most 18 characters, empty unless Identified
    QStringList acceptedCodes;        // the codes the MCU version was checked against
};

// Step 1 on its own, as an exchange can run it: the station-number read and the station in its
// reply (reply byte 14, the block's one byte).
Request stationQuery();
quint8 stationInReply(QByteArrayView reply);

class Identifier final : public QObject {
    Q_OBJECT
public:
    enum class Stage { StationNumber, ModbusWrite, Identity, UserProgramVersion };
    Q_ENUM(Stage)

    // acceptedCodesSetting: the "单片机"/"版本" value; empty stands for "M11,M12,M14".
    // The engine must outlive the identifier.
    Identifier(Engine& engine, QString acceptedCodesSetting, QObject* parent = nullptr);
    ~Identifier() override; // stops a running handshake

    // Acquires the engine and starts at step 1. False (nothing done) when already running or
    // the engine is busy.
    bool start();
    // Cancels the pending wait or gather and releases the engine; nothing is emitted after it.
    void stop();
    bool running() const { return running_; }
    Stage stage() const { return stage_; }
    // The code of the last Modbus exception the handshake register's write got, if any since
    // the start.
    std::optional<quint8> lastException() const { return lastException_; }

    // 3-character codes at character positions 0, 4, 8, ... up to the first empty one.
    static QStringList acceptedCodes(const QString& setting);
    // The first three characters of the version equal one of the codes.
    static bool acceptsMcu(const QString& mcuVersion, const QStringList& codes);

signals:
    // At every send: what is asked for, and how many sends of it went unanswered before.
    void progress(Identifier::Stage stage, int unansweredSends);
    // Once per start, unless stopped.
    void finished(const IdentifyResult& result);

private:
    void begin(Stage stage);
    void sendRequest();
    void sendNow();
    void gathered();
    int sendLimit() const; // the most sends of this stage's request, 0 when none
    void judge();
    void finish(IdentifyResult::Status status);
    // The line has not been quiet since the last send for kLongestQuietWaitMs: ends as LineBusy.
    bool endIfBusy();

    Engine& engine_;
    HeldEngine held_;
    QStringList codes_;

    bool running_ = false;
    Stage stage_ = Stage::StationNumber;
    QByteArray request_;
    QByteArray expected_; // the prefix an accepted reply begins with
    int fullSize_ = 0;    // the least size of an accepted reply; 0 for the prefix alone
    int sends_ = 0;       // sends of this attempt, all unanswered so far
    int writeMismatches_ = 0;
    quint64 lastSend_ = 0; // when the last request was sent (or the handshake began)
    std::optional<quint8> lastException_;
    IdentifyResult result_;
};

} // namespace velqo
