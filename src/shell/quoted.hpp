// Text from the command line or a file, quoted for a message line: nothing in it can break the
// line or drive the terminal. Used by the cast and journal commands' messages.
#pragma once

#include <string>
#include <string_view>

namespace runes {

// 'text' in single quotes; control characters and bytes from 0x7F up are written \xNN.
std::string in_quotes(std::string_view text);

}  // namespace runes
