// WriteConsoleOutputW puts a whole rectangle of cells at once; the console draws them itself.
#include "platform/windows/console_cells.hpp"

#include <vector>

#include "display/platform.hpp"
#include "platform/terminal/terminal_colours.hpp"
#include "platform/windows/wide_text.hpp"

namespace runes {
namespace {

// The standard colours count red, green, blue from bit 0; the console counts blue, green, red.
WORD console_colour(Rgb colour) {
    int const standard = nearest_standard_colour(colour);
    return static_cast<WORD>((standard & 1) << 2 | (standard & 2) | (standard & 4) >> 2 |
                             (standard & 8));
}

}  // namespace

WORD console_attribute(Rgb foreground, Rgb background) {
    return static_cast<WORD>(console_colour(foreground) | console_colour(background) << 4);
}

ConsoleCells::ConsoleCells(HANDLE console_output)
    : m_console_output(console_output),
      m_buffer(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr)) {
    if (m_buffer == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(m_buffer))
        throw PlatformExit(ExitStatus::platform_failed,
                           "cannot use the console: " + last_error_message());
    CONSOLE_CURSOR_INFO cursor{1, FALSE};
    SetConsoleCursorInfo(m_buffer, &cursor);
}

ConsoleCells::~ConsoleCells() {
    SetConsoleActiveScreenBuffer(m_console_output);
    CloseHandle(m_buffer);
}

void ConsoleCells::show(TerminalPicture const& picture, RowLayout layout, Cell origin) {
    int const rows = rows_of(layout);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * k_text_columns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= k_text_columns; ++column) {
            TerminalCell const& cell = picture.at(row, column, layout);
            CHAR_INFO& shown =
                cells[static_cast<std::size_t>((row - 1) * k_text_columns + column - 1)];
            shown.Char.UnicodeChar = static_cast<wchar_t>(cell.character);
            shown.Attributes = console_attribute(cell.foreground.rgb(), cell.background.rgb());
        }
    }
    SMALL_RECT area{static_cast<SHORT>(origin.column - 1), static_cast<SHORT>(origin.row - 1),
                    static_cast<SHORT>(origin.column - 2 + k_text_columns),
                    static_cast<SHORT>(origin.row - 2 + rows)};
    WriteConsoleOutputW(m_buffer, cells.data(),
                        {static_cast<SHORT>(k_text_columns), static_cast<SHORT>(rows)}, {0, 0},
                        &area);
}

void ConsoleCells::show_message(std::string const& text, int rows, int columns) {
    clear(rows, columns);
    std::wstring const wide = wide_from_utf8(text);
    COORD const at{static_cast<SHORT>(std::max(0, (columns - static_cast<int>(wide.size())) / 2)),
                   static_cast<SHORT>((rows - 1) / 2)};
    DWORD written = 0;
    WriteConsoleOutputCharacterW(m_buffer, wide.data(), static_cast<DWORD>(wide.size()), at,
                                 &written);
}

void ConsoleCells::clear(int rows, int columns) {
    DWORD written = 0;
    DWORD const cells = static_cast<DWORD>(rows * columns);
    FillConsoleOutputCharacterW(m_buffer, L' ', cells, {0, 0}, &written);
    FillConsoleOutputAttribute(m_buffer, console_attribute({0xAA, 0xAA, 0xAA}, {0, 0, 0}), cells,
                               {0, 0}, &written);
}

}  // namespace runes
