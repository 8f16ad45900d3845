// Standard output on Windows: its width, and whole writes that report failure, byte for byte
// (no line-end translation, so cast's and journal's output equals the Linux build's). Used by
// the Windows system services and by the entry file for the help.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runes {

// The console window's columns when standard output is a console, else 72.
std::size_t standard_output_width();

// Writes all of `text`; empty on success, else the system's reason.
std::string write_standard_output(std::string_view text);

// Whether there is a standard output to write to: a program of the GUI subsystem started from the
// desktop has none.
bool has_standard_output();

}  // namespace runes
