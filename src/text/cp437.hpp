// Code page 437, the character set of the game's screen: which code a typed Unicode character has.
// Used by the platforms that receive typed text (the window's key translator, the terminal's).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runes {

// The code page 437 code of a Unicode character: printable ASCII as itself, the characters of
// codes 128-255 by the table; nullopt for control characters and anything the set lacks.
std::optional<unsigned char> cp437_from_unicode(char32_t character);

// The key a typed character gives: its code page 437 code, or 0 (as for a key that types no
// character) when the set lacks it, so that every key press is a key.
unsigned char cp437_key(char32_t character);

// The code page 437 codes of a UTF-8 text, in order; characters without a code are left out,
// and so are malformed bytes.
std::string cp437_from_utf8(std::string_view utf8);

}  // namespace runes
