// Soak: 10^5 exchanges against the device model on virtual time, with 1% of the sends hit by a
// random fault on the line, in the fast timing and again with the fixed timers (--spec-timing
// alone runs only those). Every fault that leaves no acceptable reply must show as exactly one
// unaccepted send and every other costs none: a write reply is judged on its 14 header bytes,
// so damage past them costs nothing, and the fast timing takes a reply split past the quiet gap
// when it is whole. No reply may be accepted wrongly, and memory must stay flat. Run under ASan
// by `make soak`.

#include "crc.h"
#include "device.h"
#include "engine.h"
#include "outcome_texts.h"
#include "link.h"
#include "manual_scheduler.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define VELQO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELQO_ASAN 1
#endif
#endif
#ifdef VELQO_ASAN
// The sanitizer runtime's own (sanitizer/allocator_interface.h, which gcc does not install).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace velqo;

namespace {

class NullNotifier final : public Notifier {
public:
    void notify(const Message&) override {}
};

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// The bytes the program holds allocated. Under ASan the resident size also holds the freed
// blocks of its quarantine (16 MB in `make soak`) and grows until that is full, so flatness is
// judged on what is allocated and still held.
long liveHeapKb() {
#ifdef VELQO_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return long(mallinfo2().uordblks / 1024);
#endif
}

// The line between the engine and the device: replies come back on virtual time, and a fault
// may strike the reply to a send.
class FaultyLine final : public Link {
public:
    enum Fault { None, Drop, FlipBit, Truncate, WrongHeader, SplitAboveGap, FaultCount };

    FaultyLine(test::ManualScheduler& clock, sim::Device& device, std::mt19937& rng)
        : clock_(clock), device_(device), rng_(rng) {}

    void write(QByteArrayView bytes) override {
        ++sends;
        const bool writeReply = bytes.size() > 9 && bytes[0] == '\x4F' && bytes[9] == '\x01';
        const sim::FeedResult r = device_.feed(bytes, qint64(clock_.now()));
        QByteArray reply;
        for (const sim::Transmission& t : r.out)
            reply += t.bytes;
        const Fault f = std::uniform_int_distribution<int>(0, 99)(rng_) == 0
                            ? Fault(std::uniform_int_distribution<int>(1, FaultCount - 1)(rng_))
                            : None;
        if (f != None)
            ++faults[f];
        // Whether the reply as damaged can still be accepted: a write reply whose 14 header
        // bytes came through whole.
        const auto headerKept = [&](const QByteArray& damaged) {
            return writeReply && damaged.size() >= kWriteHeaderBytes &&
                   damaged.first(kWriteHeaderBytes) == reply.first(kWriteHeaderBytes);
        };
        switch (f) {
        case None:
            deliver(reply, 5);
            break;
        case Drop:
            ++refusable;
            break;
        case FlipBit: {
            QByteArray damaged = reply;
            const int bit = std::uniform_int_distribution<int>(0, int(reply.size()) * 8 - 1)(rng_);
            damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
            refusable += !headerKept(damaged);
            deliver(damaged, 5);
            break;
        }
        case Truncate: { // shorter, with a good CRC over what is left
            const QByteArray damaged = withCrc(reply.left(std::max<qsizetype>(1, reply.size() - 3)));
            refusable += !headerKept(damaged);
            deliver(damaged, 5);
            break;
        }
        case WrongHeader:
            reply[1] = char(reply[1] ^ 0x10);
            ++refusable;
            deliver(withCrc(reply.chopped(2)), 5);
            break;
        case SplitAboveGap:
            // Taken when whole in the fast timing; the fixed timers judge the first half alone.
            refusable += splitCosts;
            deliver(reply.left(reply.size() / 2), 5);
            deliver(reply.mid(reply.size() / 2), 320); // well past the gap after the first read
            break;
        default:
            break;
        }
    }
    QByteArray read(qsizetype max) override {
        QByteArray out;
        while (!pending_.empty() && pending_.front().first <= clock_.now() && out.size() < max) {
            out += pending_.front().second;
            pending_.erase(pending_.begin());
        }
        return out;
    }
    int reachMs(qsizetype bytes) const override { return int((bytes * 10 * 1000 + 115199) / 115200); }
    int quietGapMs() const override { return LineSettings{}.quietGapMs(); }

    static constexpr int kWriteHeaderBytes = 14; // what a write reply is judged on
    bool splitCosts = false; // a reply split past the gap costs a send (the fixed timers)
    long sends = 0;
    long faults[FaultCount] = {};
    long refusable = 0; // the faults that leave no acceptable reply

private:
    // The bytes arrive afterMs from now, and the engine is told so, as a serial port's readyRead
    // tells it.
    void deliver(const QByteArray& bytes, quint64 afterMs) {
        if (bytes.isEmpty())
            return;
        pending_.push_back({clock_.now() + afterMs, bytes});
        clock_.after(int(afterMs), [this] { bytesArrived(); });
    }

