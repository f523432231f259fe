// The reconnect's decision on a real engine in virtual time: what is another device, what is
// sent to tell, and what a silent device counts as.

#include "engine.h"
#include "hex.h"
#include "manual_scheduler.h"
#include "outcome_texts.h"
#include "reconnect_check.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velqo;
using velqo::test::hex;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

// The network block read: area 01, 0x009E, 104 bytes.
const QByteArray kNetRead = hex("4F3F2F1F5F6FFFFE 01 02 9E00 6800 B37F");
const QByteArray kMac = hex("001A2B3C4D5E");

// A good reply to it whose block begins with mac.
QByteArray netReply(const QByteArray& mac) {
    return readReply(Area::Params, 0x009E, mac + QByteArray(104 - 6, '\0'));
}

TEST(ReconnectCheck, AnotherModelStationOrMacIsAnotherDevice) {
    const DeviceIdentity before{"M12V21", "W41V10B7706", 3};
    struct Case {
        const char* name;
        DeviceIdentity now;
        QByteArray macBefore;
        QByteArray reply; // to the network block read; empty: none
        bool same;
        int sends;
    };
    const std::vector<Case> cases{
        {"another model", {"M11V21", "W41V10B7706", 3}, kMac, {}, false, 0},
        {"another station", {"M12V21", "W41V10B7706", 4}, kMac, {}, false, 0},
        {"no MAC read before", before, {}, {}, true, 0},
        {"the same MAC", before, kMac, netReply(kMac), true, 1},
        {"another MAC", before, kMac, netReply(hex("001A2B3C4D5F")), false, 1},
        {"no reply: taken for the same", before, kMac, {}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler clock;
        ScriptedLink link{clock};
        RecordingNotifier notifier;
        Engine engine{link, clock};
        link.responder = [&](const QByteArray&) {
            if (!c.reply.isEmpty())
                link.deliver(c.reply, 30);
        };
        std::optional<bool> same;
        checkSameDevice(engine, notifier, before, c.macBefore, c.now,
                        [&](bool s) { same = s; });
        clock.advance(20000);
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(*same, c.same);
        ASSERT_EQ(int(link.sent.size()), c.sends);
        for (const auto& s : link.sent)
            EXPECT_EQ(s.bytes, kNetRead);
        if (c.sends == 5) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0], messages::queryFailed());
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
        EXPECT_FALSE(engine.busy());
    }
}

} // namespace
