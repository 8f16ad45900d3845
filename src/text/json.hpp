// A small, strict JSON value with its writer and reader, for `runes cast --format json` and the
// lines of a reading journal. Used by shell/reading_text; nothing else in the game reads JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace runes {

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;  // in the order written; every name once

// The constructors live in json.cpp, where JsonMember is complete: its vector cannot be built
// or destroyed before.
class JsonValue {
public:
    JsonValue();  // null
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(double value);
    JsonValue(char const* value);
    JsonValue(std::string_view value);
    JsonValue(std::string value);
    JsonValue(JsonArray value);
    JsonValue(JsonObject value);
    JsonValue(JsonValue const& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(JsonValue const& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(m_value); }
    bool const* as_bool() const { return std::get_if<bool>(&m_value); }
    double const* as_number() const { return std::get_if<double>(&m_value); }
    std::string const* as_string() const { return std::get_if<std::string>(&m_value); }
    JsonArray const* as_array() const { return std::get_if<JsonArray>(&m_value); }
    JsonObject const* as_object() const { return std::get_if<JsonObject>(&m_value); }
    // A number that is a whole number from `lowest` to `highest`, else nullopt.
    std::optional<int> as_int(int lowest, int highest) const;
    // The value of an object's member, or nullptr when this is no object or has no such member.
    JsonValue const* member(std::string_view name) const;

    friend bool operator==(JsonValue const&, JsonValue const&);

private:
    std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> m_value;
};

struct JsonMember {
    std::string name;
    JsonValue value;
    friend bool operator==(JsonMember const&, JsonMember const&) = default;
};

// Compact JSON on one line. Every control character in a string is escaped, so the text never
// holds a line break, an escape sequence or a NUL; other bytes are copied as they are.
std::string write_json(JsonValue const& value);

// The value that makes up the whole text, with blanks around it; nullopt for anything that is
// not strict JSON: trailing commas, comments, single quotes, unescaped control characters,
// malformed UTF-8, lone surrogates, repeated member names, numbers out of range, or nesting
// deeper than k_json_max_depth.
inline constexpr int k_json_max_depth = 64;
std::optional<JsonValue> parse_json(std::string_view text);

}  // namespace runes
