// The JSON writer and a strict recursive-descent reader, whose depth is bounded so that no line
// can exhaust the stack.
#include "text/json.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/utf8.hpp"

namespace runes {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(bool value) : m_value(value) {}
JsonValue::JsonValue(int value) : m_value(static_cast<double>(value)) {}
JsonValue::JsonValue(double value) : m_value(value) {}
JsonValue::JsonValue(char const* value) : m_value(std::string(value)) {}
JsonValue::JsonValue(std::string_view value) : m_value(std::string(value)) {}
JsonValue::JsonValue(std::string value) : m_value(std::move(value)) {}
JsonValue::JsonValue(JsonArray value) : m_value(std::move(value)) {}
JsonValue::JsonValue(JsonObject value) : m_value(std::move(value)) {}
JsonValue::JsonValue(JsonValue const& other) = default;
JsonValue::JsonValue(JsonValue&& other) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue const& other) = default;
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
JsonValue::~JsonValue() = default;

bool operator==(JsonValue const& a, JsonValue const& b) {
    return a.m_value == b.m_value;
}

std::optional<int> JsonValue::as_int(int lowest, int highest) const {
    double const* number = as_number();
    if (!number || *number != std::floor(*number) || *number < lowest || *number > highest)
        return std::nullopt;
    return static_cast<int>(*number);
}

JsonValue const* JsonValue::member(std::string_view name) const {
    JsonObject const* object = as_object();
    if (!object) return nullptr;
    for (JsonMember const& entry : *object)
        if (entry.name == name) return &entry.value;
    return nullptr;
}

