// The decoder is a small state machine: it never stores the bytes of a sequence, only where it
// stands in one, so what it holds is bounded whatever the terminal sends.
#include "platform/terminal/key_decoder.hpp"

#include <cassert>

#include "text/cp437.hpp"
#include "text/key_codes.hpp"

namespace runes {
namespace {

// The bytes of the terminal's protocol, beside the game's key codes they become.
constexpr std::uint8_t k_escape = 0x1B;
constexpr std::uint8_t k_delete = 0x7F;

bool is_final_byte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
// Parameters: digits, ';', '<' and the like.
bool is_parameter_byte(std::uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
// Parameters and intermediates (' ' to '/') inside a control sequence.
bool is_sequence_byte(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

void KeyDecoder::feed(std::span<std::uint8_t const> bytes) {
    for (std::uint8_t const byte : bytes)
        feed(byte);
}

void KeyDecoder::feed(std::uint8_t byte) {
    switch (m_state) {
        case State::ground:
            on_ground(byte);
            return;
        case State::escape:
            on_escape(byte);
            return;
        case State::character:
            on_character(byte);
            return;
        case State::csi:
        case State::csi_bracket:
        case State::ss3:
        case State::skip:
            on_sequence(byte);
            return;
    }
}

void KeyDecoder::time_passed() {
    switch (m_state) {
        case State::ground:
        case State::skip:
            break;
        case State::escape:
            emit(k_key_escape);
            break;
        case State::csi:
        case State::csi_bracket:
        case State::ss3:
            emit(k_key_none);
            break;  // Alt+[ or Alt+O, or a cut-off sequence
        case State::character:
            drop_character();
            break;
    }
    m_state = State::ground;
    m_alt = false;
}

unsigned char KeyDecoder::take_key() {
    assert(has_key());
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

void KeyDecoder::on_ground(std::uint8_t byte) {
    if (byte == k_escape) {
        m_state = State::escape;
    } else if (byte == k_delete) {
        emit(k_key_backspace);
    } else if (byte < 0x80) {
        emit(byte);
    } else {
        start_character(byte);
    }
}

void KeyDecoder::on_escape(std::uint8_t byte) {
    m_sequence_bytes = 2;
    if (byte == '[') {
        m_state = State::csi;
    } else if (byte == 'O') {
        m_state = State::ss3;
    } else if (byte == k_escape) {
        emit(k_key_escape);  // the first of two Esc presses; the second may begin a sequence
    } else if (byte >= 0x80) {
        m_alt = true;
        start_character(byte);
    } else {
        emit(k_key_none);  // Alt+key
        m_state = State::ground;
    }
}

void KeyDecoder::on_sequence(std::uint8_t byte) {
    if (m_state == State::csi && m_sequence_bytes == 2 && byte == '[') {
        m_state = State::csi_bracket;
        return;
    }
    bool const reported = m_state == State::skip;
    // rxvt ends its shifted keys with '$', which is otherwise an intermediate byte.
    bool const ends = is_final_byte(byte) || (m_state == State::csi && byte == '$');
    bool const continues = m_state == State::ss3
                               ? is_parameter_byte(byte)
                               : m_state != State::csi_bracket && is_sequence_byte(byte);
    if (ends) {
        if (!reported) emit(k_key_none);
        m_state = State::ground;
    } else if (!continues) {
        // A control byte or a character cuts the sequence short; it is a key of its own.
        if (!reported) emit(k_key_none);
        end_sequence_and_reread(byte);
    } else if (!reported && ++m_sequence_bytes >= k_max_sequence_bytes) {
        emit(k_key_none);
        m_state = State::skip;
    }
}

void KeyDecoder::end_sequence_and_reread(std::uint8_t byte) {
    m_state = State::ground;
    feed(byte);
}

void KeyDecoder::start_character(std::uint8_t lead) {
    if (m_encoding == InputEncoding::latin1) {
        finish_character(lead);  // Latin-1 bytes are the first 256 code points
        return;
    }
    on_character(lead);
}

void KeyDecoder::on_character(std::uint8_t byte) {
    Utf8Decoder::Step const step = m_utf8.feed(byte);
    switch (step.outcome) {
        case Utf8Decoder::Outcome::pending:
            m_state = State::character;
            return;
        case Utf8Decoder::Outcome::character:
            finish_character(step.character);
            return;
        case Utf8Decoder::Outcome::malformed:
            drop_character();
            return;
        case Utf8Decoder::Outcome::malformed_reread:  // the character was cut short
            drop_character();
            feed(byte);
            return;
    }
}

void KeyDecoder::finish_character(char32_t character) {
    emit(m_alt ? k_key_none : cp437_key(character));
    m_alt = false;
    m_state = State::ground;
}

// A broken character is dropped; after Esc it still was a key press.
void KeyDecoder::drop_character() {
    m_utf8.reset();
    if (m_alt) emit(k_key_none);
    m_alt = false;
    m_state = State::ground;
}

}  // namespace runes
