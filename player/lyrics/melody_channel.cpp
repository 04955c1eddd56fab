/*
 * Scores each channel but the drums by how many syllable times have a note-on close by.
 * findMelodyChannel sorts the syllable times and drops doubles, then lets collectNoteOns add the
 * onsets of each track chunk to 16 shared lists, one per channel. Both sides are in sixteenths,
 * which makes them comparable. The lists are sorted before scoring, as several tracks may feed one
 * channel.
 */
#include "player/lyrics/melody_channel.h"

#include <algorithm>
#include <array>

namespace melodrix::lyrics {

namespace {

using Bytes = std::span<const std::uint8_t>;

// General MIDI's percussion (channel 10): its hits fall on the beats, never a tune.
constexpr int kDrumChannel = 9;

// Does no bounds check: the caller must know that `bytes` bytes exist at `pos`.
std::uint32_t bigEndian(Bytes file, std::size_t pos, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | file[pos + static_cast<std::size_t>(i)];
    return value;
}

// Gathers 7 bits per byte, high part first: 0x83, 0x60 gives 3 * 128 + 96 = 480. Fails when the
// data ends or a fourth byte still asks for more.
bool readVarLength(Bytes data, std::size_t& pos, std::uint32_t& value) {
    value = 0;
    for (int n = 0; n < 4; ++n) {
        if (pos >= data.size()) return false;
        const std::uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80u)) return true;
    }
    return false;
}

// Adds the times (sixteenths) of the track's sounding note-ons to their channels.
void collectNoteOns(Bytes track, double ticksPerSixteenth,
                    std::array<std::vector<double>, 16>& onsets) {
    std::size_t pos = 0;
    std::uint64_t tick = 0;
    std::uint8_t status = 0;
    std::uint32_t value = 0;
    while (pos < track.size()) {
        if (!readVarLength(track, pos, value) || pos >= track.size()) return;
        tick += value;
        // A byte below 0x80 is already data, so it stays unread and the previous status applies
        // again.
        if (track[pos] & 0x80u) status = track[pos++];
        if (status < 0x80) return;  // running status with none set
        const int kind = status >> 4;
        if (kind == 0xC || kind == 0xD) {
            ++pos;
        } else if (kind != 0xF) {
            if (pos + 2 > track.size()) return;
            // A note-on with velocity 0 is a release and must not count as an onset.
            if (kind == 0x9 && track[pos + 1] > 0)
                onsets[status & 0x0F].push_back(static_cast<double>(tick) / ticksPerSixteenth);
            pos += 2;
        } else if (status == 0xFF) {
            if (pos >= track.size()) return;
            ++pos;  // the meta type
            if (!readVarLength(track, pos, value)) return;
            // This may jump past the end of the track; the loop condition then ends the reading.
            pos += value;
            status = 0;  // meta and system events end running status
        } else if (status == 0xF0 || status == 0xF7) {
            if (!readVarLength(track, pos, value)) return;
            pos += value;
            status = 0;
        } else {
            // The other system statuses give no length to skip by, so reading stops here and keeps
            // the onsets so far.
            return;
        }
    }
}

}  // namespace

std::optional<int> findMelodyChannel(Bytes file, std::vector<double> syllableTimes) {
    std::sort(syllableTimes.begin(), syllableTimes.end());
    syllableTimes.erase(std::unique(syllableTimes.begin(), syllableTimes.end()),
                        syllableTimes.end());
    if (syllableTimes.empty() || file.size() < 14 || bigEndian(file, 0, 4) != 0x4D546864 ||
        bigEndian(file, 4, 4) != 6)
        return std::nullopt;
    const auto division = static_cast<std::int16_t>(bigEndian(file, 12, 2));
    if (division <= 0) return std::nullopt;  // SMPTE time: no sixteenths
    const double ticksPerSixteenth = division / 4.0;

    std::array<std::vector<double>, 16> onsets;
    std::size_t pos = 14;
    while (pos + 8 <= file.size()) {
        const std::uint32_t id = bigEndian(file, pos, 4);
        const std::uint64_t length = bigEndian(file, pos + 4, 4);
        pos += 8;
        // The sum is taken in 64 bits and cut to the file size, so a track with too large a length
        // is still read as far as it goes.
        const std::size_t end =
            static_cast<std::size_t>(std::min<std::uint64_t>(pos + length, file.size()));
        if (id == 0x4D54726B)
            collectNoteOns(file.subspan(pos, end - pos), ticksPerSixteenth, onsets);
        pos = end;
    }

    std::optional<int> best;
    std::size_t bestHits = 0;
    for (int channel = 0; channel < 16; ++channel) {
        if (channel == kDrumChannel) continue;
        auto& notes = onsets[static_cast<std::size_t>(channel)];
        std::sort(notes.begin(), notes.end());
        std::size_t hits = 0;
        for (const double time : syllableTimes) {
            // The first note at or after time - 0.5 decides: for a syllable at 4 and notes at 3.4
            // and 4.3 that is 4.3, within 4.5, a hit. A syllable scores once however many notes
            // are near.
            const auto near = std::lower_bound(notes.begin(), notes.end(), time - kMelodyNoteReach);
            hits += near != notes.end() && *near <= time + kMelodyNoteReach;
        }
        // Strictly greater, so the lower channel keeps a tie and a channel without hits is not
        // chosen.
        if (hits > bestHits) {
            bestHits = hits;
            best = channel;
        }
    }
    // Of 8 syllables, 4 hits pass (8 < 8 is false) and 3 fail (6 < 8).
    if (2 * bestHits < syllableTimes.size()) return std::nullopt;
    return best;
}

}  // namespace melodrix::lyrics
