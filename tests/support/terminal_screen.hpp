// What a terminal would show after the bytes the game wrote: the characters at their cells, for
// the few sequences the terminal platform uses (cursor position, erase, colours, modes).
// Used by the tests that read a terminal's picture without a terminal emulator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runes::testing {

class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);

    void feed(std::string_view bytes);
    // The row's characters as UTF-8, 1-based.
    std::string line(int row) const;
    // Colour and mode sequences are counted, not shown.
    int colour_sequences() const { return m_colour_sequences; }

private:
    void control_sequence(std::string_view parameters, char final_byte);
    void put(char32_t character);

    int m_rows;
    int m_columns;
    std::vector<std::u32string> m_cells;
    int m_row = 1;
    int m_column = 1;
    int m_colour_sequences = 0;
};

}  // namespace runes::testing
