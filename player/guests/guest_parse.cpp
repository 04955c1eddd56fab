/*
 * Turns a request target into a path with decoded parameters, and a JSON text into a map of
 * strings. Both parsers go through the text once and give up with nullopt at the first thing they
 * can't read, so a caller never gets half a result. They share hexValue for their escapes. Neither
 * checks that the decoded text is valid UTF-8 or free of control characters.
 */
#include "player/guests/guest_parse.h"

#include <cstdint>

#include "player/settings/utf8.h"

namespace melodrix::guests {

namespace {

// The -1 has to be tested before the digit is used in a sum.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41"
            // passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            // Steps over the digits, so decoded output is not decoded again: "%2541" becomes
            // "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A reader with one cursor, good for one call of object(). The cursor isn't rewound on failure, so
// a reader that has returned nullopt is of no further use.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    std::optional<std::map<std::string, std::string>> object() {
        std::map<std::string, std::string> members;
        skipSpace();
        if (!take('{')) return std::nullopt;
        skipSpace();
        // "{}" is a valid object and gives an empty map, not nullopt.
        if (!take('}')) {
            for (;;) {
                skipSpace();
                auto name = string();
                skipSpace();
                if (!name || !take(':')) return std::nullopt;
                skipSpace();
                auto value = string();
                // Tested before inserting, so sixteen names fit. A repeated name doesn't add to
                // the size, but once sixteen are held any further member is refused.
                if (!value || members.size() >= 16) return std::nullopt;
                // try_emplace leaves an existing entry alone, so {"a":"1","a":"2"} gives "1".
                members.try_emplace(std::move(*name), std::move(*value));
                skipSpace();
                if (take('}')) break;
                // After a comma the loop insists on another name, which is how a trailing comma is
                // refused.
                if (!take(',')) return std::nullopt;
            }
        }
        skipSpace();
        if (m_pos != m_text.size()) return std::nullopt;
        return members;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }
    // Moves only on a match, so the caller can try another character at the same place.
    bool take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    std::optional<char32_t> hex4() {
        // m_pos never passes the end, so this unsigned subtraction can't wrap.
        if (m_text.size() - m_pos < 4) return std::nullopt;
        char32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hexValue(m_text[m_pos++]);
            if (h < 0) return std::nullopt;
            v = v * 16 + static_cast<char32_t>(h);
        }
        return v;
    }
    // Raw control characters are refused, as JSON says; the UTF-8 of the result is checked
    // by whoever takes the value.
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return out;
            // Without the cast, where char is signed, bytes from 0x80 up would be negative and all
            // non-ASCII text would be refused.
            if (static_cast<std::uint8_t>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) return std::nullopt;
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto cp = hex4();
                    if (!cp) return std::nullopt;
                    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                        if (!take('\\') || !take('u')) return std::nullopt;
                        const auto low = hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
                        return std::nullopt;
                    }
                    settings::appendUtf8(out, *cp);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

std::optional<RequestTarget> parseTarget(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    RequestTarget out;
    const auto q = target.find('?');
    // Without a "?" `q` is npos and substr takes the whole target. The path stays undecoded, so
    // "%2e%2e" does not turn into "..".
    out.path = std::string(target.substr(0, q));
    if (q == std::string_view::npos) return out;
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // The pair is split before decoding, so an escaped "&" or "=" stays part of the name or
        // value: "q=a%3Db" gives "a=b".
        auto name = percentDecode(pair.substr(0, eq));
        auto value =
            percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        out.params.try_emplace(std::move(*name), std::move(*value));
    }
    return out;
}

std::optional<std::map<std::string, std::string>> parseStringObject(std::string_view json) {
    return JsonReader(json).object();
}

}  // namespace melodrix::guests
