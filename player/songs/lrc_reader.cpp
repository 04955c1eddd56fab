#include "player/songs/lrc_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "player/settings/cp1251.h"
#include "player/settings/cp1252.h"
#include "player/settings/utf8.h"

namespace melodrix::songs {
namespace {

using lyrics::KaraokeEncoding;

// Minutes beyond this are read as this: no song is that long, and the sums stay in range.
constexpr std::int64_t kMaxMinutes = 1'000'000'000'000;
constexpr std::int64_t kMaxOffset = 1'000'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#'; }

// The first of the two characters `a` and `b` at or after `from`, else the end. A plain loop:
// find_first_of looks each character up in its set with a call, ten times slower on a long line.
std::size_t findEither(std::string_view s, std::size_t from, char a, char b) {
    while (from < s.size() && s[from] != a && s[from] != b) ++from;
    return from;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The UTF-8 text of cp1251 or cp1252 bytes, through a table of each byte's UTF-8 built once,
// measured first so the text is written into its exact room: a file of 50 MB is converted in a
// fraction of a second.
std::string decode(std::string_view bytes, KaraokeEncoding encoding) {
    struct Encoded {
        std::array<char, 4> bytes{};
        std::size_t length = 0;
    };
    std::array<Encoded, 256> table;
    for (int b = 0; b < 0x100; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        std::string utf8;
        settings::appendUtf8(utf8, b < 0x80 ? char32_t{byte}
                                   : encoding == KaraokeEncoding::kCp1252
                                       ? settings::cp1252ToUnicode(byte)
                                       : settings::cp1251ToUnicode(byte));
        std::copy(utf8.begin(), utf8.end(), table[b].bytes.begin());
        table[b].length = utf8.size();
    }
    std::size_t length = 0;
    for (const char c : bytes) length += table[static_cast<std::uint8_t>(c)].length;
    // Each character's four table bytes are copied whole: three bytes of room past the end.
    std::string out(length + 3, '\0');
    char* to = out.data();
    for (const char c : bytes) {
        const Encoded& e = table[static_cast<std::uint8_t>(c)];
        std::memcpy(to, e.bytes.data(), 4);
        to += e.length;
    }
    out.resize(length);
    return out;
}

// A tag opening at text[at] ('[' or, for word tags, '<') whose inside is a time: its time and
// the index just past it.
std::optional<std::pair<std::int64_t, std::size_t>> timeTag(std::string_view text, std::size_t at,
                                                            bool angle) {
    const char open = text[at];
    const char close = open == '[' ? ']' : '>';
    if (open != '[' && !(angle && open == '<')) return std::nullopt;
    // Only digits, ':' and '.' make a time, so the scan stops at the first other character: a
    // long line of brackets without their closers costs no more than its length.
    std::size_t end = at + 1;
    while (end < text.size() && (isDigit(text[end]) || text[end] == ':' || text[end] == '.')) ++end;
    if (end == text.size() || text[end] != close) return std::nullopt;
    const auto time = parseLrcTime(text.substr(at + 1, end - at - 1));
    if (!time) return std::nullopt;
    return std::pair{*time, end + 1};
}

struct Segment {
    std::optional<std::int64_t> tag;  // none for the part before the first word tag
    std::string_view text;
};

struct Entry {
    std::int64_t time = 0;       // its leading tag
    std::int64_t firstTime = 0;  // its line's first leading tag, from which word tags count
    std::size_t segments = 0;    // index into the segment lists
    std::int64_t start = 0;      // after the offset
};

}  // namespace

std::optional<std::int64_t> parseLrcTime(std::string_view text) {
    std::size_t i = 0;
    std::int64_t minutes = 0;
    while (i < text.size() && isDigit(text[i])) {
        minutes = std::min(kMaxMinutes, minutes * 10 + (text[i] - '0'));
        ++i;
    }
    if (i == 0 || i == text.size() || text[i] != ':') return std::nullopt;
    ++i;
    int seconds = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]) && digits < 3) {
        seconds = seconds * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || digits > 2 || seconds >= 60) return std::nullopt;
    std::int64_t ms = minutes * 60'000 + seconds * 1000;
    if (i == text.size()) return ms;
    const char mark = text[i++];
    const std::string_view rest = text.substr(i);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), isDigit)) return std::nullopt;
    if (mark == '.' && rest.size() <= 3) {
        int fraction = 0;
        for (const char c : rest) fraction = fraction * 10 + (c - '0');
        for (std::size_t k = rest.size(); k < 3; ++k) fraction *= 10;
        return ms + fraction;
    }
    if (mark == ':' && rest.size() == 2) return ms + ((rest[0] - '0') * 10 + (rest[1] - '0')) * 10;
    return std::nullopt;
}

