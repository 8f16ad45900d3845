// The upper half of code page 437 as Unicode, one row of sixteen codes per line, and a small
// UTF-8 decoder over it.
#include "platform/cp437.hpp"

#include <array>
#include <cstddef>

namespace runes {
namespace {

// Codes 0x80-0xFF.
constexpr std::array<char32_t, 128> k_upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Decoded {
    std::optional<char32_t> character;  // nullopt for a malformed sequence
    std::size_t length;
};

// How many bytes a sequence with this lead byte has; 0 for a byte that cannot lead one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;
}

// One character from the front of a UTF-8 text; a malformed lead or tail consumes one byte.
Decoded decode_one(std::string_view text) {
    auto const lead = static_cast<unsigned char>(text[0]);
    std::size_t const length = sequence_length(lead);
    if (length == 0 || length > text.size()) return {std::nullopt, 1};
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        auto const tail = static_cast<unsigned char>(text[i]);
        if ((tail & 0xC0) != 0x80) return {std::nullopt, 1};
        character = (character << 6) | (tail & 0x3F);
    }
    return {character, length};
}

}  // namespace

std::optional<unsigned char> cp437_from_unicode(char32_t character) {
    if (character >= 0x20 && character <= 0x7E) return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < k_upper_half.size(); ++i)
        if (k_upper_half[i] == character) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string cp437_from_utf8(std::string_view utf8) {
    std::string codes;
    while (!utf8.empty()) {
        Decoded const decoded = decode_one(utf8);
        utf8.remove_prefix(decoded.length);
        if (!decoded.character) continue;
        if (std::optional<unsigned char> const code = cp437_from_unicode(*decoded.character))
            codes.push_back(static_cast<char>(*code));
    }
    return codes;
}

}  // namespace runes
