// The JSON reader takes strict JSON and nothing else; the writer's text always reads back and
// never holds a raw control character.
#include "text/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runes {
namespace {

TEST(JsonReader, ReadsEveryKindOfValue) {
    std::optional<JsonValue> const value = parse_json(
        R"( {"a": [1, -2.5, 3e2, 0, -0.0], "b": {"c": true, "d": false, "e": null},
             "s": "q\"b\\s\/n\n t\t u\u00e9 \ud83d\ude00", "": []} )");
    // ASSERT rather than EXPECT, since the lines below dereference the value and would go on with
    // an empty one.
    ASSERT_TRUE(value);
    JsonArray const* a = value->member("a")->as_array();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 5u);
    EXPECT_EQ(*(*a)[1].as_number(), -2.5);
    // 3e2 counts as a whole number because its value is 300, however it is written.
    EXPECT_EQ((*a)[2].as_int(0, 1000), 300);
    EXPECT_EQ(*value->member("b")->member("c")->as_bool(), true);
    EXPECT_TRUE(value->member("b")->member("e")->is_null());
    EXPECT_EQ(*value->member("s")->as_string(), "q\"b\\s/n\n t\t u\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_TRUE(value->member("")->as_array()->empty());
    EXPECT_EQ(value->member("missing"), nullptr);
    EXPECT_EQ(value->member("a")->member("x"), nullptr);  // no object, no members
}

TEST(JsonReader, RefusesWhatIsNotStrictJson) {
    // Strings rather than char pointers, so that the case with a zero byte keeps it; its length 6
    // counts two quotes, three letters and the zero. The numbers 1e999 and -1e999 are well formed
    // but too large for a double, and are refused rather than read as infinity.
    std::vector<std::string> const refused = {
        "",
        "   ",
        R"({"a":1,})",  // trailing comma
        "[1,]",
        "[1 2]",
        R"({"a" 1})",
        R"({a:1})",           // unquoted name
        "{'a':1}",            // single quotes
        R"({"a":1}{"b":2})",  // two values
        R"({"a":1} x)",
        R"({"a":1,"a":2})",  // the same name twice
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "+1",
        "0x10",
        "1e999",
        "-1e999",
        "NaN",
        "Infinity",
        "tru",
        "nul",
        "True",
        "\"open",  // a torn string
        R"({"kind":"one-rune","ti)",
        "\"tab\there\"",  // raw control characters
        "\"line\nbreak\"",
        std::string("\"nul\0\"", 6),
        R"("\x41")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\ud800")",
        R"("\udc00")",
        R"("\ud800\u0041")",  // lone surrogates
        "\"\xC3\"",
        "\"\xC3\x28\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xFF\"",  // bad UTF-8
        "/* comment */ 1",
    };
    for (std::string const& text : refused)
        EXPECT_FALSE(parse_json(text)) << text;
}

// The limit is exact: k_json_max_depth levels are read and one more is refused. The two long runs
// are never closed, so they are invalid at any limit; what they test is that the parser returns at
// all instead of recursing 100000 levels deep.
TEST(JsonReader, NestingIsBoundedSoNoLineCanExhaustTheStack) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_json(nested(k_json_max_depth)));
    EXPECT_FALSE(parse_json(nested(k_json_max_depth + 1)));
    EXPECT_FALSE(parse_json(std::string(100000, '[')));
    EXPECT_FALSE(parse_json(std::string(100000, '{')));
}

TEST(JsonValue, WholeNumbersInRangeOnly) {
    struct Case {
        char const* text;
        std::optional<int> as_rune;
    };
    // Every text here must be valid JSON, as the parse result is dereferenced unchecked. 2.4e1
    // passes as 24, while 1e300 is whole but far outside the range of an int.
    for (Case const c :
         {Case{"1", 1}, Case{"24", 24}, Case{"2.4e1", 24}, Case{"0", {}}, Case{"25", {}},
          Case{"1.5", {}}, Case{"-3", {}}, Case{"\"7\"", {}}, Case{"1e300", {}}})
        EXPECT_EQ(parse_json(c.text)->as_int(1, 24), c.as_rune) << c.text;
}

TEST(JsonWriter, EscapesEveryControlCharacterAndReadsBack) {
    std::string every_byte;
    // Appending one character at a time keeps the zero byte, which would end a string built from a
    // C literal.
    for (int c = 0; c < 0x80; ++c)
        every_byte += static_cast<char>(c);
    every_byte += "\xC3\xA9\xE2\x82\xAC";  // UTF-8 passes through as it is
    // The last member has a line break and a quote in its name, so names must be escaped as well
    // as values.
    JsonValue const value(JsonObject{
        {"text", every_byte},
        {"list", JsonArray{1, -24, 0.5, true, false, JsonValue(), "x"}},
        {"\n\"", JsonObject{}},
    });
    std::string const written = write_json(value);
    // The whole output is scanned, not just the strings in it, so the writer may not put line
    // breaks between members either.
    for (char const c : written) {
        auto const byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "raw control character " << int{byte};
    }
    EXPECT_NE(written.find(R"(\u0000\u0001)"), std::string::npos);
    EXPECT_NE(written.find(R"(\b\t\n\u000b\f\r)"), std::string::npos);
    EXPECT_NE(written.find(R"(\u007f)"), std::string::npos);
    // A text that failed to parse would be an empty optional, which equals no value, so this one
    // check covers both parsing and content.
    EXPECT_EQ(parse_json(written), value);
    EXPECT_EQ(write_json(JsonArray{1, 24, -7}), "[1,24,-7]");
}

}  // namespace
}  // namespace runes
