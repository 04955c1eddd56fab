/*
 * Checks the exact text JsonValue writes, and that formatted doubles read back unchanged.
 */
#include "tools/kantiqo-inspect/json_value.h"

#include <gtest/gtest.h>

#include <sstream>

namespace melodrix::inspect {
namespace {

std::string dump(const JsonValue& v) {
    std::ostringstream out;
    v.write(out);
    return out.str();
}

TEST(JsonValue, KeysSortedEscapesAndNulls) {
    const JsonValue v = JsonObject{{"z", JsonArray{1, nullptr, true}},
                                   {"a", std::string("q\"\\\r\n\x01\0ж", 9)},
                                   {"m", std::optional<int>()}};
    EXPECT_EQ(dump(v), R"({"a":"q\"\\\u000d\u000a\u0001\u0000ж","m":null,"z":[1,null,true]})");
}

TEST(JsonValue, DoublesReadBackExactly) {
    const double cases[] = {0.0, -0.5, 64.0, 0.1, 1.0 / 3.0, 8190.5, 1e21, 123456789.125, -1e-7};
    for (const double d : cases) {
        const auto text = formatDouble(d);
        EXPECT_EQ(std::stod(text), d) << text;
        // A point or exponent must be there even for whole numbers such as 64.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
    EXPECT_EQ(formatDouble(64), "64.0");
    EXPECT_EQ(formatDouble(-0.5), "-0.5");
}

}  // namespace
}  // namespace melodrix::inspect
