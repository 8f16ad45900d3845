// The conversions use the one UTF-8 decoder and encoder rather than the standard library's,
// which would bring the whole of its locale machinery into the Windows programs.
#include "text/path_text.hpp"

#include <cstdint>

#include "text/time_text.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

constexpr char32_t k_replacement = 0xFFFD;

// Feeds each character of the text to `put`, and U+FFFD for each malformed piece; returns
// whether there was none.
template <typename Put>
bool decode(std::string_view text, Put const& put) {
    Utf8Decoder decoder;
    bool well_formed = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        Utf8Decoder::Step const step = decoder.feed(static_cast<std::uint8_t>(text[at]));
        if (step.outcome == Utf8Decoder::Outcome::character) put(step.character);
        if (step.outcome == Utf8Decoder::Outcome::malformed ||
            step.outcome == Utf8Decoder::Outcome::malformed_reread) {
            put(k_replacement);
            well_formed = false;
        }
        if (step.outcome == Utf8Decoder::Outcome::malformed_reread) --at;
    }
    if (decoder.pending()) {
        put(k_replacement);
        well_formed = false;
    }
    return well_formed;
}

}  // namespace

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string wide;
    decode(text, [&wide](char32_t c) {
        if (c < 0x10000) {
            wide.push_back(static_cast<char16_t>(c));
            return;
        }
        wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    });
    return wide;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string utf8;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        bool const high = c >= 0xD800 && c < 0xDC00;
        if (high && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++at]) - 0xDC00);
        // A lone surrogate is written as if it were a character: three bytes that no UTF-8
        // decoder takes for one, and that is_well_formed_utf8 finds.
        append_utf8(utf8, c);
    }
    return utf8;
}

bool is_well_formed_utf8(std::string_view text) {
    return decode(text, [](char32_t) {});
}

std::string free_picture_name(LocalDateTime const& when,
                              std::function<bool(std::string const& name)> const& taken) {
    std::string name = picture_name_at(when, 1);
    for (int n = 2; taken(name) && n < 1000; ++n)
        name = picture_name_at(when, n);
    return name;
}

}  // namespace runes
