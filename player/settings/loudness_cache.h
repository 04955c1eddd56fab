// Each audio or MIDI song's measured loudness, kept so that it is measured once: one small UTF-8
// file in the user data folder, one line per song, oldest first:
//
//     file-5242880-cbf29ce484222325 lufs=-9.87 peak=-0.12
//
// A song is named as its remembered key and tempo are (song_choices.h: size and FNV-1a hash of
// its bytes), so a copied or renamed file is not measured again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melodrix::settings {

inline constexpr char kLoudnessFileName[] = "Loudness.txt";
// Beyond this the file is not read at all (a line is about 55 bytes).
inline constexpr std::size_t kMaxLoudnessFileSize = 4u << 20;
// The most songs kept; one more forgets the one measured longest ago.
inline constexpr std::size_t kMaxKeptLoudness = 20000;

// Integrated loudness in LUFS and sample peak in dBFS; either is -inf for silence.
struct KeptLoudness {
    double lufs = 0;
    double peakDbfs = 0;
    bool operator==(const KeptLoudness&) const = default;
};

class LoudnessCache {
public:
    // Reads the file's text. A line that does not read (an identity of other characters, a
    // value missing, repeated or out of range, a field without '=') is left out and counted in
    // `damagedLines`; fields of unknown names are passed over; empty lines are allowed.
    static LoudnessCache parse(std::string_view text, std::size_t* damagedLines = nullptr);
    // The file's text, oldest first, each line ended by '\n'.
    std::string format() const;

    std::optional<KeptLoudness> find(std::string_view identity) const;
    // Keeps `loudness` for `identity` as the newest. Returns whether anything changed (valid
    // identities and values only; others are never kept).
    bool set(std::string_view identity, const KeptLoudness& loudness);

    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<std::pair<std::string, KeptLoudness>> m_entries;  // oldest first
};

// The file as it is found: a missing file is empty and fine; an unreadable, oversized or partly
// damaged one gives what could be read and `problem` says what was left out (for the log).
// Never throws.
struct LoadedLoudnessCache {
    LoudnessCache cache;
    std::string problem;
};
LoadedLoudnessCache loadLoudnessCache(const std::filesystem::path& file);
// Replaces the file in one step. Throws FileError (the old file stays).
void saveLoudnessCache(const std::filesystem::path& file, const LoudnessCache& cache);

}  // namespace melodrix::settings
