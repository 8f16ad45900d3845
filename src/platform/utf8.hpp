// One incremental UTF-8 decoder for everything that reads typed text: the terminal's key decoder
// and the code page 437 conversion of the window's and the page's text.
#pragma once

#include <cstdint>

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

}  // namespace runes