    test::ManualScheduler& clock_;
    sim::Device& device_;
    std::mt19937& rng_;
    std::vector<std::pair<quint64, QByteArray>> pending_;
};

// One soak of total exchanges in timing; true when it kept every goal.
bool soak(Timing timing, long total) {
    std::mt19937 rng(20261231);
    test::ManualScheduler clock;
    sim::Device device;
    FaultyLine line(clock, device, rng);
    line.splitCosts = timing == Timing::Fixed;
    NullNotifier notifier;
    Engine engine(line, clock);
    engine.setTiming(timing);
    std::printf("%s\n", timing == Timing::Fast ? "fast timing" : "fixed timers (--spec-timing)");

    long accepted = 0, gaveUp = 0, wrong = 0, reads = 0, writes = 0, modbusReads = 0;
    std::vector<long> rss, heap;
    for (long i = 0; i < total; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
        const quint16 length = quint16(std::uniform_int_distribution<int>(1, 134)(rng));
        const quint16 offset = quint16(std::uniform_int_distribution<int>(0, sim::kParamsSize - length)(rng));
        QByteArray payload(length, '\0');
        for (char& c : payload)
            c = char(rng());
        std::optional<Outcome> outcome;
        QByteArray got;
        Exchange e;
        if (kind == 0) {
            ++reads;
            e = queryExchange({Step{[=] { return readBlock(Area::Params, offset, length); },
                                    [&](QByteArrayView rx) { got = rx.sliced(kHeaderSize, length).toByteArray(); }}}, notifier);
        } else if (kind == 1) {
            ++writes;
            e = setExchange({Step{[=] { return writeBlock(Area::Params, offset, payload); }, nullptr}}, notifier);
        } else {
            ++modbusReads; // coils 0..7 of the device's station
            const quint8 st = quint8(device.memory(1).at(0x0009));
            e = exchangeOf({Step{[=] {
                                     return modbus(st, 0x01, QByteArray::fromHex("00000008"),
                                                   QByteArray(1, char(st)) + QByteArray::fromHex("0101"), 6);
                                 },
                                 [&](QByteArrayView rx) { got = rx.first(6).toByteArray(); }}},
                           kQueryResends);
        }
        const QByteArray before = device.memory(1);
        alsoWhenFinished(e, [&](const Outcome& o) { outcome = o; });
        if (!engine.start(std::move(e))) {
            std::fprintf(stderr, "exchange %ld did not start\n", i);
            return false;
        }
        while (!outcome)
            clock.advance(50);
        clock.advance(400); // stale halves of a split reply have come in and been read
        line.read(kRxFrameSize);
        if (outcome->accepted) {
            ++accepted;
            if (kind == 0 && got != before.mid(offset, length))
                ++wrong;
            if (kind == 1 && device.memory(1).mid(offset, length) != payload)
                ++wrong;
            if (kind == 2 && (got.size() != 6 || quint8(got[2]) != 1))
                ++wrong;
        } else {
            ++gaveUp;
        }
        if ((i + 1) % (total / 10) == 0) {
            rss.push_back(residentKb());
            heap.push_back(liveHeapKb());
        }
    }
    long faults = 0;
    for (int f = 1; f < FaultyLine::FaultCount; ++f)
        faults += line.faults[f];
    const long unaccepted = line.sends - accepted;
    const long growth = heap.size() >= 2 ? heap.back() - heap[heap.size() - 2] : 0;
    // Under a byte an exchange over the last tenth, and never under 16 kB, a step the
    // allocator's own pools may take. An exchange that kept even an 8-byte QByteArray would
    // hold 47 kB more every thousand exchanges.
    const long goalKb = std::max(16L, total / 10 / 1024);

    std::printf("exchanges %ld (reads %ld, writes %ld, Modbus reads %ld): accepted %ld, gave up %ld\n",
                total, reads, writes, modbusReads, accepted, gaveUp);
    std::printf("sends %ld; faults injected %ld (drop %ld, bit flip %ld, truncated with good CRC %ld, "
                "wrong header %ld, split above the gap %ld)\n",
                line.sends, faults, line.faults[1], line.faults[2], line.faults[3], line.faults[4],
                line.faults[5]);
    std::printf("unaccepted sends %ld: %s the %ld faults that leave no acceptable reply (goal: "
                "equal)\n",
                unaccepted, unaccepted == line.refusable ? "equal to" : "NOT equal to",
                line.refusable);
    std::printf("wrong accepts %ld (goal 0)\n", wrong);
    std::printf("resident memory by tenths (kB):");
    for (long kb : rss)
        std::printf(" %ld", kb);
    std::printf("\nheap held by tenths (kB):");
    for (long kb : heap)
        std::printf(" %ld", kb);
    std::printf("\nheap held grew %ld kB in the last tenth (goal < %ld kB)\n", growth, goalKb);
    const bool ok = unaccepted == line.refusable && wrong == 0 && growth < goalKb;
    std::printf("%s\n\n", ok ? "soak: passed" : "soak: FAILED");
    return ok;
}

} // namespace

// velqo-soak [EXCHANGES] [--spec-timing]: the fast timing, then the fixed timers; with
// --spec-timing the fixed timers only.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long total = 100000;
    bool fixedOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--spec-timing") == 0)
            fixedOnly = true;
        else
            total = std::atol(argv[i]);
    }
    if (total < 10) {
        std::fprintf(stderr, "velqo-soak: at least 10 exchanges\n");
        return 2;
    }
    bool ok = fixedOnly || soak(Timing::Fast, total);
    ok = soak(Timing::Fixed, total) && ok;
    return ok ? 0 : 1;
}
