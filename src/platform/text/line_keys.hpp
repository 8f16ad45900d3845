// Keys typed as lines, for screen readers, Emacs' shell and everything else that sends a line at
// a time: each line is one key. Fed by the text platform with whatever standard input gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

namespace runes {

// A line's key is its first character (one outside ASCII gives its code page 437 code, or 0); an
// empty line is Enter; a line that is exactly a key script's name such as <Esc> or <F1> is that
// key. A CR before the LF is dropped, and the line end itself is no key.
class LineKeys {
public:
    void feed(std::span<std::uint8_t const> bytes);
    void feed(std::uint8_t byte);
    // The input has ended: a last line without its line end is a key all the same.
    void end_of_input();

    bool has_key() const { return !m_keys.empty(); }
    unsigned char take_key();

private:
    void end_line();
    unsigned char key_of_line() const;

    // Enough of a line's start for its first character or the longest key name; the rest of a
    // long line is only counted, so no line costs more memory than this.
    static constexpr std::size_t k_kept_bytes = 16;
    std::string m_start;
    std::size_t m_length = 0;
    bool m_last_was_cr = false;
    std::deque<unsigned char> m_keys;
};

}  // namespace runes
