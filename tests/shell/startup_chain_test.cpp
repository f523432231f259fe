// The start-up chain on a real engine in virtual time: each page's query goes when the one
// before has ended, a give-up ends the chain, and a step the engine is busy for follows the
// exchange that holds it.

#include "engine.h"
#include "hex.h"
#include "manual_scheduler.h"
#include "outcome_texts.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "startup_chain.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velqo;
using velqo::test::hex;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

// Reads of one byte of area 01 at 0x0010, 0x0011, 0x0012: the requests and their good replies.
const QByteArray kRead[] = {hex("4F3F2F1F5F6FFFFE 01 02 1000 0100 B607"),
                            hex("4F3F2F1F5F6FFFFE 01 02 1100 0100 B7FB"),
                            hex("4F3F2F1F5F6FFFFE 01 02 1200 0100 B7BF")};

struct Rig {
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    StartupChain chain{engine, clock};
    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::string> events;
    std::vector<int> silent; // pages whose reads get no reply

    Rig() {
        for (quint16 i = 0; i < 3; ++i)
            pages.push_back(std::make_unique<Page>(
                engine, nullptr,
                [this, i] {
                    return queryExchange({Step{[i] { return readBlock(Area::Params, 0x10 + i, 1); },
                                               nullptr}},
                                         notifier);
                },
                Page::Sequence{}));
        link.responder = [this](const QByteArray& frame) {
            for (int i = 0; i < 3; ++i)
                if (frame == kRead[i] && std::find(silent.begin(), silent.end(), i) == silent.end())
                    link.deliver(readReply(Area::Params, quint16(0x10 + i), hex("2A")), 30);
        };
        QObject::connect(&chain, &StartupChain::stepStarted,
                         [this](int n, int count, const QString& name) {
                             events.push_back(std::to_string(clock.now()) + " step " +
                                              std::to_string(n) + "/" + std::to_string(count) +
                                              " " + name.toStdString());
                         });
        QObject::connect(&chain, &StartupChain::pageRead, [this](Page* p) {
            for (size_t i = 0; i < pages.size(); ++i)
                if (pages[i].get() == p)
                    events.push_back(std::to_string(clock.now()) + " read " + std::to_string(i));
        });
        QObject::connect(&chain, &StartupChain::ended, [this](bool completed) {
            events.push_back(std::to_string(clock.now()) +
                             (completed ? " completed" : " ended"));
        });
    }
    void start() {
        chain.start({{pages[0].get(), "a"}, {pages[1].get(), "b"}, {pages[2].get(), "c"}});
    }
    std::vector<quint64> sentAt() const {
        std::vector<quint64> at;
        for (const auto& s : link.sent)
            at.push_back(s.at);
        return at;
    }
};

TEST(StartupChain, EachQueryGoesWhenTheOneBeforeHasEnded) {
    Rig r;
    r.start();
    r.clock.advance(10000);
    // Each reply 30 ms after its request; the next request 100 ms after the reply's last byte.
    EXPECT_EQ(r.sentAt(), (std::vector<quint64>{0, 130, 260}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.link.sent[i].bytes, kRead[i]);
    EXPECT_EQ(r.events, (std::vector<std::string>{"0 step 1/3 a", "30 read 0", "30 step 2/3 b",
                                                  "160 read 1", "160 step 3/3 c", "290 read 2",
                                                  "290 completed"}));
    EXPECT_TRUE(r.notifier.messages.empty());
    EXPECT_FALSE(r.chain.running());
}

TEST(StartupChain, AGiveUpEndsTheChain) {
    Rig r;
    r.silent = {1};
    r.start();
    r.clock.advance(20000);
    // Page b's five sends, 1.2 s apart; page c is never read.
    EXPECT_EQ(r.sentAt(), (std::vector<quint64>{0, 130, 1330, 2530, 3730, 4930}));
    EXPECT_EQ(r.events.back(), "5030 ended");
    ASSERT_EQ(r.notifier.messages.size(), 1u);
    EXPECT_EQ(r.notifier.messages[0], messages::queryFailed());
}

TEST(StartupChain, AStepTheEngineIsBusyForFollowsTheExchangeThatHoldsIt) {
    Rig r;
    // The user's own read of page c runs when the chain starts.
    ASSERT_TRUE(r.pages[2]->StartQuery());
    r.start();
    r.clock.advance(10000);
    // c's read at 0, its reply at 30; the chain's first step then goes 100 ms after that byte,
    // and the user's exchange counts as no step.
    EXPECT_EQ(r.sentAt(), (std::vector<quint64>{0, 130, 260, 390}));
    EXPECT_EQ(r.link.sent[1].bytes, kRead[0]);
    EXPECT_EQ(r.events, (std::vector<std::string>{"0 step 1/3 a", "30 step 1/3 a", "160 read 0",
                                                  "160 step 2/3 b", "290 read 1", "290 step 3/3 c",
                                                  "420 read 2", "420 completed"}));
}

TEST(StartupChain, StopEndsItSilently) {
    Rig r;
    r.start();
    r.clock.advance(10);
    r.chain.stop();
    r.engine.abort();
    r.clock.advance(10000);
    EXPECT_EQ(r.link.sent.size(), 1u);
    EXPECT_EQ(r.events, (std::vector<std::string>{"0 step 1/3 a"}));
}

} // namespace
