// Turns the bytes a terminal sends into one PC key code per key press: escape sequences become
// code 0, a lone Esc 27, typed characters their code page 437 code (0 for one without, and for
// bytes that are no character), and the reports a terminal sends of its own (answers to
// questions, colours, the mouse) nothing at all. Fed by the terminal platform.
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
    // No byte came for the Esc timeout: what was begun is a key by itself (a lone Esc is 27, a
    // character cut short 0), and a report cut short is dropped.
    void time_passed();
    // Bytes of an unfinished key are held; the caller should call time_passed if no more come.
    bool awaiting_more() const { return m_state != State::ground; }

    bool has_key() const { return !m_keys.empty(); }
    unsigned char take_key();

private:
    enum class State {
        ground,
        escape,         // after ESC
        csi,            // after ESC [ or the 8-bit CSI
        csi_bracket,    // after ESC [ [, the console's function keys
        ss3,            // after ESC O or the 8-bit SS3
        skip,           // an over-long sequence, already reported, skipped to its final byte
        character,      // inside a UTF-8 character
        string_start,   // after ESC ] or ESC P: a report if a digit or '>' follows, else Alt+key
        string,         // inside an OSC or DCS report, up to BEL or ST
        string_escape,  // an ESC inside a report: ESC \ ends it
        mouse,          // the three bytes of an X10 mouse report after ESC [ M
    };

    void on_ground(std::uint8_t byte);
    void on_escape(std::uint8_t byte);
    void on_sequence(std::uint8_t byte);
    void on_string(std::uint8_t byte);
    void on_character(std::uint8_t byte);
    void start_character(std::uint8_t lead);
    void finish_character(char32_t character);
    void drop_character();
    bool starts_control(char32_t character);
    void end_sequence_and_reread(std::uint8_t byte);
    void emit(unsigned char code) { m_keys.push_back(code); }

    InputEncoding m_encoding;
    State m_state = State::ground;
    int m_sequence_bytes = 0;
    bool m_report = false;      // the sequence has the shape of a report, not of a key
    bool m_parameters = false;  // the control sequence has had a parameter byte
    bool m_alt = false;         // ESC came before the character being read: Alt+character
    Utf8Decoder m_utf8;
    std::deque<unsigned char> m_keys;
};

}  // namespace runes
