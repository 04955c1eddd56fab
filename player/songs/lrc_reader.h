// Line- and word-timed words of an audio song (.lrc and its "enhanced" form with <m:ss.xx> word
// tags), read into lines of timed parts in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/lyrics/karaoke_text.h"

namespace melodrix::songs {

struct LrcPart {
    std::int64_t start = 0;
    std::optional<std::int64_t> end;  // none: shown until the song ends
    std::string text;                 // UTF-8
};

struct LrcLine {
    std::int64_t start = 0;
    std::vector<LrcPart> parts;  // none: a blank, which clears what was sung
    // Where its last part ends; none for a blank.
    std::optional<std::int64_t> end() const {
        return parts.empty() ? std::nullopt : parts.back().end;
    }
};

struct LrcSong {
    lyrics::KaraokeEncoding encoding = lyrics::KaraokeEncoding::kUtf8;
    std::int64_t offset = 0;
    // ID tags, key in lower case, in the order each key first appears; the last value wins.
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<LrcLine> lines;  // by start time, equal times in file order
    // False when the file held more lines and parts than kMaxLrcItems: the rest was not read.
    bool complete = true;
};

// Lines, parts and tags read at most; a file of words for one song holds a few thousand. More
// is damaged or hostile (a line of many time tags repeats all its word tags for each).
inline constexpr std::size_t kMaxLrcItems = 2'000'000;

// A time as the inside of a tag: "M:SS", "M:SS.F" (up to three fraction digits) or "M:SS:FF"
// (hundredths), in ms; nothing when the text is no time.
std::optional<std::int64_t> parseLrcTime(std::string_view text);

LrcSong readLrc(std::span<const std::uint8_t> bytes, std::size_t maxItems = kMaxLrcItems);

}  // namespace melodrix::songs
