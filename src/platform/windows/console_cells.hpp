// The picture for a console that keeps a grid of cells and takes escape sequences for text
// (Wine's: it accepts virtual terminal mode and passes the bytes through as characters): the
// same cells, written with the console's own calls into a screen buffer of their own, in the
// console's 16 colours. Used by the console platform.
#pragma once

#include <windows.h>

#include "platform/terminal/terminal_picture.hpp"

namespace runes {

class ConsoleCells {
public:
    // A new screen buffer shown in place of the console's own, which comes back when it goes.
    explicit ConsoleCells(HANDLE console_output);
    ~ConsoleCells();
    ConsoleCells(ConsoleCells const&) = delete;
    ConsoleCells& operator=(ConsoleCells const&) = delete;

    // The picture with its top left cell at the 1-based console row and column.
    void show(TerminalPicture const& picture, RowLayout layout, Cell origin);
    // The too-small message: one centred line on a cleared buffer.
    void show_message(std::string const& text, int rows, int columns);
    void clear(int rows, int columns);

private:
    HANDLE m_console_output;
    HANDLE m_buffer;
};

// The console attribute of a colour: the nearest of its 16, foreground or background.
WORD console_attribute(Rgb foreground, Rgb background);

}  // namespace runes
