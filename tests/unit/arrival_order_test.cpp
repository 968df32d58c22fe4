// Datagrams read from several sockets, put back in the order they reached
// the host: what is handed on when, and in which order.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArrivalOrder.h"

namespace {

// Plays scripted reading passes into an ArrivalOrder and checks which datagrams come out, and in
// what order. For each pass the datagrams are added, PassDone reports the pass's two times, and
// FrontReady and TakeFront then drain what may go. All times are plain nanosecond numbers passed
// in by the tests, so nothing sleeps and a limit can be hit to the nanosecond. The later tests
// call the object directly for the ready time and cutting, and push a long stream through it.
constexpr int64_t kMs = 1000000;
constexpr int64_t kSettle = ArrivalOrder::kSettleNs;

struct Read {
    std::string text;  // the datagram, which also names it
    // 0 stands for a missing stamp in the cases below and sorts ahead of real ones.
    int64_t stampNs;
};

// One pass of reading: the datagrams it took, when it ended, and when every
// socket had last been seen empty.
struct Pass {
    std::vector<Read> reads;
    // The settling time of datagrams read in this pass counts from here, not from their stamps.
    int64_t endedNs;
    // May lie before endedNs, or stay the same from pass to pass while some socket has not been
    // seen empty.
    int64_t seenEmptyNs;
};

// Runs the passes and takes whatever is ready after each.
std::vector<std::string> HandedOn(ArrivalOrder& order, const std::vector<Pass>& passes)
{
    std::vector<std::string> out;
    for (const Pass& pass : passes) {
        for (const Read& r : pass.reads) {
            sockaddr_in sender = {};
            sender.sin_addr.s_addr = htonl(0xC000020B);
            order.Add(reinterpret_cast<const unsigned char*>(r.text.data()), r.text.size(), sender,
                      3, r.stampNs);
        }
        // Has to follow the Add calls, since it gives the datagrams just added the time their
        // settling starts from.
        order.PassDone(pass.endedNs, pass.seenEmptyNs);
        // Only the front is asked about: one that is not ready holds back those behind it, even if
        // their own settling is over.
        while (order.FrontReady(pass.endedNs)) {
            unsigned char bytes[64];
            sockaddr_in sender;
            unsigned arrival = 0;
            size_t length = order.TakeFront(bytes, sizeof bytes, &sender, &arrival);
            out.emplace_back(reinterpret_cast<char*>(bytes), length);
        }
    }
    return out;
}

struct Case {
    const char* what;
    std::vector<Pass> passes;
    std::vector<std::string> handedOn;
};

TEST(ArrivalOrder, DatagramsGoOnByArrivalOnceNothingEarlierCanStillCome)
{
    // Each case is a list of passes {reads, endedNs, seenEmptyNs} and the texts handed on over all
    // of them. The first two differ by one nanosecond: read in a pass that ended at 1 ms,
    // datagrams stay while the sockets were last seen empty at 1 ms + kSettle - 1, and go at 1 ms
    // + kSettle.
    const Case cases[] = {
        {"datagrams wait until every socket was seen empty the settling time after their read",
         {{{{"a", 10}, {"b", 20}}, 1 * kMs, 1 * kMs}, {{}, 4 * kMs, 1 * kMs + kSettle - 1}},
         {}},
        {"then they go on in stamp order, though read from the sockets out of it",
         {{{{"b", 20}, {"a", 10}, {"c", 30}}, 1 * kMs, 1 * kMs}, {{}, 4 * kMs, 1 * kMs + kSettle}},
         {"a", "b", "c"}},
        {"a socket not seen empty since holds everything back",
         {{{{"a", 10}}, 1 * kMs, kMs / 2}, {{}, 9 * kMs, kMs / 2}},
         {}},
        {"but not for longer than the longest hold",
         {{{{"a", 10}}, 1 * kMs, kMs / 2}, {{}, 1 * kMs + ArrivalOrder::kLongestHoldNs, kMs / 2}},
         {"a"}},
        {"a later pass's earlier stamp goes before those not yet handed on",
         {{{{"b", 20}}, 1 * kMs, 1 * kMs}, {{{"a", 10}}, 3 * kMs, 2 * kMs},
          {{}, 4 * kMs, 1 * kMs + kSettle}, {{}, 6 * kMs, 3 * kMs + kSettle}},
         {"a", "b"}},
        {"and waits with them: the earliest held goes first or none does",
         {{{{"b", 20}}, 1 * kMs, 1 * kMs}, {{{"a", 10}}, 4 * kMs, 1 * kMs + kSettle}},
         {}},
        {"equal stamps and missing ones keep the order they were read in",
         {{{{"x", 0}, {"y", 0}, {"p", 5}, {"q", 5}}, 1 * kMs, 1 * kMs}, {{}, 4 * kMs, 1 * kMs + kSettle}},
         {"x", "y", "p", "q"}},
        {"what a pass read while older ones went on waits for its own settling",
         {{{{"a", 10}}, 1 * kMs, 1 * kMs}, {{{"b", 20}}, 4 * kMs, 1 * kMs + kSettle},
          {{}, 7 * kMs, 4 * kMs + kSettle}},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        ArrivalOrder order;
        EXPECT_EQ(HandedOn(order, c.passes), c.handedOn) << c.what;
    }
}

TEST(ArrivalOrder, HeldDatagramsSayWhenTheyAreReadyAndAreCutToTheRoomGiven)
{
    ArrivalOrder order;
    EXPECT_TRUE(order.Empty());
    // With nothing held there is no front, and asking must simply give false.
    EXPECT_FALSE(order.FrontReady(0));
    sockaddr_in sender = {};
    sender.sin_addr.s_addr = htonl(0xC000020C);
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    order.Add(bytes, sizeof bytes, sender, 7, 50);
    order.PassDone(3 * kMs, 2 * kMs);
    EXPECT_FALSE(order.Empty());
    // Counted from the pass's end at 3 ms; neither the stamp 50 nor the 2 ms at which the sockets
    // were seen empty enters into it.
    EXPECT_EQ(order.FrontReadyFrom(), 3 * kMs + kSettle);
    order.PassDone(6 * kMs, 3 * kMs + kSettle);
    ASSERT_TRUE(order.FrontReady(6 * kMs));

    // Smaller than the six bytes held, so TakeFront has to cut.
    unsigned char into[4] = {};
    sockaddr_in from = {};
    unsigned arrival = 0;
    EXPECT_EQ(order.TakeFront(into, sizeof into, &from, &arrival), 4u);
    EXPECT_EQ(std::vector<unsigned char>(into, into + 4), std::vector<unsigned char>({1, 2, 3, 4}));
    EXPECT_EQ(from.sin_addr.s_addr, sender.sin_addr.s_addr);
    EXPECT_EQ(arrival, 7u);
    // The two bytes that did not fit are gone with their datagram; they do not stay for another
    // TakeFront.
    EXPECT_TRUE(order.Empty());
}

TEST(ArrivalOrder, AStreamOfThousandsKeepsItsOrderAcrossManyPasses)
{
    // Three sockets take turns, each in its own order; every pass reads a
    // stretch of the stream, and what went on before is let go on the way.
    ArrivalOrder order;
    std::vector<std::string> expected;
    std::vector<Pass> passes;
    const int perPass = 600;
    for (int p = 0; p < 10; ++p) {
        // Pass p's datagrams are settled from (p + 1) * kSettle + 1. The next pass saw the sockets
        // empty one nanosecond too early for that, so by settling they go on a pass later, and two
        // passes' datagrams are held together.
        Pass pass{{}, p * kSettle + 1, p * kSettle};
        for (int socket = 0; socket < 3; ++socket) {
            // Socket 0 gives 0, 3, 6, ..., socket 1 then 1, 4, 7, ..., so the reading order is far
            // from the stamp order.
            for (int i = socket; i < perPass; i += 3) {
                int n = p * perPass + i;
                pass.reads.push_back({std::to_string(n), 1000 + n});
            }
        }
        passes.push_back(pass);
    }
    // An empty last pass, late enough to release what pass 9 read: that needs 10 * kSettle + 1.
    passes.push_back({{}, 11 * kSettle + 1, 11 * kSettle});
    for (int n = 0; n < 10 * perPass; ++n)
        expected.push_back(std::to_string(n));
    EXPECT_EQ(HandedOn(order, passes), expected);
    EXPECT_TRUE(order.Empty());
}

}  // namespace
