// Decodes by the rules of RFC 3629: the shortest form only, no surrogates, nothing past U+10FFFF.
#include "text/utf8.hpp"

namespace runes {

Utf8Decoder::Step Utf8Decoder::feed(std::uint8_t byte) {
    if (m_bytes_left == 0) return start(byte);
    if ((byte & 0xC0) != 0x80) {
        m_bytes_left = 0;
        return {Outcome::malformed_reread};
    }
    m_character = (m_character << 6) | (byte & 0x3F);
    if (--m_bytes_left > 0) return {Outcome::pending};
    bool const valid = m_character >= m_smallest && m_character <= 0x10FFFF &&
                       !(m_character >= 0xD800 && m_character <= 0xDFFF);
    if (!valid) return {Outcome::malformed};
    return {Outcome::character, m_character};
}

Utf8Decoder::Step Utf8Decoder::start(std::uint8_t lead) {
    if (lead < 0x80) return {Outcome::character, lead};
    if ((lead & 0xE0) == 0xC0) {
        m_bytes_left = 1;
        m_smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        m_bytes_left = 2;
        m_smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        m_bytes_left = 3;
        m_smallest = 0x10000;
    } else {
        return {Outcome::malformed};  // a stray continuation byte, or no lead byte at all
    }
    m_character = lead & (0x3F >> m_bytes_left);
    return {Outcome::pending};
}

}  // namespace runes
