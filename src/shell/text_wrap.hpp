// Words laid out in lines of a given width: the help text, `runes cast` and `runes journal`.
// Lines break only between words, so every word comes out whole and in order.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runes {

// The words of a text, split at blanks; runs of blanks count as one.
std::vector<std::string> words_of(std::string_view text);

// The first line starts with `head`, every later one with `indent`; words are joined by one
// blank (none after a head that ends in a blank) and a line breaks before a word that would
// take it past `width`. A word too long for any line stands alone on its own. Ends in '\n'.
std::string wrap_words(std::span<std::string const> words, std::size_t width, std::string_view head,
                       std::string_view indent);

}  // namespace runes
