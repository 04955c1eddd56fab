// The words of a karaoke file as characters: which encoding the file's Text events use
// (decided once per file, from the Text events of the extractor's walk of the third track) and
// the decoding of any reader's Text events under it. The readers apply their own rules to the
// characters; this only says what the characters are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "player/lyrics/midi_track_walk.h"
#include "player/settings/translation_table.h"

namespace melodrix::lyrics {

enum class KaraokeEncoding {
    kCp1251,  // one byte a character, through the karaoke translation column (setkar.set)
    kUtf8,    // one well-formed UTF-8 sequence a character
    kCp1252,  // one byte a character, Windows Western
};

// "cp1251", "utf-8" or "cp1252".
std::string_view encodingName(KaraokeEncoding encoding);

// No song's words come near this many characters; a file holding more is damaged or no song,
// and collecting them all would take gigabytes (each character becomes a lyric event).
inline constexpr std::size_t kMaxKaraokeCharacters = 1'000'000;
// The walk of the third track stops once its Text events hold more bytes than this: room for
// the million characters at four bytes each, while a file of nothing but words (up to the
// largest song file) is not walked, joined and decoded whole.
inline constexpr std::uint64_t kMaxKaraokeTextBytes = 4 * kMaxKaraokeCharacters;

struct TrackText {
    std::vector<TextEvent> events;  // in file order
    double length = 0;              // running time at the end of the walk, sixteenth notes
};

// The Text events of `reader`'s walk of the third track chunk; none when the header (the
// reader's format and track demands) or the chunk layout fails. The walk ends after the event
// that takes the events' bytes (as far as they lie within the file) past `maxTextBytes`.
TrackText thirdTrackText(Bytes file, Reader reader,
                         std::uint64_t maxTextBytes = kMaxKaraokeTextBytes);

// The encoding of the bytes of `events` (each as far as its declared length goes within the
// file), joined in order: UTF-8 when they are well-formed UTF-8 with at least one multi-byte
// character; else cp1252 when some byte is 0xC0 or above and no three such bytes follow one
// another (Russian words always have such runs); else cp1251.
KaraokeEncoding detectKaraokeEncoding(Bytes file, std::span<const TextEvent> events);
// The same rule for one run of bytes (a words file of its own).
KaraokeEncoding detectTextEncoding(std::string_view bytes);
// The same for the Text events of the lyric extractor's walk: the file's one encoding.
KaraokeEncoding karaokeEncoding(Bytes file);

struct KaraokeCharacter {
    char32_t code = 0;      // Unicode; 0 when the byte is to be ignored (a translated 0)
    std::size_t start = 0;  // file offset of its first byte
    std::size_t end = 0;    // file offset just past its last byte
};

// The characters that start in each of `events` (one list per event, in order). A UTF-8
// character whose bytes run on into the following Text events is read whole in the event where
// it starts; there bytes are not read again. Bytes that are not well-formed UTF-8 (possible
// when a reader's walk differs from the extractor's) read as U+FFFD, one per byte. Decoding
// stops after `maxCharacters` characters; the events after that get none.
std::vector<std::vector<KaraokeCharacter>> decodeTextEvents(Bytes file,
                                                            std::span<const TextEvent> events,
                                                            KaraokeEncoding encoding,
                                                            const settings::TranslationTable& table,
                                                            std::size_t maxCharacters = SIZE_MAX);

}  // namespace melodrix::lyrics
