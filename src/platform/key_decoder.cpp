// The decoder is a small state machine: it never stores the bytes of a sequence, only where it
// stands in one, so what it holds is bounded whatever the terminal sends.
#include "platform/key_decoder.hpp"

#include <cassert>

#include "platform/cp437.hpp"

namespace runes {
namespace {

constexpr std::uint8_t k_escape = 0x1B;
constexpr std::uint8_t k_delete = 0x7F;
constexpr unsigned char k_backspace = 8;
constexpr unsigned char k_extended_key = 0;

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

// The shortest code point that needs a UTF-8 character of this many bytes.
char32_t smallest_code_point(int bytes) {
    switch (bytes) {
        case 1:  // a Latin-1 byte above ASCII
        case 2:
            return 0x80;
        case 3:
            return 0x800;
        default:
            return 0x10000;
    }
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
            emit(k_escape);
            break;
        case State::csi:
        case State::csi_bracket:
        case State::ss3:
            emit(k_extended_key);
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
        emit(k_backspace);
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
        emit(k_escape);  // the first of two Esc presses; the second may begin a sequence
    } else if (byte >= 0x80) {
        m_alt = true;
        start_character(byte);
    } else {
        emit(k_extended_key);  // Alt+key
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
        if (!reported) emit(k_extended_key);
        m_state = State::ground;
    } else if (!continues) {
        // A control byte or a character cuts the sequence short; it is a key of its own.
        if (!reported) emit(k_extended_key);
        end_sequence_and_reread(byte);
    } else if (!reported && ++m_sequence_bytes >= k_max_sequence_bytes) {
        emit(k_extended_key);
        m_state = State::skip;
    }
}

void KeyDecoder::end_sequence_and_reread(std::uint8_t byte) {
    m_state = State::ground;
    feed(byte);
}

void KeyDecoder::start_character(std::uint8_t lead) {
    if (m_encoding == InputEncoding::latin1) {
        m_character = lead;  // Latin-1 bytes are the first 256 code points
        m_character_bytes = 1;
        finish_character();
        return;
    }
    int length = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (length == 0) {  // a stray continuation byte, or no UTF-8 at all
        drop_character();
        return;
    }
    m_character = lead & (0x7F >> length);
    m_character_bytes = length;
    m_continuation_bytes_left = length - 1;
    m_state = State::character;
}

void KeyDecoder::on_character(std::uint8_t byte) {
    if ((byte & 0xC0) != 0x80) {  // the character was cut short
        drop_character();
        feed(byte);
        return;
    }
    m_character = (m_character << 6) | (byte & 0x3F);
    if (--m_continuation_bytes_left == 0) finish_character();
}

void KeyDecoder::finish_character() {
    bool const valid = m_character >= smallest_code_point(m_character_bytes) &&
                       m_character <= 0x10FFFF && !(m_character >= 0xD800 && m_character <= 0xDFFF);
    if (!valid) {
        drop_character();
        return;
    }
    if (m_alt)
        emit(k_extended_key);
    else if (std::optional<unsigned char> const code = cp437_from_unicode(m_character))
        emit(*code);
    m_alt = false;
    m_state = State::ground;
}

// A broken character is dropped; after Esc it still was a key press.
void KeyDecoder::drop_character() {
    if (m_alt) emit(k_extended_key);
    m_alt = false;
    m_state = State::ground;
}

}  // namespace runes
