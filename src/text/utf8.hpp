// UTF-8 both ways: one incremental decoder for everything that reads typed text (the key
// decoder, code page 437 conversion, quoting) and one encoder for the terminal picture and JSON.
#pragma once

#include <cstdint>
#include <string>

namespace runes {

class Utf8Decoder {
public:
    enum class Outcome {
        pending,    // the byte began or continued a character; more must come
        character,  // the byte completed `character`
        malformed,  // the bytes so far are no character (overlong, surrogate, too large, stray)
        malformed_reread,  // a character was cut short; the byte itself is not part of it and
                           // must be fed again
    };
    struct Step {
        Outcome outcome;
        char32_t character = 0;
    };

    Step feed(std::uint8_t byte);
    // A character has begun and awaits more bytes.
    bool pending() const { return m_bytes_left > 0; }
    void reset() { m_bytes_left = 0; }

private:
    Step start(std::uint8_t lead);

    char32_t m_character = 0;
    char32_t m_smallest = 0;  // the least code point that needs this many bytes
    int m_bytes_left = 0;
};

// Writes the character's bytes (1 to 4) at `out`; returns the end. The caller passes a valid
// code point: no surrogate, nothing past U+10FFFF.
inline char* write_utf8(char* out, char32_t character) {
    auto byte = [&out](char32_t value) { *out++ = static_cast<char>(value); };
    if (character < 0x80) {
        byte(character);
    } else if (character < 0x800) {
        byte(0xC0 | (character >> 6));
        byte(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        byte(0xE0 | (character >> 12));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    } else {
        byte(0xF0 | (character >> 18));
        byte(0x80 | ((character >> 12) & 0x3F));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    }
    return out;
}

inline void append_utf8(std::string& out, char32_t character) {
    char bytes[4];
    out.append(bytes, write_utf8(bytes, character));
}

}  // namespace runes
