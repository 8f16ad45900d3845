// File names as the command line gives them (UTF-8) and as messages print them, the same on every
// system. Used by the command line, the journal and the operating systems' file pieces.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace runes {

// The path that the UTF-8 text names. The standard library would read a plain string in the
// system's narrow encoding, which on Windows is neither UTF-8 nor what the user typed.
std::filesystem::path path_from_utf8(std::string_view text);

// The path as UTF-8 text, for messages; on POSIX systems its bytes as they are.
std::string utf8_of_path(std::filesystem::path const& path);

}  // namespace runes
