// Greedy line filling: each line takes words while they fit.
#include "shell/text_wrap.hpp"

#include <algorithm>

namespace runes {

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string wrap_words(std::span<std::string const> words, std::size_t width, std::string_view head,
                       std::string_view indent) {
    std::string text(head);
    std::size_t line_length = head.size();
    // A line that holds only blanks takes its next word whatever its length.
    bool blank_line = head.find_first_not_of(' ') == std::string_view::npos;
    for (std::string const& word : words) {
        bool const separate = line_length > 0 && text.back() != ' ';
        if (!blank_line && line_length + (separate ? 1 : 0) + word.size() > width) {
            text += '\n';
            text += indent;
            line_length = indent.size();
        } else if (separate) {
            text += ' ';
            ++line_length;
        }
        text += word;
        line_length += word.size();
        blank_line = false;
    }
    return text + "\n";
}

}  // namespace runes
