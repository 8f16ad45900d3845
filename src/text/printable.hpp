// User input quoted in a message, made safe to print: one line of printable text, cut short.
// Used by every message that quotes input (options, key scripts, paths) and by main for each line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runes {

constexpr std::size_t k_quote_limit = 160;    // characters of input a message quotes at most
constexpr std::size_t k_message_limit = 500;  // characters of one error line at most

// The text with control characters and bytes that are not printable written as escapes (\n,
// \x1b ...), and cut to `limit` characters with "..." after it. Printable UTF-8 stays as it is,
// so printable text within the limit comes back unchanged.
std::string printable(std::string_view text, std::size_t limit = k_message_limit);

// Writes "runes: MESSAGE" on standard error as one printable line: every error line goes here.
void report(std::string_view message);

// Input as a message quotes it: printable, in single quotes, and cut to about k_quote_limit
// characters by leaving out its middle.
std::string quote(std::string_view input);

}  // namespace runes
