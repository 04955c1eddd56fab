// What the guests' server reads itself: the request target's path and query, and the small
// JSON object a phone posts. Both refuse anything they do not fully understand.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace melodrix::guests {

struct RequestTarget {
    std::string path;                           // as sent, not decoded
    std::map<std::string, std::string> params;  // decoded; a repeated name keeps its first value
};

// "/path?a=1&b=x%20y": nothing when the target is no origin form ("/..."), or an escape is
// broken. "+" in the query is a space.
std::optional<RequestTarget> parseTarget(std::string_view target);

// A flat JSON object whose values are all strings ({"singer": "Аня", "song": "d12"}); nothing
// for anything else (nesting, numbers, broken escapes, text after it). At most 16 members.
std::optional<std::map<std::string, std::string>> parseStringObject(std::string_view json);

}  // namespace melodrix::guests