LrcSong readLrc(std::span<const std::uint8_t> bytes, std::size_t maxItems) {
    LrcSong song;
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    song.encoding = lyrics::detectTextEncoding(raw);
    // UTF-8 is read where it lies; the other encodings are converted first.
    const std::string converted =
        song.encoding == KaraokeEncoding::kUtf8 ? std::string() : decode(raw, song.encoding);
    const std::string_view text = song.encoding == KaraokeEncoding::kUtf8 ? raw : converted;

    std::vector<Entry> entries;
    std::vector<Segment> segments;         // each line's segments, one after another
    std::vector<std::size_t> segmentEnds;  // per entry: one past its last segment
    std::unordered_map<std::string, std::size_t> tagIndex;
    std::size_t items = 0;
    auto full = [&] {
        if (items < maxItems) return false;
        song.complete = false;
        return true;
    };

    std::vector<std::int64_t> times;  // one line's leading tags
    std::size_t pos = 0;
    while (pos < text.size() && !full()) {
        const std::size_t end = findEither(text, pos, '\r', '\n');
        const std::string_view line = trimLeft(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size()) pos += text.substr(pos).starts_with("\r\n") ? 2 : 1;

        // Leading time tags, back to back.
        times.clear();
        std::size_t at = 0;
        while (at < line.size() && times.size() < maxItems) {
            const auto tag = timeTag(line, at, false);
            if (!tag) break;
            times.push_back(tag->first);
            at = tag->second;
        }
        if (times.empty()) {
            // [key:value]
            std::size_t k = line.empty() || line[0] != '[' ? 0 : 1;
            while (k > 0 && k < line.size() && isKeyCharacter(line[k])) ++k;
            if (k <= 1 || k >= line.size() || line[k] != ':') continue;
            const auto close = line.find(']', k);
            if (close == std::string_view::npos) continue;
            std::string key(line.substr(1, k - 1));
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            const std::string value(trimRight(trimLeft(line.substr(k + 1, close - k - 1))));
            if (key == "offset") {
                std::string_view v = value;
                const bool negative = v.starts_with('-');
                if (negative || v.starts_with('+')) v.remove_prefix(1);
                if (!v.empty() && std::all_of(v.begin(), v.end(), isDigit)) {
                    std::int64_t n = 0;
                    for (const char c : v) n = std::min(kMaxOffset, n * 10 + (c - '0'));
                    song.offset = negative ? -n : n;
                }
            }
            const auto [found, added] = tagIndex.try_emplace(key, song.tags.size());
            if (added) {
                song.tags.emplace_back(std::move(key), value);
                ++items;
            } else {
                song.tags[found->second].second = value;
            }
            continue;
        }

        // The words after the leading tags, cut at the word tags.
        const std::size_t first = segments.size();
        const std::string_view words = line.substr(at);
        std::size_t partStart = 0;
        std::optional<std::int64_t> partTag;
        std::size_t wordsEnd = words.size();
        for (std::size_t k = findEither(words, 0, '[', '<'); k < words.size();
             k = findEither(words, k + 1, '[', '<')) {
            const auto tag = timeTag(words, k, true);
            if (!tag) continue;
            if (items + (segments.size() - first) >= maxItems) {
                song.complete = false;
                wordsEnd = k;
                break;
            }
            segments.push_back(Segment{partTag, words.substr(partStart, k - partStart)});
            partTag = tag->first;
            partStart = tag->second;
            k = tag->second - 1;
        }
        segments.push_back(Segment{partTag, words.substr(partStart, wordsEnd - partStart)});
        const std::size_t count = segments.size() - first;
        for (const std::int64_t time : times) {
            if (items + 1 + count > maxItems) {
                song.complete = false;
                break;
            }
            entries.push_back(Entry{time, times.front(), first, 0});
            segmentEnds.push_back(first + count);
            items += 1 + count;
        }
    }

    auto shifted = [&](std::int64_t t) { return std::max<std::int64_t>(0, t - song.offset); };
    for (Entry& e : entries) e.start = shifted(e.time);
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].start < entries[b].start;
    });

    song.lines.reserve(entries.size());
    std::vector<std::int64_t> starts;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::size_t index = order[n];
        const Entry& e = entries[index];
        // A plain flag, not an optional: GCC 12 warns of the optional's value maybe unset.
        const bool hasNext = n + 1 < order.size();
        const std::int64_t next = hasNext ? entries[order[n + 1]].start : 0;
        const std::size_t from = e.segments;
        const std::size_t to = segmentEnds[index];
        // Each part starts no sooner than the one before it, nor than its entry.
        starts.clear();
        std::int64_t start = e.start;
        for (std::size_t s = from; s < to; ++s) {
            if (segments[s].tag)
                start = std::max(start, shifted(*segments[s].tag + (e.time - e.firstTime)));
            starts.push_back(start);
        }
        LrcLine line;
        line.start = e.start;
        line.parts.reserve(to - from);
        for (std::size_t s = from; s < to; ++s) {
            if (trimLeft(segments[s].text).empty()) continue;
            LrcPart part;
            part.start = starts[s - from];
            if (s + 1 < to)
                part.end = starts[s + 1 - from];
            else if (hasNext)
                part.end = std::max(next, part.start);
            part.text =
                std::string(line.parts.empty() ? trimLeft(segments[s].text) : segments[s].text);
            line.parts.push_back(std::move(part));
        }
        if (!line.parts.empty()) {
            auto& last = line.parts.back().text;
            last.erase(trimRight(last).size());
        }
        song.lines.push_back(std::move(line));
    }
    return song;
}

}  // namespace melodrix::songs
