// The singer's choices for each song (key, tempo, guide melody, words and picture offset), kept
// from one start of the song to the next: one small UTF-8 file in the user data folder, one line
// per song, oldest first (a line written before offsets were kept simply has none):
//
//     disc-104857600-00a1b2c3d4e5f607-42 key=+2 tempo=110
//     file-5242880-cbf29ce484222325 key=-1 tempo=100 melody=off
//     file-7340032-0123456789abcdef key=0 tempo=100 offset=-150
//
// A song is named by what does not change when it is copied or renamed: a disc song by its disc
// (the image's size and block checksum, as the play lists tell discs apart) and its catalogue
// number, a file by its size and a 64-bit FNV-1a hash of its bytes. A song at its own key and
// tempo with the melody on and no offset has no line. The global offset for the user's sound
// device is kept in a file of its own (Param.prm's record has no field for it).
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

// Offsets move a song's words and CD+G picture against its sound: in ms, negative shown sooner,
// positive later, in steps of kOffsetStepMs within +-kMaxOffsetMs.
inline constexpr int kOffsetStepMs = 50;
inline constexpr int kMaxOffsetMs = 10'000;
// Whether `ms` is an offset that can be kept: a whole number of steps within the range.
bool validOffset(int ms);

struct SongChoice {
    int key = 0;             // semitones, -12..12
    int tempoPercent = 100;  // 50..200
    bool melodyOff = false;  // the guide melody muted
    int offsetMs = 0;        // words and picture against the sound, see validOffset

    bool normal() const { return key == 0 && tempoPercent == 100 && !melodyOff && offsetMs == 0; }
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
    // Keeps `offsetMs` for `identity` with its other choices as they are; false (and nothing
    // kept) for an invalid offset or identity, or when nothing changed.
    bool setOffset(std::string_view identity, int offsetMs);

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

// The global offset for the user's sound device: one line of a whole number of ms ("-150") in a
// small file of the user data folder. No file, an empty one or one that does not read (another
// text, an invalid offset) is 0.
inline constexpr char kSoundOffsetFileName[] = "SoundOffset.txt";
int readSoundOffset(const std::filesystem::path& userDataFolder);
// Stores `offsetMs` (0: the file is emptied), replacing the file in one step. Throws FileError;
// an invalid offset is not stored (std::invalid_argument).
void rememberSoundOffset(const std::filesystem::path& userDataFolder, int offsetMs);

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
