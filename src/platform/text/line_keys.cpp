/*
 * Gathers bytes into m_start and m_length until a line feed or end_of_input closes the line, which
 * end_line then turns into one queued key before clearing the state. A line may therefore arrive
 * split over several feeds. Callers must see has_key return true before take_key, which pops the
 * queue without checking.
 */
#include "platform/text/line_keys.hpp"

#include <string_view>

#include "text/cp437.hpp"
#include "text/key_codes.hpp"
#include "text/key_script.hpp"
#include "text/utf8.hpp"

namespace runes {

void LineKeys::feed(std::span<std::uint8_t const> bytes) {
    for (std::uint8_t const byte : bytes)
        feed(byte);
}

void LineKeys::feed(std::uint8_t byte) {
    if (byte == '\n') return end_line();
    if (m_start.size() < k_kept_bytes) m_start += static_cast<char>(byte);
    ++m_length;
    m_last_was_cr = byte == '\r';
}

void LineKeys::end_of_input() {
    if (m_length > 0) end_line();
}

unsigned char LineKeys::take_key() {
    unsigned char const key = m_keys.front();
    m_keys.pop_front();
    return key;
}

void LineKeys::end_line() {
    // The CR was counted; after 20 bytes and a CR, m_length drops to 20 while m_start keeps its
    // 16.
    if (m_last_was_cr) {
        --m_length;
        if (m_start.size() > m_length) m_start.resize(m_length);
    }
    m_keys.push_back(key_of_line());
    m_start.clear();
    m_length = 0;
    m_last_was_cr = false;
}

unsigned char LineKeys::key_of_line() const {
    if (m_length == 0) return k_key_enter;
    std::string_view const line = m_start;
    // Equal lengths mean nothing was cut off, so a longer line whose sixteenth byte is '>' is no
    // name.
    if (m_length == line.size() && line.size() > 2 && line.front() == '<' && line.back() == '>')
        if (auto const named = key_code_of_name(line.substr(1, line.size() - 2))) return *named;
    auto const first = static_cast<std::uint8_t>(line.front());
    if (first < 0x80) return first;
    Utf8Decoder decoder;
    for (char const byte : line) {
        Utf8Decoder::Step const step = decoder.feed(static_cast<std::uint8_t>(byte));
        if (step.outcome == Utf8Decoder::Outcome::character) return cp437_key(step.character);
        if (step.outcome != Utf8Decoder::Outcome::pending) break;
    }
    return k_key_none;  // no character, or one cut short: a key all the same
}

}  // namespace runes
