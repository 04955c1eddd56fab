// A small JSON tree for the inspect tool's output: UTF-8 strings, keys written in sorted order,
// doubles written so that they read back to the same value, null for empty cells.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace melodrix::inspect {

class JsonValue;

// A value that writes itself when the JSON is written: a large array goes straight to the
// stream instead of being built as a tree first. What it refers to must outlive the write.
struct JsonWriter {
    // Shared, not held by value: GCC 12 warns of an uninitialised std::function moved inside the
    // variant.
    std::shared_ptr<const std::function<void(std::ostream&)>> write;
};

using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;  // sorted when written

class JsonValue {
public:
    JsonValue() = default;  // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : m_value(b) {}
    JsonValue(int i) : m_value(std::int64_t{i}) {}
    JsonValue(std::int64_t i) : m_value(i) {}
    JsonValue(std::uint64_t i) : m_value(static_cast<std::int64_t>(i)) {}
    JsonValue(double d) : m_value(d) {}
    JsonValue(std::string utf8) : m_value(std::move(utf8)) {}
    JsonValue(const char* utf8) : m_value(std::string(utf8)) {}
    JsonValue(JsonArray a) : m_value(std::move(a)) {}
    JsonValue(JsonObject o) : m_value(std::move(o)) {}
    JsonValue(JsonWriter w) : m_value(std::move(w)) {}
    template <class T>
    JsonValue(const std::optional<T>& v) {
        if (v) *this = JsonValue(*v);
    }

    // Compact JSON, one line, no trailing newline.
    void write(std::ostream& out) const;

private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject,
                 JsonWriter>
        m_value{nullptr};
};

// The shortest text that reads back as `d`, always with a fraction or exponent ("3.0").
std::string formatDouble(double d);

// Appends `utf8` as a JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace melodrix::inspect
