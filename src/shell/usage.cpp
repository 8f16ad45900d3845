// The help text. The key names and exit statuses are written out from their tables, so the help
// can never list a name the parser does not know.
#include "shell/usage.hpp"

#include <array>
#include <vector>

#include "platform/key_script.hpp"

namespace runes {
namespace {

// clang-format off
constexpr std::array k_exit_statuses = {
    ExitStatusMeaning{ExitStatus::played,          "the player left through the exit page, or closed the window"},
    ExitStatusMeaning{ExitStatus::platform_failed, "the platform failed: it could not start, the display or terminal was lost, a snapshot could not be written; or an unexpected error"},
    ExitStatusMeaning{ExitStatus::usage_error,     "a usage error: an unknown option, a bad key script or clock; nothing is drawn"},
    ExitStatusMeaning{ExitStatus::script_ended,    "the key script of a headless run ran out while the game waited for a key"},
    ExitStatusMeaning{ExitStatus::by_signal,       "ended by signal N (130 for SIGINT, 143 for SIGTERM), the window closed or the terminal restored first"},
};
// clang-format on

constexpr std::size_t k_help_width = 79;
constexpr std::string_view k_option_indent = "                      ";  // where option texts start

// The words laid out in lines of the help's width, each line after the first indented.
std::string wrapped(std::vector<std::string> const& words, std::string_view first_line,
                    std::string_view indent) {
    std::string text(first_line);
    std::size_t line_length = text.size();
    for (std::string const& word : words) {
        if (line_length + 1 + word.size() > k_help_width) {
            text += "\n";
            text += indent;
            line_length = indent.size();
        } else if (line_length > indent.size()) {
            text += ' ';
            ++line_length;
        }
        text += word;
        line_length += word.size();
    }
    return text + "\n";
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string exit_status_lines() {
    std::string text = "Exit status:\n";
    for (ExitStatusMeaning const& entry : k_exit_statuses) {
        std::string code = "  " + exit_status_text(entry.status);
        code.resize(10, ' ');
        text += wrapped(words_of(entry.meaning), code, "          ");
    }
    return text;
}

}  // namespace

std::span<ExitStatusMeaning const> exit_status_table() {
    return k_exit_statuses;
}

std::string exit_status_text(ExitStatus status) {
    if (status == ExitStatus::by_signal) return std::to_string(exit_code(status)) + "+N";
    return std::to_string(exit_code(status));
}

std::string usage_text() {
    return R"(Usage: runes [--window | --terminal] [WINDOW OPTIONS] [--clock HH:MM:SS.hh]
       runes --headless --keys SCRIPT [--clock HH:MM:SS.hh] [--snapshots DIR]
                       [--snapshot-size WIDTHxHEIGHT [--square-pixels]]
       runes --help | --version

Rune Orvex, a rune-divination game for one player at a keyboard.
With no platform option it opens a window when a display is reachable,
else plays in the terminal.

Platforms:
  --window            play in a desktop window
  --terminal          play in this terminal
  --headless          play a key script without a screen

Window options:
  --scale N           enlarge by the whole factor N (1-16)
  --fullscreen        start in fullscreen (Alt+Enter toggles it)
  --square-pixels     show 640 x 350 without the 4:3 correction

Headless options:
)" + wrapped(key_name_list(), "  --keys SCRIPT       the key presses in order: printable characters, and",
             k_option_indent) +
           R"(  --snapshots DIR     write DIR/0001.png, 0002.png, ... at every key wait
  --snapshot-size WxH the snapshots as a window of that size shows them
                      (4:3, letterboxed; --square-pixels for 640 x 350's shape)
  --clock TIME        fix the time of day that every clock read returns

)" + exit_status_lines();
}

}  // namespace runes
