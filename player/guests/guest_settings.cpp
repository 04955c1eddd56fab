/*
 * Turns the settings file into a GuestSettings. Reading takes at most the first 4096 bytes and
 * hands them to the parser, which goes line by line and replaces a default only when the value is
 * a number in range. Nothing is reported as an error: unknown names and lines without "=" are
 * passed over.
 */
#include "player/guests/guest_settings.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace melodrix::guests {

namespace {

// The whole text must be digits, so "80 ", an empty value or an overflowing number gives nothing.
// Both bounds are included: for the port 65535 passes and 65536 does not.
std::optional<unsigned long> number(std::string_view text, unsigned long low, unsigned long high) {
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

GuestSettings parseGuestSettings(std::string_view text) {
    GuestSettings s;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts files with Windows line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (name == "port") {
            if (const auto v = number(value, 0, 65535)) s.port = static_cast<unsigned short>(*v);
        } else if (name == "perSinger") {
            if (const auto v = number(value, 1, 50)) s.limits.perSinger = *v;
        } else if (name == "total") {
            if (const auto v = number(value, 1, 1000)) s.limits.total = *v;
        }
    }
    return s;
}

GuestSettings readGuestSettings(const std::filesystem::path& userDataFolder) {
    std::ifstream in(userDataFolder / kGuestSettingsFileName, std::ios::binary);
    if (!in) return {};
    std::string text;
    // A settings file is a few lines: more than that is not read.
    text.resize(4096);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file sets the stream's fail state, but gcount still tells how many bytes arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseGuestSettings(text);
}

}  // namespace melodrix::guests
