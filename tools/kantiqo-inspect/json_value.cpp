/*
 * Writes a JsonValue tree to a stream as compact JSON. JsonValue::write() picks the branch for the
 * type held and calls itself for the elements of arrays and objects, while strings and object keys
 * share appendJsonString() and doubles go through formatDouble(). Both helpers are also usable
 * alone, for code that builds JSON text by hand.
 */
#include "tools/kantiqo-inspect/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace melodrix::inspect {
namespace {

void writeString(std::ostream& out, const std::string& s) {
    std::string text;
    appendJsonString(text, s);
    out << text;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char ch : utf8) {
        // Without the cast, where char is signed, the bytes of a UTF-8 sequence would be negative
        // and pass for control characters below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char* const kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

std::string formatDouble(double d) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(d)) return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    std::string text(buffer, result.ptr);
    // to_chars() writes 64.0 as "64", which gets ".0" to stay recognisable as a double; 1e21 comes
    // out as "1e+21" and is left alone.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

void JsonValue::write(std::ostream& out) const {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out << v;
            } else if constexpr (std::is_same_v<T, double>) {
                out << formatDouble(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeString(out, v);
            } else if constexpr (std::is_same_v<T, JsonWriter>) {
                (*v.write)(out);
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out << '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i) out << ',';
                    v[i].write(out);
                }
                out << ']';
            } else {
                // Sorting pointers leaves the const object as it is and copies no members. Keys
                // compare byte by byte, so "10" comes before "9". Repeated keys are all written,
                // in no guaranteed order among themselves.
                std::vector<const std::pair<std::string, JsonValue>*> sorted;
                for (const auto& member : v) sorted.push_back(&member);
                std::sort(sorted.begin(), sorted.end(),
                          [](auto* a, auto* b) { return a->first < b->first; });
                out << '{';
                for (std::size_t i = 0; i < sorted.size(); ++i) {
                    if (i) out << ',';
                    writeString(out, sorted[i]->first);
                    out << ':';
                    sorted[i]->second.write(out);
                }
                out << '}';
            }
        },
        m_value);
}

}  // namespace melodrix::inspect
