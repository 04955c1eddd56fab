/*
 * Keeps measured loudness and peak values by song identity, as text with one line for each song.
 * The entries stand in order of use, with the latest set at the end, and both parse and set drop
 * the oldest ones once kMaxKeptLoudness is passed. Values go through the same formatting and
 * reading on their way into the cache and the file, so a saved cache loads back equal.
 */
#include "player/settings/loudness_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "player/settings/song_choices.h"

namespace melodrix::settings {
namespace fs = std::filesystem;

namespace {

// Wider than any song can be: a value outside is not one this program wrote.
constexpr double kLowest = -200.0;
constexpr double kHighest = 40.0;

// Negative infinity is let through by name; NaN and positive infinity fail the finite test.
bool validValue(double value) {
    return value == -HUGE_VAL || (std::isfinite(value) && value >= kLowest && value <= kHighest);
}

// "-14.25", "3", "-inf"; nothing for anything else.
std::optional<double> readValue(std::string_view text) {
    if (text == "-inf") return -HUGE_VAL;
    if (text.empty() || text.size() > 12) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The number has to fill the whole word, so "3dB" is refused, as is a value out of range.
    if (error != std::errc() || end != text.data() + text.size() || !validValue(value))
        return std::nullopt;
    return value;
}

std::string formatValue(double value) {
    if (value == -HUGE_VAL) return "-inf";
    char text[32];
    // Two decimals are the precision of the cache: -14.256 becomes "-14.26".
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::optional<std::pair<std::string, KeptLoudness>> readLine(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto space = line.find(' ');
        // A space at the start of the rest marks an empty word, so runs of spaces count as one.
        if (space != 0) words.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    // The identity comes first; the fields after it may stand in any order.
    if (words.empty() || !validSongIdentity(words[0])) return std::nullopt;
    std::optional<double> lufs, peak;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto equals = words[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = words[i].substr(0, equals);
        const std::string_view value = words[i].substr(equals + 1);
        if (name == "lufs" || name == "peak") {
            auto& field = name == "lufs" ? lufs : peak;
            // A second lufs or peak makes the whole line invalid rather than letting one of them
            // win.
            if (field) return std::nullopt;
            field = readValue(value);
            if (!field) return std::nullopt;
        }
        // Another name: a later version's field, passed over.
    }
    // One value without the other is of no use, so the line is refused.
    if (!lufs || !peak) return std::nullopt;
    return std::pair{std::string(words[0]), KeptLoudness{*lufs, *peak}};
}

}  // namespace

LoudnessCache LoudnessCache::parse(std::string_view text, std::size_t* damagedLines) {
    const auto lines = readKeptLines(text, readLine, damagedLines);
    // A song named twice keeps its later line, in the later line's place.
    LoudnessCache cache;
    // The views point at the identities inside lines, which therefore has to stay unchanged while
    // this set is in use.
    std::unordered_set<std::string_view> seen;
    // Going backwards meets the latest line of a song first, and stopping at the limit leaves out
    // the oldest songs.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (cache.m_entries.size() == kMaxKeptLoudness) break;
        if (seen.insert(line->first).second) cache.m_entries.push_back(*line);
    }
    // Back to oldest first, the order that set relies on when it trims from the front.
    std::reverse(cache.m_entries.begin(), cache.m_entries.end());
    return cache;
}

std::string LoudnessCache::format() const {
    std::string text;
    for (const auto& [identity, loudness] : m_entries) {
        // An entry with -14.25 and -1 gives the identity followed by " lufs=-14.25 peak=-1.00".
        text += identity + " lufs=" + formatValue(loudness.lufs) +
                " peak=" + formatValue(loudness.peakDbfs) + '\n';
    }
    return text;
}

std::optional<KeptLoudness> LoudnessCache::find(std::string_view identity) const {
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& entry) { return entry.first == identity; });
    if (kept == m_entries.end()) return std::nullopt;
    return kept->second;
}

// Returns true when the cache changed, be it only in order. False means that the input was refused
// or that the same values were already the newest entry.
bool LoudnessCache::set(std::string_view identity, const KeptLoudness& loudness) {
    // Checked before the rounding below, which dereferences readValue's result without a test and
    // so needs values that read back.
    if (!validSongIdentity(identity) || !validValue(loudness.lufs) ||
        !validValue(loudness.peakDbfs))
        return false;
    // Kept as written, so that what is found after a restart is what was found before it.
    const KeptLoudness rounded{*readValue(formatValue(loudness.lufs)),
                               *readValue(formatValue(loudness.peakDbfs))};
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& entry) { return entry.first == identity; });
    if (kept != m_entries.end()) {
        // Equal values in an older place still go on, so that the song moves to the end and is
        // dropped later.
        if (kept->second == rounded && kept + 1 == m_entries.end()) return false;
        m_entries.erase(kept);
    }
    m_entries.emplace_back(std::string(identity), rounded);
    if (m_entries.size() > kMaxKeptLoudness) {
        // The front holds the entries set longest ago.
        m_entries.erase(
            m_entries.begin(),
            m_entries.begin() + static_cast<std::ptrdiff_t>(m_entries.size() - kMaxKeptLoudness));
    }
    return true;
}

LoadedLoudnessCache loadLoudnessCache(const fs::path& file) {
    auto [cache, problem] = loadKeptTextFile<LoudnessCache>(file, kMaxLoudnessFileSize);
    // The two names are bindings, which a return does not move by itself; the explicit moves avoid
    // copying the cache.
    return {std::move(cache), std::move(problem)};
}

void saveLoudnessCache(const fs::path& file, const LoudnessCache& cache) {
    // The whole cache is written each time, as the order of the lines carries the age of the
    // entries.
    writeTextFileAtomically(file, cache.format());
}

}  // namespace melodrix::settings
