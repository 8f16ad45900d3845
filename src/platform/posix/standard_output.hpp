// Standard output on POSIX: its width, and whole writes that report failure. Used by the POSIX
// system services and by the entry file for the help.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "display/system_services.hpp"

namespace runes {

// The terminal's columns when standard output is a terminal that knows them, else 72.
std::size_t standard_output_width();

// Writes all of `text`; empty on success, else the system's reason.
std::string write_standard_output(std::string_view text);

}  // namespace runes
