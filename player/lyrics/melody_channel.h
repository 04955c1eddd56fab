// Which MIDI channel carries the sung melody: the one whose notes start on the syllables. Used to
// mute the guide melody of a karaoke song for a singer who knows the tune.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace melodrix::lyrics {

// A note starts "on" a syllable within a 32nd note of it (half a sixteenth) either way.
inline constexpr double kMelodyNoteReach = 0.5;

// The channel (0..15; the drum channel, 9, never) whose note-ons fall on the syllable times
// (sixteenths from the start; the same time twice counts once) most often, when that is at least
// half of the syllables; the lowest such channel on a tie. Nothing without syllables, for a file
// that is no Standard MIDI File, or when no channel comes up to half. Damaged tracks count the
// notes read before the fault.
std::optional<int> findMelodyChannel(std::span<const std::uint8_t> midiFile,
                                     std::vector<double> syllableTimes);

}  // namespace melodrix::lyrics
