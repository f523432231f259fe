#pragma once

// Following a device whose line a write has just moved: the identity query is sent on each
// line in turn, the old line first, for a few rounds (the device may take a moment before it
// listens on its new line); the port is then reopened on the line that answered and the device
// identified there with the whole handshake, within a limit. A state machine on the engine's
// primitives, like the line scan it runs.

#include "identification.h"
#include "line_scan.h"
#include "line_settings.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace velqo {

// Rounds over the lines: at 115200 baud each try waits 103 ms plus the 100 ms quiet after a
// reply, so five rounds of two lines give the device about 2 s to come up on its new line.
inline constexpr int kFollowRounds = 5;
// The handshake on the line found; it answered the identity query just before.
inline constexpr int kFollowIdentifyMs = 5000;

struct FollowResult {
    enum class Status {
        Followed,      // identified on line
        NotFound,      // no line answered
        ReopenFailed,  // the port could not be opened again on line (error says why)
        NotIdentified, // line answered the query, the handshake did not complete
    };
    Status status = Status::NotFound;
    LineSettings line;       // the line that answered
    IdentifyResult identity; // Followed
    QString error;
};

class LineFollower final : public QObject {
    Q_OBJECT
public:
    // Puts the open port on a line for one try; false when it refuses the line.
    using Apply = std::function<bool(const LineSettings&)>;
    // Closes the link and opens it again on the line; done gets the reason it did not open
    // (empty: opened). It may come on a later turn of the event loop.
    using Reopen =
        std::function<void(const LineSettings&, std::function<void(const QString& error)> done)>;

    // lines: what to try, the old line first. acceptedCodes: the "单片机"/"版本" setting.
    LineFollower(Engine& engine, std::vector<LineSettings> lines, Apply tryLine, Reopen reopen,
                 QString acceptedCodes, QObject* parent = nullptr);
    ~LineFollower() override;

    // False (nothing done) when running or the engine is busy.
    bool start();
    // Ends at once; nothing is emitted after it.
    void stop();
    bool running() const { return running_; }

signals:
    // Before each try: the line, its place and the count (as the line scan says it).
    void trying(const velqo::LineSettings& line, int number, int count);
    void finished(const velqo::FollowResult& result);

private:
    void scanned(const ScanResult& r);
    void reopened(const QString& error);
    void identified(const IdentifyResult& r);
    void finish(FollowResult::Status status);

    Engine& engine_;
    std::vector<LineSettings> lines_;
    Apply tryLine_;
    Reopen reopen_;
    QString codes_;
    std::unique_ptr<LineScanner> scanner_;
    std::unique_ptr<Identifier> identifier_;
    quint64 limitTimer_ = 0;
    bool running_ = false;
    bool holding_ = false; // the engine is held while the link reopens
    FollowResult result_;
};

} // namespace velqo
