// Turns the bytes a terminal sends into one PC key code per key press: escape sequences become
// code 0, a lone Esc 27, typed characters their code page 437 code (0 for one without). Fed by
// the terminal platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "text/utf8.hpp"

namespace runes {

// How the terminal encodes characters above ASCII.
enum class InputEncoding { utf8, latin1 };

class KeyDecoder {
public:
    // Longest escape sequence kept whole; a longer one yields one code 0 and is skipped to its end.
    static constexpr int k_max_sequence_bytes = 32;

    explicit KeyDecoder(InputEncoding encoding = InputEncoding::utf8) : m_encoding(encoding) {}

    void feed(std::span<std::uint8_t const> bytes);
    void feed(std::uint8_t byte);
    // No byte came for the Esc timeout: what was begun is a key by itself (a lone Esc is 27).
    void time_passed();
    // Bytes of an unfinished key are held; the caller should call time_passed if no more come.
    bool awaiting_more() const { return m_state != State::ground; }

    bool has_key() const { return !m_keys.empty(); }
    unsigned char take_key();

private:
    enum class State {
        ground,
        escape,       // after ESC
        csi,          // after ESC [
        csi_bracket,  // after ESC [ [, the console's function keys
        ss3,          // after ESC O
        skip,         // an over-long sequence, already reported, skipped to its final byte
        character,    // inside a UTF-8 character
    };

    void on_ground(std::uint8_t byte);
    void on_escape(std::uint8_t byte);
    void on_sequence(std::uint8_t byte);
    void on_character(std::uint8_t byte);
    void start_character(std::uint8_t lead);
    void finish_character(char32_t character);
    void drop_character();
    void end_sequence_and_reread(std::uint8_t byte);
    void emit(unsigned char code) { m_keys.push_back(code); }

    InputEncoding m_encoding;
    State m_state = State::ground;
    int m_sequence_bytes = 0;
    bool m_alt = false;  // ESC came before the character being read: Alt+character
    Utf8Decoder m_utf8;
    std::deque<unsigned char> m_keys;
};

}  // namespace runes
