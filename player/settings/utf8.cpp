/*
 * Converts between UTF-8 bytes and code points. Strict decoding rests on one reader that either
 * takes a whole sequence or leaves the position alone; validation stops at its first refusal,
 * while the lenient conversion puts in a replacement and goes on.
 */
#include "player/settings/utf8.h"

namespace melodrix::settings {

int utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;  // continuation bytes, the overlong leads C0/C1 and F5..FF
}

std::optional<char32_t> readUtf8(std::string_view bytes, std::size_t& pos) {
    if (pos >= bytes.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const int length = utf8SequenceLength(lead);
    // Checked before the loop below, which can then read every continuation byte without passing
    // the end.
    if (length == 0 || bytes.size() - pos < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    if (length == 1) {
        ++pos;
        return lead;
    }
    // Keeps the payload bits of the lead: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    char32_t ch = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto cont = static_cast<unsigned char>(bytes[pos + k]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (cont & 0x3F);
    }
    // The shortest form only, no surrogates, nothing past the last plane.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 AF decodes to 0x2F, which is below 0x800 and so refused as too long a form.
    if (ch < kSmallest[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(length);
    return ch;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (!readUtf8(bytes, pos)) return false;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        // U+20AC gives E2, 82 and AC here.
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) appendUtf8(out, ch);
    return out;
}

std::u32string fromUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (const auto ch = readUtf8(utf8, pos)) {
            out.push_back(*ch);
        } else {
            out.push_back(kReplacementCharacter);
            // Only one byte is skipped, so a good sequence right after a broken lead is still
            // found, and the loop always moves on.
            ++pos;
        }
    }
    return out;
}

}  // namespace melodrix::settings
