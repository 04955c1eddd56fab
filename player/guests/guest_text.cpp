/*
 * Checks guests' text and rewrites it for searching and for JSON, mostly by walking it one UTF-8
 * code point at a time. A successful read moves the index itself; where a bad byte is tolerated,
 * the loop steps over it by hand so that it always advances.
 */
#include "player/guests/guest_text.h"

#include <cstdint>
#include <optional>

#include "player/settings/utf8.h"

namespace melodrix::guests {

namespace {

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

bool validText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto cp = settings::readUtf8(text, i);
        if (!cp || isControl(*cp)) return false;
    }
    return true;
}

bool validSingerName(std::string_view name) {
    if (!validText(name) || trimSpaces(name).empty()) return false;
    std::size_t chars = 0;
    for (const char c : name) {
        // Continuation bytes look like 10xxxxxx and are skipped, so "Аня" counts 3 and not 6.
        // Spaces at the ends count as well.
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++chars;
    }
    return chars <= kMaxSingerName;
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string foldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto read = settings::readUtf8(text, i);
        if (!read) {
            out += text[i++];
            continue;
        }
        char32_t cp = *read;
        if (cp >= 'A' && cp <= 'Z') {
            cp += 0x20;
        } else if (cp >= 0x0410 && cp <= 0x042F) {
            cp += 0x20;
        } else if (cp == 0x0401 || cp == 0x0451) {
            // Has to come before the next range, which would turn 0x0401 into 0x0451 and leave "ё"
            // distinct from "е".
            cp = 0x0435;
        } else if (cp >= 0x0400 && cp <= 0x040F) {
            cp += 0x50;
        }
        settings::appendUtf8(out, cp);
    }
    return out;
}

std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto read = settings::readUtf8(text, i);
        if (!read) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        const char32_t cp = *read;
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&' || cp == 0x7F || cp == 0x2028 ||
                   cp == 0x2029) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    out += '"';
    return out;
}

}  // namespace melodrix::guests
