#include "identification.h"

#include "link.h"

#include "engine.h"
#include "frames.h"
#include "modbus_map.h"
#include "scheduler.h"
#include "station.h"
#include "text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIdentify, "velqo.link.identify", QtWarningMsg)

namespace velqo {
namespace {

constexpr quint16 kStationOffset = kModbusAddressOffset; // the Modbus address, its low byte
constexpr quint16 kStationLength = 1;
constexpr quint16 kUserVersionOffset = 0x0000;
constexpr quint16 kUserVersionLength = 18;

// A wrong user-program reply after at most this many sends restarts the read; later it ends it.
constexpr int kUserVersionRestartSends = 3;

constexpr int kCodeChars = 3;
constexpr int kCodeStride = 4; // a code and one separator
const QString kDefaultCodes = QStringLiteral("M11,M12,M14");

} // namespace

Request stationQuery() {
    return readBlock(Area::Params, kStationOffset, kStationLength);
}

quint8 stationInReply(QByteArrayView reply) {
    return reply.size() > kHeaderSize ? quint8(reply[kHeaderSize]) : 0;
}

QStringList Identifier::acceptedCodes(const QString& setting) {
    const QString& s = setting.isEmpty() ? kDefaultCodes : setting;
    QStringList codes;
    for (qsizetype pos = 0;; pos += kCodeStride) {
        const QString code = s.mid(pos, kCodeChars);
        if (code.isEmpty())
            break;
        codes.append(code);
    }
    return codes;
}

bool Identifier::acceptsMcu(const QString& mcuVersion, const QStringList& codes) {
    if (mcuVersion.size() < kCodeChars)
        return false;
    return codes.contains(mcuVersion.left(kCodeChars));
}

Identifier::Identifier(Engine& engine, QString acceptedCodesSetting, QObject* parent)
    : QObject(parent), engine_(engine), held_(engine), codes_(acceptedCodes(acceptedCodesSetting)) {
}

Identifier::~Identifier() {
    stop();
}

bool Identifier::start() {
    if (running_ || !held_.acquire())
        return false;
    running_ = true;
    result_ = IdentifyResult{};
    writeMismatches_ = 0;
    lastException_.reset();
    engine_.countIdleBytesFromNow();
    lastSend_ = engine_.scheduler().now();
    begin(Stage::StationNumber);
    return true;
}

void Identifier::stop() {
    if (!running_)
        return;
    running_ = false;
    held_.stop();
}

void Identifier::begin(Stage stage) {
    stage_ = stage;
    sends_ = 0;
    fullSize_ = 0;
    switch (stage) {
    case Stage::StationNumber: {
        const Request station = stationQuery();
        request_ = station.frame;
        expected_ = station.replyPrefix;
        fullSize_ = station.replySize;
        break;
    }
    case Stage::ModbusWrite: {
        // The handshake register set to zero; the reply echoes station, function, address and
        // quantity.
        const ModbusItem& r = kHandshakeRegister;
        const Request write = modbusWrite(result_.station, r.write, r.start, r.quantity,
                                          QByteArray(modbusDataBytes(r.write, r.quantity), '\0'));
        request_ = write.frame;
        expected_ = write.replyPrefix;
        break;
    }
    case Stage::Identity:
        request_ = identityQuery();
        expected_ = request_;
        break;
    case Stage::UserProgramVersion:
        request_ = readRequest(Area::UserProgram, kUserVersionOffset, kUserVersionLength);
        expected_ = expectedReplyHeader(Area::UserProgram, Command::ReadReply, kUserVersionOffset,
                                        kUserVersionLength);
        fullSize_ = kHeaderSize + kUserVersionLength + kCrcSize;
        break;
    }
    if (endIfBusy())
        return;
    // Input already pending (a late reply to an earlier request) is judged before any send.
    engine_.gather([this] { gathered(); });
}

bool Identifier::endIfBusy() {
    const quint64 now = engine_.scheduler().now();
    if (now < lastSend_ + quint64(kLongestQuietWaitMs) || now >= engine_.quietUntil())
        return false;
    engine_.recordEvent(TrafficEvent::LineBusy, sends_ + 1, sendLimit());
    result_.lineBusy = engine_.idleBytes(int(now - lastSend_));
    finish(IdentifyResult::Status::LineBusy);
    return true;
}

void Identifier::sendRequest() {
    // Fast timing: 100 ms after the last byte of the previous reply.
    if (endIfBusy())
        return;
    held_.whenQuiet([this] { sendNow(); }, lastSend_ + quint64(kLongestQuietWaitMs),
                    [this] { endIfBusy(); });
}

void Identifier::sendNow() {
    if (sends_ > 0)
        engine_.recordEvent(TrafficEvent::Resend, sends_ + 1, sendLimit());
    engine_.send(request_, sends_ + 1, sendLimit());
    lastSend_ = engine_.scheduler().now();
    ++sends_;
    // The request goes again when the 600 ms wait has passed without its reply, and over a
    // network the link's allowance after it.
    held_.awaitReply(Request{request_, expected_, Request::Check::HeaderAndCrc, fullSize_},
                     kIdentifyWaitMs + engine_.link().reachMs(0), [this] { gathered(); });
    // Last: a receiver may stop or destroy this identifier.
    emit progress(stage_, sends_ - 1);
}

int Identifier::sendLimit() const {
    return stage_ == Stage::UserProgramVersion ? kUserVersionSends : 0;
}

void Identifier::gathered() {
    if (engine_.rxCount() > 0) {
        judge();
        return;
    }
    if (sends_ > 0) // a gather before the first send only looks for stale bytes
        engine_.recordEvent(TrafficEvent::NoReply, sends_, sendLimit());
    if (stage_ == Stage::UserProgramVersion && sends_ >= kUserVersionSends) {
        engine_.recordEvent(TrafficEvent::GaveUp, sends_, sendLimit());
        finish(IdentifyResult::Status::UserVersionMissing);
        return;
    }
    sendRequest();
}

namespace {

// Received text from pos up to a zero byte or the end of the received bytes.
QString receivedText(const Engine& engine, qsizetype pos, int maxChars) {
    const QByteArrayView rx = engine.received();
    if (rx.size() <= pos)
        return {};
    return fromAnsiZ(rx.sliced(pos)).left(maxChars);
}

} // namespace

void Identifier::judge() {
    // The two block reads are judged as every read reply: a station read with a damaged byte
    // would name another station for the Modbus write, a cut user-program read half a version.
    // The Modbus echo and the identity reply are judged on their leading bytes.
    Verdict verdict = Verdict::None;
    if (fullSize_ > 0) {
        // Bytes after a whole reply (a late reply to the send before, gathered with it) are
        // left unjudged, as the handshake always left them.
        verdict = judgeReply(Request{request_, expected_, Request::Check::HeaderAndCrc, fullSize_},
                             engine_.rxFrame(), qMin(engine_.rxCount(), fullSize_));
    } else if (replyBeginsWith(engine_.rxFrame(), engine_.rxCount(), expected_)) {
        verdict = Verdict::Accepted;
    } else {
        // A refusal of the Modbus write is named by its exception code.
        quint8 code = 0;
        verdict = stage_ == Stage::ModbusWrite &&
                          judgeReply(Request{request_, expected_}, engine_.rxFrame(),
                                     engine_.rxCount(), &code) == Verdict::Exception
                      ? Verdict::Exception
                      : Verdict::WrongHeader;
        if (verdict == Verdict::Exception)
            lastException_ = code;
    }
    const bool ok = verdict == Verdict::Accepted;
    if (!ok)
        qCDebug(lcIdentify) << stage_ << "reply not accepted," << engine_.rxCount() << "bytes,"
                            << sends_ << "sends";
    if (!ok && sends_ == 0)
        engine_.recordUnexpected(); // pending before any send of this attempt: nobody's reply
    else
        engine_.recordReceived(verdict, verdict == Verdict::Exception ? *lastException_ : 0);
    switch (stage_) {
    case Stage::StationNumber:
        if (!ok) {
            begin(Stage::StationNumber);
            return;
        }
        result_.station = stationInReply(engine_.rxFrame());
        writeMismatches_ = 0;
        if (result_.station == 0) {
            // A write to Modbus address 0 is carried out by every slave on the bus and answered
            // by none: it is never sent.
            result_.modbusWriteSkipped = true;
            engine_.recordEvent(TrafficEvent::Skipped, 0, 0);
            begin(Stage::Identity);
            return;
        }
        begin(Stage::ModbusWrite);
        return;
    case Stage::ModbusWrite:
        if (ok) {
            begin(Stage::Identity);
        } else if (++writeMismatches_ >= kModbusWriteMismatches) {
            begin(Stage::StationNumber);
        } else {
            begin(Stage::ModbusWrite);
        }
        return;
    case Stage::Identity:
        if (!ok) {
            begin(Stage::Identity);
            return;
        }
        result_.mcuVersion = receivedText(engine_, kIdentitySize, kMcuVersionChars);
        result_.acceptedCodes = codes_;
        if (!acceptsMcu(result_.mcuVersion, codes_)) {
            finish(IdentifyResult::Status::McuRejected);
            return;
        }
        begin(Stage::UserProgramVersion);
        return;
    case Stage::UserProgramVersion:
        if (ok) {
            result_.userProgramVersion = receivedText(engine_, kHeaderSize, kUserVersionChars);
            finish(IdentifyResult::Status::Identified);
        } else if (sends_ <= kUserVersionRestartSends) {
            // Wrong bytes early in the attempt (or stale ones before any send): start over.
            begin(Stage::UserProgramVersion);
        } else {
            finish(IdentifyResult::Status::UserVersionUnreadable);
        }
        return;
    }
}

void Identifier::finish(IdentifyResult::Status status) {
    running_ = false;
    result_.status = status;
    if (status != IdentifyResult::Status::Identified)
        result_.userProgramVersion.clear();
    held_.release();
    // A copy: a receiver may destroy this identifier.
    const IdentifyResult result = result_;
    emit finished(result);
}

} // namespace velqo
