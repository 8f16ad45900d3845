// File names as the command line gives them (UTF-8) and as messages print them, the same on every
// system; and the name of a saved picture. Used by the command line, the journal, the windows
// and the operating systems' file pieces.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/time_of_day.hpp"

namespace runes {

// The path that the UTF-8 text names. The standard library would read a plain string in the
// system's narrow encoding, which on Windows is neither UTF-8 nor what the user typed.
std::filesystem::path path_from_utf8(std::string_view text);

// The path as UTF-8 text, for messages; on POSIX systems its bytes as they are.
std::string utf8_of_path(std::filesystem::path const& path);

// Where a window saves a picture taken at that moment: picture_name_at's first name in the folder
// that is not taken yet.
std::filesystem::path free_picture_path(std::filesystem::path const& folder,
                                        LocalDateTime const& when);

}  // namespace runes
