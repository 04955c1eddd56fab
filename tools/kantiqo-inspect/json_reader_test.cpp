/*
 * Checks parseJson() from text to tree: a document shaped like the lyric tables, characters that
 * need surrogate pairs or four UTF-8 bytes, and malformed input that must throw.
 */
#include "tools/kantiqo-inspect/json_reader.h"

#include <gtest/gtest.h>

namespace melodrix::inspect {
namespace {

TEST(JsonReader, ReadsTheTablesShape) {
    const JsonNode root = parseJson(
        R"( {"rows":[{"text":"\u041f\u0440\u0438 \"x\"","count":3}],
             "events":[{"kind":-1,"time":3.25e0,"row":null,"fill":0}], "ok":true} )");
    const JsonNode* rows = root.find("rows");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->items.at(0).find("text")->string, U"При \"x\"");
    const JsonNode& event = root.find("events")->items.at(0);
    EXPECT_EQ(event.find("time")->number, 3.25);
    // A member holding null is still found, as a node of kind Null; only an absent member gives a
    // null pointer, as "missing" does below.
    EXPECT_EQ(event.find("row")->kind, JsonNode::Kind::Null);
    EXPECT_EQ(event.find("kind")->number, -1);
    EXPECT_TRUE(root.find("ok")->boolean);
    EXPECT_EQ(root.find("missing"), nullptr);
}

TEST(JsonReader, CharactersBeyondTheBasicPlane) {
    EXPECT_EQ(parseJson(R"("\ud83d\ude00")").string, U"\U0001F600");
    EXPECT_EQ(parseJson("\"\xF0\x9F\x98\x80\"").string, U"\U0001F600");
    EXPECT_EQ(parseJson(R"("\ud83d")").string, U"\uFFFD");
    // Built by count, because a string made from a bare literal would stop at the zero and be
    // empty.
    EXPECT_EQ(parseJson(R"("\u0000")").string, std::u32string(1, U'\0'));
}

TEST(JsonReader, BrokenDocumentsAreRefused) {
    const char* broken[] = {"",    "{",       "[1,]", "{\"a\" 1}", "\"open",    "tru",
                            "1 2", "\"\\q\"", "-",    "\"\xC3\"",  "{\"a\":1,}"};
    for (const char* text : broken) {
        EXPECT_THROW(parseJson(text), JsonSyntaxError) << text;
    }
    // value() refuses at depth 257, long before the 1000 brackets run out.
    EXPECT_THROW(parseJson(std::string(1000, '[')), JsonSyntaxError) << "deep nesting";
}

}  // namespace
}  // namespace melodrix::inspect
