// Reads the JSON that kantiqo-inspect takes as input (lyric tables as the karaoke command prints
// them). Strings are kept as Unicode characters so that texts can be cut by character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace melodrix::inspect {

struct JsonNode {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::u32string string;  // surrogate pairs joined; a lone surrogate becomes U+FFFD
    std::vector<JsonNode> items;
    // Object members in input order: keys as UTF-8, values beside them. (Two vectors: a pair
    // of a node would need the node complete.)
    std::vector<std::string> keys;
    std::vector<JsonNode> values;

    // The member `key`, or null when this is no object or has no such member.
    const JsonNode* find(std::string_view key) const;
};

struct JsonSyntaxError {
    std::string message;
};

// Parses one JSON document (RFC 8259). Throws JsonSyntaxError with the offset of the fault;
// nesting deeper than 256 levels is refused rather than recursed into.
JsonNode parseJson(std::string_view text);

}  // namespace melodrix::inspect
