// Escapes by the byte, but lets whole printable UTF-8 characters through, so a folder named in
// any language reads as it is while the C1 controls (U+0080 to U+009F) are escaped too.
#include "text/printable.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/utf8.hpp"

namespace runes {
namespace {

std::string escaped(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    constexpr char k_hex[] = "0123456789abcdef";
    return {'\\', 'x', k_hex[byte >> 4], k_hex[byte & 0xF]};
}

// The bytes of the printable UTF-8 character that starts the text, or 0 when it has none.
std::size_t printable_character_length(std::string_view text) {
    Utf8Decoder decoder;
    for (std::size_t at = 0; at < text.size(); ++at) {
        Utf8Decoder::Step const step = decoder.feed(static_cast<std::uint8_t>(text[at]));
        if (step.outcome == Utf8Decoder::Outcome::character)
            return step.character >= 0xA0 ? at + 1 : 0;
        if (step.outcome != Utf8Decoder::Outcome::pending) return 0;
    }
    return 0;
}

struct Shown {
    std::string text;
    std::size_t bytes;  // of the input, shown whole in `text`
};

// As much of the text as fits in `limit` characters, never cutting an escape or a character.
Shown shown_within(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned char const byte = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        std::string piece;
        if (byte >= 0x20 && byte < 0x7F) {
            piece = std::string(1, static_cast<char>(byte));
        } else if (byte >= 0x80 && (length = printable_character_length(text.substr(at))) > 0) {
            piece = std::string(text.substr(at, length));
        } else {
            length = 1;
            piece = escaped(byte);
        }
        if (out.size() + piece.size() > limit) break;
        out += piece;
        at += length;
    }
    return {out, at};
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    Shown const shown = shown_within(text, limit);
    return shown.bytes == text.size() ? shown.text : shown.text + "...";
}

void report(std::string_view message) {
    std::fprintf(stderr, "runes: %s\n", printable(message).c_str());
}

// Cut in the middle, so that both ends show: the option and its value, the folder and the file.
std::string quote(std::string_view input) {
    Shown const whole = shown_within(input, k_quote_limit);
    if (whole.bytes == input.size()) return "'" + whole.text + "'";
    std::size_t const tail_limit = k_quote_limit / 3;
    Shown const head = shown_within(input, k_quote_limit - tail_limit);
    std::size_t tail_bytes = std::min(tail_limit, input.size() - head.bytes);
    while (shown_within(input.substr(input.size() - tail_bytes), tail_limit).bytes < tail_bytes)
        --tail_bytes;
    return "'" + head.text + "..." + printable(input.substr(input.size() - tail_bytes)) + "'";
}

}  // namespace runes
