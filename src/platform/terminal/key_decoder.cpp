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
constexpr std::uint8_t k_bell = 0x07;
constexpr std::uint8_t k_cancel = 0x18;
constexpr std::uint8_t k_substitute = 0x1A;

// The 8-bit controls that begin a sequence, as raw bytes or as characters: CSI, SS3, and the
// report strings OSC and DCS, which end at ST.
constexpr char32_t k_csi = 0x9B;
constexpr char32_t k_ss3 = 0x8F;
constexpr char32_t k_osc = 0x9D;
constexpr char32_t k_dcs = 0x90;
constexpr std::uint8_t k_string_terminator = 0x9C;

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
// '<', '=', '>' or '?' first: the private parameters of the terminal's answers and mouse reports.
bool is_private_marker(std::uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}

// What ends a control sequence that a terminal sends of its own: device attributes (c), status
// (n), window reports (t), modes (y); focus (I, O) without parameters; the mouse (M, m) with.
bool ends_a_report(std::uint8_t final_byte, bool parameters) {
    switch (final_byte) {
        case 'c':
        case 'n':
        case 't':
        case 'y':
            return true;
        case 'I':
        case 'O':
            return !parameters;
        case 'M':
        case 'm':
            return parameters;
        default:
            return false;
    }
}

constexpr int k_mouse_report_bytes = 3;  // button, column, row, each one byte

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
        case State::string_start:
        case State::string:
        case State::string_escape:
            on_string(byte);
            return;
        case State::mouse:
            if (--m_sequence_bytes == 0) m_state = State::ground;
            return;
    }
}

void KeyDecoder::time_passed() {
    switch (m_state) {
        case State::ground:
        case State::skip:
        case State::string:
        case State::string_escape:
            break;
        case State::escape:
            emit(k_key_escape);
            break;
        case State::csi:
        case State::csi_bracket:
        case State::ss3:
            if (!m_report) emit(k_key_none);  // Alt+[ or Alt+O, or a cut-off sequence
            break;
        case State::string_start:
            emit(k_key_none);  // Alt+] or Alt+P
            break;
        case State::mouse:
            if (m_sequence_bytes == k_mouse_report_bytes) emit(k_key_none);
            break;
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
    m_report = false;
    m_parameters = false;
    if (byte == '[') {
        m_state = State::csi;
    } else if (byte == 'O') {
        m_state = State::ss3;
    } else if (byte == ']' || byte == 'P') {
        m_state = State::string_start;
    } else if (byte == k_escape) {
        emit(k_key_escape);  // the first of two Esc presses; the second may begin a sequence
    } else if (byte >= 0x80) {
        if (starts_control(byte)) {
            emit(k_key_escape);  // Esc, then a key in 8-bit controls
            return;
        }
        m_alt = true;
        start_character(byte);
    } else {
        emit(k_key_none);  // Alt+key
        m_state = State::ground;
    }
}

void KeyDecoder::on_sequence(std::uint8_t byte) {
    if (m_state == State::csi && m_sequence_bytes == 2) {
        if (byte == '[') {
            m_state = State::csi_bracket;
            return;
        }
        if (byte == 'M') {
            m_state = State::mouse;
            m_sequence_bytes = k_mouse_report_bytes;
            return;
        }
        m_report = is_private_marker(byte);
    }
    bool const reported = m_state == State::skip;
    // rxvt ends its shifted keys with '$', which is otherwise an intermediate byte.
    bool const ends = is_final_byte(byte) || (m_state == State::csi && byte == '$' && !m_report);
    bool const continues = m_state == State::ss3
                               ? is_parameter_byte(byte)
                               : m_state != State::csi_bracket && is_sequence_byte(byte);
    if (ends) {
        bool const report =
            m_report || (m_state == State::csi && ends_a_report(byte, m_parameters));
        if (!reported && !report) emit(k_key_none);
        m_state = State::ground;
    } else if (!continues) {
        // A control byte or a character cuts the sequence short; it is a key of its own.
        if (!reported && !m_report) emit(k_key_none);
        end_sequence_and_reread(byte);
    } else {
        m_parameters = m_parameters || is_parameter_byte(byte);
        if (!reported && ++m_sequence_bytes >= k_max_sequence_bytes) {
            if (!m_report) emit(k_key_none);
            m_state = State::skip;
        }
    }
}

// A report string runs to BEL or ST, whatever it holds; a cancel ends it too.
void KeyDecoder::on_string(std::uint8_t byte) {
    switch (m_state) {
        case State::string_start:
            if ((byte >= '0' && byte <= '9') || byte == '>') {
                m_state = State::string;
                return;
            }
            emit(k_key_none);  // Alt+] or Alt+P, then a key of its own
            end_sequence_and_reread(byte);
            return;
        case State::string_escape:
            if (byte == '\\') {
                m_state = State::ground;
                return;
            }
            m_state = State::escape;  // the report was cut short by a new sequence
            on_escape(byte);
            return;
        default:
            break;
    }
    if (byte == k_escape)
        m_state = State::string_escape;
    else if (byte == k_bell || byte == k_cancel || byte == k_substitute ||
             (byte == k_string_terminator && m_encoding == InputEncoding::latin1))
        m_state = State::ground;
}

void KeyDecoder::end_sequence_and_reread(std::uint8_t byte) {
    m_state = State::ground;
    feed(byte);
}

// The 8-bit controls that begin a sequence, whatever the encoding says of such a byte.
bool KeyDecoder::starts_control(char32_t character) {
    m_sequence_bytes = 2;
    m_report = false;
    m_parameters = false;
    switch (character) {
        case k_csi:
            m_state = State::csi;
            return true;
        case k_ss3:
            m_state = State::ss3;
            return true;
        case k_osc:
        case k_dcs:
            m_state = State::string_start;
            return true;
        default:
            return false;
    }
}

void KeyDecoder::start_character(std::uint8_t lead) {
    if (!m_alt && starts_control(lead)) return;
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
    m_state = State::ground;
    if (!m_alt && starts_control(character)) return;  // an 8-bit control sent as UTF-8
    emit(m_alt ? k_key_none : cp437_key(character));
    m_alt = false;
}

// Bytes that are no character were still a key press: one code 0, as for a key that types
// nothing, also after Esc.
void KeyDecoder::drop_character() {
    m_utf8.reset();
    emit(k_key_none);
    m_alt = false;
    m_state = State::ground;
}

}  // namespace runes
