#include "player/lyrics/melody_channel.h"

#include <gtest/gtest.h>

#include "platform/midi/midi_writer.h"

namespace melodrix::lyrics {
namespace {

constexpr int kDivision = 480;  // a sixteenth is 120 ticks
constexpr std::uint32_t kSixteenth = kDivision / 4;

// Eight syllables, one every four sixteenths.
const std::vector<double> kSyllables = {0, 4, 8, 12, 16, 20, 24, 28};

// A note-on per time (sixteenths, offset by `shift` of a sixteenth) on `channel`.
void notesAt(midi::MidiTrack& track, int channel, const std::vector<double>& times,
             double shift = 0, int velocity = 90) {
    for (const double t : times) {
        const auto tick = static_cast<std::uint32_t>((t + shift) * kSixteenth);
        track.noteOn(tick, channel, 60, velocity);
        track.noteOff(tick + 60, channel, 60);
    }
}

struct Case {
    const char* name;
    // Each track: channel, times, shift.
    std::vector<std::tuple<int, std::vector<double>, double>> notes;
    std::optional<int> melody;
};

TEST(MelodyChannel, TheChannelOnTheSyllablesIsTheMelody) {
    const std::vector<double> beats = {0, 8, 16, 24};  // half of the syllables
    const std::vector<double> offBeat = {2, 6, 10, 14, 18, 22, 26, 30};
    const Case cases[] = {
        {"melody on channel 3 over a bass on every other syllable",
         {{0, beats, 0}, {3, kSyllables, 0}},
         3},
        {"a little early and late is still on the syllable",
         {{0, offBeat, 0}, {5, {0, 4, 8, 12}, -0.45}, {5, {16, 20, 24, 28}, 0.45}},
         5},
        {"more than a 32nd off is not", {{5, kSyllables, 0.6}}, std::nullopt},
        {"half of the syllables is enough", {{7, beats, 0}}, 7},
        {"fewer than half is not", {{7, {0, 8, 16}, 0}}, std::nullopt},
        {"a tie goes to the lower channel", {{6, kSyllables, 0}, {2, kSyllables, 0}}, 2},
        {"drums on every syllable are no melody", {{9, kSyllables, 0}, {4, beats, 0}}, 4},
        {"only between the syllables", {{1, offBeat, 0}}, std::nullopt},
        {"no notes at all", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each channel in a track of its own, as karaoke files have them.
        std::vector<midi::MidiTrack> tracks(1);
        tracks[0].tempo(0, 120);
        for (const auto& [channel, times, shift] : c.notes) {
            tracks.emplace_back();
            notesAt(tracks.back(), channel, times, shift);
        }
        EXPECT_EQ(findMelodyChannel(midi::writeMidiFile(1, kDivision, tracks), kSyllables),
                  c.melody);
        // One track holding every channel (format 0) reads the same.
        midi::MidiTrack one;
        for (const auto& [channel, times, shift] : c.notes) notesAt(one, channel, times, shift);
        EXPECT_EQ(findMelodyChannel(midi::writeMidiFile(0, kDivision, {one}), kSyllables),
                  c.melody);
    }
}

TEST(MelodyChannel, SyllablesCountOnceAndDamageFindsNothingItCannotRead) {
    midi::MidiTrack track;
    notesAt(track, 4, {0, 4, 8, 12});
    notesAt(track, 6, {16, 20, 24, 28}, 0, /*velocity=*/0);  // releases, not notes
    const auto bytes = midi::writeMidiFile(0, kDivision, {track});

    // One syllable written as a letter each at the same time counts once: 4 of 8.
    std::vector<double> letters = kSyllables;
    letters.insert(letters.end(), {0, 0, 0, 4, 4, 4, 4});
    EXPECT_EQ(findMelodyChannel(bytes, letters), 4);
    EXPECT_EQ(findMelodyChannel(bytes, {}), std::nullopt);

    const std::vector<std::uint8_t> notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
    EXPECT_EQ(findMelodyChannel(notMidi, kSyllables), std::nullopt);
    // Cut inside the notes: what was read before the cut still counts.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        const auto cut = std::span(bytes).first(size);
        const auto found = findMelodyChannel(cut, {0, 4});
        EXPECT_TRUE(!found || *found == 4) << size;
    }
    EXPECT_EQ(findMelodyChannel(std::span(bytes).first(bytes.size() - 4), {0, 4}), 4);
}

}  // namespace
}  // namespace melodrix::lyrics
