// Typed text to key codes through the one UTF-8 decoder and the code page 437 table.
#include "platform/window/key_translation.hpp"

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace runes {

std::string key_codes_of_text(char const* utf8) {
    std::string codes;
    Utf8Decoder decoder;
    for (char const* p = utf8; *p != '\0'; ++p) {
        Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(*p));
        if (step.outcome == Utf8Decoder::Outcome::malformed_reread)
            step = decoder.feed(static_cast<std::uint8_t>(*p));
        if (step.outcome == Utf8Decoder::Outcome::character)
            codes.push_back(
                static_cast<char>(cp437_from_unicode(step.character).value_or(k_key_none)));
    }
    return codes;
}

}  // namespace runes
