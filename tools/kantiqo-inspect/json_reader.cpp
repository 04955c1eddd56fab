/*
 * Turns JSON text into a tree of JsonNode in one forward pass by recursive descent, and looks up
 * members in that tree. parseJson() makes a Parser for a single call; document() reads the root
 * through value(), which calls itself for nested values, and then insists that only whitespace is
 * left. The reading methods share m_pos, the next unread byte of m_text, and move it past what
 * they consume. Faults leave as an exception from fail(), so a caller gets a whole tree or none.
 */
#include "tools/kantiqo-inspect/json_reader.h"

#include <cstdlib>

#include "player/settings/cp1251.h"

namespace melodrix::inspect {

// A linear scan, so of a repeated key the first in the input wins. The pointer leads into values
// and holds only while this node lives and that vector is unchanged.
const JsonNode* JsonNode::find(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return &values[i];
        }
    }
    return nullptr;
}

namespace {

// The root is at depth 0, so a value at depth 256 is still read and one at depth 257 is refused.
// Each level is a recursive value() call, and the bound keeps a run of open brackets from using up
// the stack.
constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    JsonNode document() {
        JsonNode node = value(0);
        skipSpace();
        if (m_pos != m_text.size()) {
            fail("text after the document");
        }
        return node;
    }

private:
    // Being [[noreturn]], it lets the callers carry on after a check without a dummy return. The
    // offset is m_pos in bytes at the moment of the call.
    [[noreturn]] void fail(const std::string& what) const {
        throw JsonSyntaxError{what + " at offset " + std::to_string(m_pos)};
    }

    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }

    // Whitespace is consumed even when c does not follow, so callers can probe for optional
    // punctuation without skipping space first.
    bool take(char c) {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c)) {
            fail(std::string("expected '") + c + "'");
        }
    }

    void literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word) {
            fail("unknown literal");
        }
        m_pos += word.size();
    }

    JsonNode value(int depth) {
        if (depth > kMaxDepth) {
            fail("nesting too deep");
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            fail("unexpected end");
        }
        JsonNode node;
        const char c = m_text[m_pos];
        if (c == '{') {
            ++m_pos;
            node.kind = JsonNode::Kind::Object;
            if (take('}')) {
                return node;
            }
            // After a comma another key is required, so {"a":1,} fails with "expected a key".
            do {
                skipSpace();
                if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                    fail("expected a key");
                }
                std::string key;
                // Keys are decoded like other strings and turned into UTF-8, so find() matches a
                // key whether or not the input wrote it with escapes.
                for (char32_t ch : string()) {
                    settings::appendUtf8(key, ch);
                }
                expect(':');
                node.keys.push_back(std::move(key));
                node.values.push_back(value(depth + 1));
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++m_pos;
            node.kind = JsonNode::Kind::Array;
            if (take(']')) {
                return node;
            }
            // For [1,] the pass after the comma meets ']' in value(), which falls through to
            // number() and fails there.
            do {
                node.items.push_back(value(depth + 1));
            } while (take(','));
            expect(']');
        } else if (c == '"') {
            node.kind = JsonNode::Kind::String;
            node.string = string();
        } else if (c == 't') {
            literal("true");
            node.kind = JsonNode::Kind::Bool;
            node.boolean = true;
        } else if (c == 'f') {
            literal("false");
            node.kind = JsonNode::Kind::Bool;
        } else if (c == 'n') {
            literal("null");
        } else {
            node.kind = JsonNode::Kind::Number;
            node.number = number();
        }
        return node;
    }

    double number() {
        const std::size_t start = m_pos;
        // Gathering only these characters keeps strtod() from seeing the hex, inf and nan forms it
        // would accept.
        while (m_pos < m_text.size() &&
               std::string_view("+-0123456789.eE").find(m_text[m_pos]) != std::string_view::npos) {
            ++m_pos;
        }
        const std::string token(m_text.substr(start, m_pos - start));
        char* end = nullptr;
        const double d = std::strtod(token.c_str(), &end);
        // An unknown first character gives an empty token, and in "1e" strtod() stops before the
        // 'e'. m_pos goes back so that the offset names the start of the number.
        if (token.empty() || end != token.c_str() + token.size()) {
            m_pos = start;
            fail("bad number");
        }
        return d;
    }

    unsigned hex4() {
        if (m_pos + 4 > m_text.size()) {
            fail("short \\u escape");
        }
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }

    // One UTF-8 character of the input.
    char32_t utf8Char() {
        const auto lead = static_cast<unsigned char>(m_text[m_pos++]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // Checking the whole sequence here lets the loop below read without a bounds test of its
        // own.
        if (extra < 0 || m_pos + static_cast<std::size_t>(extra) > m_text.size()) {
            fail("broken UTF-8");
        }
        // The mask keeps the payload bits of the lead byte. In hex, D0 90 has one extra byte: D0 &
        // 1F = 10, then (10 << 6) | 10 = 410, Cyrillic А.
        char32_t ch = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 0; k < extra; ++k) {
            const auto cont = static_cast<unsigned char>(m_text[m_pos++]);
            if ((cont & 0xC0) != 0x80) {
                fail("broken UTF-8");
            }
            ch = (ch << 6) | (cont & 0x3Fu);
        }
        return ch;
    }

    std::u32string string() {
        ++m_pos;  // the opening quote
        std::u32string out;
        for (;;) {
            if (m_pos >= m_text.size()) {
                fail("unterminated string");
            }
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c != '\\') {
                out.push_back(utf8Char());
                continue;
            }
            ++m_pos;
            if (m_pos >= m_text.size()) {
                fail("unterminated escape");
            }
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    out.push_back(U'"');
                    break;
                case '\\':
                    out.push_back(U'\\');
                    break;
                case '/':
                    out.push_back(U'/');
                    break;
                case 'b':
                    out.push_back(U'\b');
                    break;
                case 'f':
                    out.push_back(U'\f');
                    break;
                case 'n':
                    out.push_back(U'\n');
                    break;
                case 'r':
                    out.push_back(U'\r');
                    break;
                case 't':
                    out.push_back(U'\t');
                    break;
                case 'u': {
                    unsigned v = hex4();
                    // A high surrogate followed by a low one makes one character: D83D DE00 gives
                    // 10000 + (3D << 10) + 200 = 1F600 in hex.
                    if (v >= 0xD800 && v <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
                        const std::size_t back = m_pos;
                        m_pos += 2;
                        const unsigned low = hex4();
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            m_pos = back;
                        }
                    }
                    out.push_back(v >= 0xD800 && v <= 0xDFFF ? U'\uFFFD'
                                                             : static_cast<char32_t>(v));
                    break;
                }
                default:
                    fail("bad escape");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

JsonNode parseJson(std::string_view text) { return Parser(text).document(); }

}  // namespace melodrix::inspect
