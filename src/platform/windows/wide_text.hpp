// Text at the edge of Win32: the program's UTF-8 as the wide strings the system's calls take and
// give, the paths made of them, and the system's reason for a failure as one line. Used by every
// Windows piece.
#pragma once

#include <string>
#include <string_view>

namespace runes {

// Malformed UTF-8 becomes U+FFFD; a lone surrogate coming from the system keeps its own
// three-byte form in the UTF-8 (text/path_text.hpp), so that a name holding one can be refused.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// `name` in `folder`, with one separator between them.
std::wstring path_in(std::wstring const& folder, std::wstring_view name);

// The system's words for an error code (GetLastError, or an HRESULT), without the full stop and
// line end Windows adds: "The system cannot find the file specified".
std::string system_message(unsigned long error);

// system_message(GetLastError()).
std::string last_error_message();

}  // namespace runes
