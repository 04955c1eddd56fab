// The singer's choices for each song (key, tempo, guide melody), kept from one start of the song
// to the next: one small UTF-8 file in the user data folder, one line per song, oldest first:
//
//     disc-104857600-00a1b2c3d4e5f607-42 key=+2 tempo=110
//     file-5242880-cbf29ce484222325 key=-1 tempo=100 melody=off
//
// A song is named by what does not change when it is copied or renamed: a disc song by its disc
// (the image's size and block checksum, as the play lists tell discs apart) and its catalogue
// number, a file by its size and a 64-bit FNV-1a hash of its bytes. A song at its own key and
// tempo with the melody on has no line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melodrix::settings {

inline constexpr char kSongChoicesFileName[] = "SongKeys.txt";

// Beyond this the file is not read at all (thousands of songs fit in a fraction of it).
inline constexpr std::size_t kMaxSongChoicesFileSize = 4u << 20;
// The most songs kept; setting one more forgets the one set longest ago.
inline constexpr std::size_t kMaxSongChoices = 20000;

struct SongChoice {
    int key = 0;             // semitones, -12..12
    int tempoPercent = 100;  // 50..200
    bool melodyOff = false;  // the guide melody muted

    bool normal() const { return key == 0 && tempoPercent == 100 && !melodyOff; }
    bool operator==(const SongChoice&) const = default;
};

class SongChoices {
public:
    // Reads the file's text. A line that does not read (an identity of other characters, a
    // value out of range or repeated, a field without '=', no field at all) is left out and counted
    // in `damagedLines`; fields of unknown names are passed over; empty lines are allowed.
    static SongChoices parse(std::string_view text, std::size_t* damagedLines = nullptr);
    // The file's text: one line per song, oldest first, each ended by '\n'.
    std::string format() const;

    std::optional<SongChoice> find(std::string_view identity) const;
    // Keeps `choice` for `identity`, as the newest; a normal choice forgets the song. Returns
    // whether anything changed (a valid identity only; others are never kept).
    bool set(std::string_view identity, const SongChoice& choice);

    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<std::pair<std::string, SongChoice>> m_entries;  // oldest first
};

// The file as it is found: a missing file is empty and fine; an unreadable, oversized or
// partly damaged one gives what could be read and `problem` says what was left out (for the
// log). Never throws.
struct LoadedSongChoices {
    SongChoices choices;
    std::string problem;
};
LoadedSongChoices loadSongChoices(const std::filesystem::path& file);
// Replaces the file in one step. Throws FileError (the old file stays).
void saveSongChoices(const std::filesystem::path& file, const SongChoices& choices);

// Identities: letters, digits and '-' only, 1..100 characters.
bool validSongIdentity(std::string_view identity);
std::string discSongIdentity(std::uint64_t discSize, std::uint64_t discSum, std::int32_t number);

// The 64-bit FNV-1a hash, fed in pieces.
class ContentHash {
public:
    void add(std::span<const std::uint8_t> bytes);
    std::uint64_t value() const { return m_value; }
    std::uint64_t size() const { return m_size; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
    std::uint64_t m_size = 0;
};
std::string fileSongIdentity(const ContentHash& content);
// Reads the whole file through the hash. Throws FileError.
std::string fileSongIdentity(const std::filesystem::path& file);

}  // namespace melodrix::settings