namespace {

// The two-character escapes, for writing and reading; '/' is only ever read.
struct Escape {
    char character;
    char letter;  // after the backslash
};
constexpr std::array<Escape, 8> k_escapes = {{
    {'"', '"'},
    {'\\', '\\'},
    {'\b', 'b'},
    {'\f', 'f'},
    {'\n', 'n'},
    {'\r', 'r'},
    {'\t', 't'},
    {'/', '/'},
}};

Escape const* escape_of(char character) {
    for (Escape const& escape : k_escapes)
        if (escape.character == character && character != '/') return &escape;
    return nullptr;
}

void write_string(std::string& out, std::string_view text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    out += '"';
    for (char const c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (Escape const* escape = escape_of(c)) {
            out += '\\';
            out += escape->letter;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += k_hex[byte >> 4];
            out += k_hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Whole numbers, the only ones the game writes, as integers; any other in 17 significant
// digits, which read back as the same double. The standard library's shortest form for doubles
// would bring a sixth of a megabyte of tables into the Windows programs.
void write_number(std::string& out, double number) {
    // JSON has no infinities or NaN; nothing here writes them, but null keeps the line valid.
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char digits[32];
    constexpr double k_exact_whole = 9007199254740992.0;  // 2^53
    if (number == std::trunc(number) && std::fabs(number) < k_exact_whole) {
        auto const result =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(number));
        out.append(digits, result.ptr);
        return;
    }
    // The C locale's decimal point: the programs never set another.
    int const length = std::snprintf(digits, sizeof digits, "%.17g", number);
    out.append(digits, static_cast<std::size_t>(length));
}

void write_value(std::string& out, JsonValue const& value) {
    if (bool const* flag = value.as_bool()) {
        out += *flag ? "true" : "false";
    } else if (double const* number = value.as_number()) {
        write_number(out, *number);
    } else if (std::string const* text = value.as_string()) {
        write_string(out, *text);
    } else if (JsonArray const* array = value.as_array()) {
        out += '[';
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (i > 0) out += ',';
            write_value(out, (*array)[i]);
        }
        out += ']';
    } else if (JsonObject const* object = value.as_object()) {
        out += '{';
        for (std::size_t i = 0; i < object->size(); ++i) {
            if (i > 0) out += ',';
            write_string(out, (*object)[i].name);
            out += ':';
            write_value(out, (*object)[i].value);
        }
        out += '}';
    } else {
        out += "null";
    }
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<JsonValue> document() {
        std::optional<JsonValue> value = read_value(0);
        skip_blanks();
        if (!value || m_at != m_text.size()) return std::nullopt;
        return value;
    }

private:
    bool at_end() const { return m_at >= m_text.size(); }
    char peek() const { return at_end() ? '\0' : m_text[m_at]; }
    bool take(char c) {
        if (at_end() || m_text[m_at] != c) return false;
        ++m_at;
        return true;
    }
    bool take_word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }
    void skip_blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    std::optional<JsonValue> read_value(int depth) {
        skip_blanks();
        switch (peek()) {
            case '{':
                return read_object(depth + 1);
            case '[':
                return read_array(depth + 1);
            case '"': {
                std::optional<std::string> text = read_string();
                if (!text) return std::nullopt;
                return JsonValue(std::move(*text));
            }
            case 't':
                return take_word("true") ? std::optional<JsonValue>(true) : std::nullopt;
            case 'f':
                return take_word("false") ? std::optional<JsonValue>(false) : std::nullopt;
            case 'n':
                return take_word("null") ? std::optional<JsonValue>(JsonValue()) : std::nullopt;
            default:
                return read_number();
        }
    }

    std::optional<JsonValue> read_object(int depth) {
        if (depth > k_json_max_depth) return std::nullopt;
        ++m_at;  // the '{'
        JsonObject object;
        skip_blanks();
        if (take('}')) return JsonValue(std::move(object));
        do {
            skip_blanks();
            if (peek() != '"') return std::nullopt;
            std::optional<std::string> name = read_string();
            skip_blanks();
            if (!name || !take(':')) return std::nullopt;
            for (JsonMember const& earlier : object)
                if (earlier.name == *name) return std::nullopt;
            std::optional<JsonValue> value = read_value(depth);
            if (!value) return std::nullopt;
            object.push_back({std::move(*name), std::move(*value)});
            skip_blanks();
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return JsonValue(std::move(object));
    }

    std::optional<JsonValue> read_array(int depth) {
        if (depth > k_json_max_depth) return std::nullopt;
        ++m_at;  // the '['
        JsonArray array;
        skip_blanks();
        if (take(']')) return JsonValue(std::move(array));
        do {
            std::optional<JsonValue> value = read_value(depth);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
            skip_blanks();
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return JsonValue(std::move(array));
    }

    bool take_digits() {
        std::size_t const start = m_at;
        while (!at_end() && peek() >= '0' && peek() <= '9')
            ++m_at;
        return m_at > start;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    std::optional<JsonValue> read_number() {
        std::size_t const start = m_at;
        take('-');
        if (take('0')) {
            if (peek() >= '0' && peek() <= '9') return std::nullopt;  // no leading zeros
        } else if (!take_digits()) {
            return std::nullopt;
        }
        if (take('.') && !take_digits()) return std::nullopt;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!take_digits()) return std::nullopt;
        }
        // The text is strict JSON by now, which strtod reads as C does in the C locale.
        std::string const digits(m_text.substr(start, m_at - start));
        errno = 0;
        double const number = std::strtod(digits.c_str(), nullptr);
        if (errno == ERANGE || !std::isfinite(number)) return std::nullopt;
        return JsonValue(number);
    }

    std::optional<char32_t> read_hex4() {
        if (m_text.size() - m_at < 4) return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char const c = m_text[m_at++];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    // After the "\u": one escaped code point, a surrogate pair written as two escapes.
    bool read_unicode_escape(std::string& out) {
        std::optional<char32_t> unit = read_hex4();
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return false;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (!take_word("\\u")) return false;
            std::optional<char32_t> low = read_hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            *unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
        }
        append_utf8(out, *unit);
        return true;
    }

    bool read_escape(std::string& out) {
        if (at_end()) return false;
        char const letter = m_text[m_at++];
        if (letter == 'u') return read_unicode_escape(out);
        for (Escape const& escape : k_escapes) {
            if (escape.letter == letter) {
                out += escape.character;
                return true;
            }
        }
        return false;
    }

    std::optional<std::string> read_string() {
        ++m_at;  // the opening quote
        std::string text;
        Utf8Decoder decoder;
        while (!at_end()) {
            char const c = m_text[m_at++];
            auto const byte = static_cast<unsigned char>(c);
            if (decoder.pending() || byte >= 0x80) {
                Utf8Decoder::Outcome const outcome = decoder.feed(byte).outcome;
                if (outcome != Utf8Decoder::Outcome::pending &&
                    outcome != Utf8Decoder::Outcome::character)
                    return std::nullopt;
                text += c;
            } else if (c == '"') {
                return text;
            } else if (byte < 0x20) {
                return std::nullopt;
            } else if (c != '\\') {
                text += c;
            } else if (!read_escape(text)) {
                return std::nullopt;
            }
        }
        return std::nullopt;  // the line ended inside the string
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::string write_json(JsonValue const& value) {
    std::string out;
    write_value(out, value);
    return out;
}

std::optional<JsonValue> parse_json(std::string_view text) {
    return Reader(text).document();
}

}  // namespace runes
