// File names as every interface passes them: UTF-8 text, as the command line gives them and
// messages print them, the same on every system. Windows names files in UTF-16, whose lone
// surrogates UTF-8 cannot write: such a name travels here in the surrogate's own three-byte form
// (as WTF-8 does), so that it can be seen and refused rather than becoming U+FFFD unnoticed.
// Used by the Windows side for every name it hands the system, and by the windows for the names
// of saved pictures.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/time_of_day.hpp"

namespace runes {

// Malformed UTF-8 (a lone surrogate's form too) becomes U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);
// A lone surrogate becomes its three-byte form; every other character its UTF-8.
std::string utf8_from_utf16(std::u16string_view text);

// Whether the text is UTF-8 of characters only: no malformed byte and no lone surrogate, so that
// utf16_from_utf8 keeps every character of it.
bool is_well_formed_utf8(std::string_view text);

// The name under which a window saves a picture taken at that moment: picture_name_at's first
// name that `taken` says is free (after 999 tries, the last one).
std::string free_picture_name(LocalDateTime const& when,
                              std::function<bool(std::string const& name)> const& taken);

}  // namespace runes
