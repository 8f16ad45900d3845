// A text for a program that has no console to print it in, such as the help of runes.exe
// started from the desktop: a window that fits the screen it opens on, the text in a
// fixed-pitch font in a read-only field that scrolls where the screen is too small for it, and a
// Close button. Used by the entry file.
#pragma once

#include <string_view>

namespace runes {

// Returns once the window is closed: Close, Esc, Enter, or the title bar's close button.
void show_text_window(std::string_view text);

}  // namespace runes
