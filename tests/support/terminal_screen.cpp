// Autowrap is off while the game plays, so a character on the last column leaves the cursor
// there, as the platform expects.
#include "support/terminal_screen.hpp"

#include <algorithm>
#include <cstdint>

#include "text/utf8.hpp"

namespace runes::testing {

TerminalScreen::TerminalScreen(int rows, int columns)
    : m_rows(rows),
      m_columns(columns),
      m_cells(static_cast<std::size_t>(rows),
              std::u32string(static_cast<std::size_t>(columns), U' ')) {}

void TerminalScreen::feed(std::string_view bytes) {
    Utf8Decoder utf8;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
                ++end;
            if (end == bytes.size()) return;
            control_sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
            at = end;
            continue;
        }
        Utf8Decoder::Step const step = utf8.feed(static_cast<std::uint8_t>(bytes[at]));
        if (step.outcome == Utf8Decoder::Outcome::character && step.character >= 0x20)
            put(step.character);
    }
}

std::string TerminalScreen::line(int row) const {
    std::string text;
    for (char32_t const c : m_cells[static_cast<std::size_t>(row - 1)]) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

void TerminalScreen::control_sequence(std::string_view parameters, char final_byte) {
    if (final_byte == 'H') {
        std::size_t const separator = parameters.find(';');
        auto number = [](std::string_view digits) {
            return digits.empty() ? 1 : std::stoi(std::string(digits));
        };
        m_row = std::clamp(number(parameters.substr(0, separator)), 1, m_rows);
        m_column = separator == std::string_view::npos
                       ? 1
                       : std::clamp(number(parameters.substr(separator + 1)), 1, m_columns);
    } else if (final_byte == 'J' && parameters == "2") {
        for (std::u32string& row : m_cells)
            std::fill(row.begin(), row.end(), U' ');
    } else if (final_byte == 'm') {
        ++m_colour_sequences;
    }
}

void TerminalScreen::put(char32_t character) {
    m_cells[static_cast<std::size_t>(m_row - 1)][static_cast<std::size_t>(m_column - 1)] =
        character;
    if (m_column < m_columns) ++m_column;
}

}  // namespace runes::testing
