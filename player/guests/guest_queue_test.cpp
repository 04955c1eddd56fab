/*
 * Exercises the guest queue through its public calls alone: songs go in with add, leave through
 * takeNext, skipNext or remove, and the waiting order is read back as titles. A table drives the
 * rotation between singers, while separate tests cover the limits, the host's edits and the
 * serialized form. Every test builds its own queue, so none depends on what another left behind.
 */
#include "player/guests/guest_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace melodrix::guests {
namespace {

// "A1" is singer A's song 1: the singer is the first letter.
QueuedSong song(const std::string& name) { return {name.substr(0, 1), "id-" + name, name}; }

std::vector<std::string> order(const GuestQueue& q) {
    std::vector<std::string> out;
    for (const auto& s : q.waiting()) out.push_back(s.title);
    return out;
}

// Each step: "+X" queues song X, "-" sings the next one; then the waiting order.
struct RotationCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> expected;
};

TEST(GuestQueue, FairRotationTable) {
    const std::vector<RotationCase> cases = {
        {"one singer keeps order", {"+A1", "+A2", "+A3"}, {"A1", "A2", "A3"}},
        {"three singers, two songs each, asked in a bunch",
         {"+A1", "+A2", "+B1", "+B2", "+C1", "+C2"},
         {"A1", "B1", "C1", "A2", "B2", "C2"}},
        {"a newcomer goes after everyone's next song, before anyone's second",
         {"+A1", "+A2", "+A3", "+B1"},
         {"A1", "B1", "A2", "A3"}},
        {"turns follow the order singers first asked",
         {"+C1", "+A1", "+B1", "+A2", "+C2"},
         {"C1", "A1", "B1", "A2", "C2"}},
        {"a singer who just sang waits for everyone else waiting",
         {"+A1", "+B1", "+C1", "-", "+A2"},
         {"B1", "C1", "A2"}},
        {"a late singer's second song after the others' second",
         {"+A1", "+A2", "+B1", "+B2", "+C1", "+C2", "-", "-", "+A3"},
         {"C1", "A2", "B2", "C2", "A3"}},
    };
    // The last row traced: six songs wait as A1 B1 C1 A2 B2 C2, two are sung, and A3 then goes
    // behind C2 because A still has A2 waiting.
    for (const auto& c : cases) {
        GuestQueue q;
        for (const auto& step : c.steps) {
            if (step == "-") {
                q.takeNext();
            } else {
                // A refused song stops the test here, since the order compared afterwards would be
                // wrong for another reason.
                ASSERT_EQ(q.add(song(step.substr(1))), AddResult::Added) << c.name;
            }
        }
        EXPECT_EQ(order(q), c.expected) << c.name;
    }
}

TEST(GuestQueue, LimitsPerSingerAndInAll) {
    GuestQueue q(QueueLimits{3, 5});
    // Three songs fill singer A's share while the queue as a whole still has two places.
    for (const char* s : {"A1", "A2", "A3"}) ASSERT_EQ(q.add(song(s)), AddResult::Added);
    EXPECT_EQ(q.add(song("A4")), AddResult::SingerFull);
    // Singing one frees a place for the same singer.
    q.takeNext();
    EXPECT_EQ(q.add(song("A4")), AddResult::Added);
    EXPECT_EQ(q.add(song("B1")), AddResult::Added);
    EXPECT_EQ(q.add(song("B2")), AddResult::Added);
    EXPECT_EQ(q.waiting().size(), 5U);
    // A2, A3, A4, B1 and B2 make five, so C is refused for the total although C has no song
    // waiting.
    EXPECT_EQ(q.add(song("C1")), AddResult::QueueFull);
}

TEST(GuestQueue, HostMovesRemovesAndSkips) {
    GuestQueue q;
    for (const char* s : {"A1", "B1", "C1", "D1"}) q.add(song(s));
    q.move(3, 0);
    EXPECT_EQ(order(q), (std::vector<std::string>{"D1", "A1", "B1", "C1"}));
    q.move(0, 9);  // outside: nothing
    // Positions count from 0, so this takes B1 out of D1 A1 B1 C1; the result also proves that the
    // move before it changed nothing.
    q.remove(2);
    EXPECT_EQ(order(q), (std::vector<std::string>{"D1", "A1", "C1"}));
    q.skipNext();
    EXPECT_EQ(order(q), (std::vector<std::string>{"A1", "C1"}));
    // Later songs still keep the rotation around the host's order.
    q.add(song("A2"));
    // E1 is a newcomer and goes before A2, the second song of a singer who already has one
    // waiting.
    q.add(song("E1"));
    EXPECT_EQ(order(q), (std::vector<std::string>{"A1", "C1", "E1", "A2"}));
}

TEST(GuestQueue, KeptFormReadsBackAndDamageIsRefused) {
    GuestQueue q;
    for (const char* s : {"A1", "B1", "A2"}) q.add(song(s));
    q.add({"Аня «звезда»", "d12", "12 Ой, мороз"});
    // Taking one song gives the kept form a current song as well as waiting ones, so both are
    // compared after reading back.
    q.takeNext();
    const std::string kept = q.serialize();
    const auto back = GuestQueue::parse(kept);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->now(), q.now());
    EXPECT_EQ(back->waiting(), q.waiting());
    EXPECT_EQ(back->serialize(), kept);

    // The texts built on the kept form differ from an accepted one by a single cut or added line,
    // so a refusal can only come from that change.
    const std::vector<std::string> damaged = {
        "",
        "something else\n",
        kept.substr(0, kept.size() - 1),       // cut mid-line
        kept + "song\tA\tid\n",                // too few fields
        kept + "song\t\tid\ttitle\n",          // empty name
        kept + "song\tA\x01\tid\ttitle\n",     // control character
        kept + "now\tA\tid\ttitle\n",          // "now" after songs
        kept + "song\t\xff\xfe\tid\ttitle\n",  // not UTF-8
    };
    for (const auto& text : damaged) {
        EXPECT_FALSE(GuestQueue::parse(text)) << text;
    }
    // The heading line alone is a valid form, that of an empty queue.
    EXPECT_TRUE(GuestQueue::parse("melodrix-guest-queue 1\n"));
}

}  // namespace
}  // namespace melodrix::guests
