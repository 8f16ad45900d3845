// The help text. The key names and exit statuses are written out from their tables, so the help
// can never list a name the parser does not know.
#include "shell/usage.hpp"

#include <array>
#include <vector>

#include "shell/text_wrap.hpp"
#include "text/key_script.hpp"

namespace runes {
namespace {

// clang-format off
constexpr std::array k_exit_statuses = {
    ExitStatusMeaning{ExitStatus::played,          "the player left through the exit page, closed the window, or quit a terminal too small for the game; cast or journal printed what was asked"},
    ExitStatusMeaning{ExitStatus::platform_failed, "the platform failed: it could not start, the display or terminal was lost, standard input ended before the exit page (--text), no key came for --idle-exit MINUTES, a snapshot could not be written; the journal could not be opened or written, or standard output could not be written (the help too); or an unexpected error"},
    ExitStatusMeaning{ExitStatus::usage_error,     "a usage error: an unknown or repeated option, a bad key script, key file or clock, a bad argument of cast or journal; nothing is drawn (a script from a pipe is checked as it plays)"},
    ExitStatusMeaning{ExitStatus::script_ended,    "the key script of a headless run ran out while the game waited for a key"},
    ExitStatusMeaning{ExitStatus::by_signal,       "ended by signal N (130 for SIGINT, 143 for SIGTERM), the window closed or the terminal restored first"},
};
// clang-format on

constexpr std::size_t k_help_width = 79;
constexpr std::string_view k_option_indent = "                      ";  // where option texts start

std::string exit_status_lines() {
    std::string text = "Exit status:\n";
    for (ExitStatusMeaning const& entry : k_exit_statuses) {
        std::string code = "  " + exit_status_text(entry.status);
        code.resize(10, ' ');
        text += wrap_words(words_of(entry.meaning), k_help_width, code, "          ");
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
    return R"(Usage: runes [--window | --terminal | --text] [WINDOW OPTIONS]
             [--clock HH:MM:SS.hh] [--journal FILE] [--idle-exit MINUTES]
       runes --headless --keys SCRIPT [--clock HH:MM:SS.hh] [--snapshots DIR]
                       [--snapshot-size WIDTHxHEIGHT [--square-pixels]]
                       [--journal FILE]
       runes --headless --keys-file FILE ...
       runes cast [1 | 3 | 6] [--format text | json] [--clock HH:MM:SS.hh]
                  [--journal FILE]
       runes journal FILE
       runes --help | --version

Rune Orvex, a rune-divination game for one player at a keyboard.
With no platform option it opens a window when a display is reachable,
else plays in the terminal, or in plain lines where the terminal cannot
show the picture (TERM unset or dumb, standard output no terminal).

Platforms:
  --window            play in a desktop window
  --terminal          play in this terminal
  --text              play in plain lines, one key a line: for screen readers,
                      Braille displays, Emacs' shell and ssh without a terminal
  --headless          play a key script without a screen

Window options:
  --scale N           enlarge by the whole factor N (1-16)
  --fullscreen        start in fullscreen (Alt+Enter toggles it)
  --square-pixels     show 640 x 350 without the 4:3 correction

Headless options:
)" +
           wrap_words(key_name_list(), k_help_width,
                      "  --keys SCRIPT       the key presses in order: printable characters, and",
                      k_option_indent) +
           R"(  --keys-file FILE    the same script read from FILE as the game plays ('-' is
                      standard input); line ends are no keys
  --snapshots DIR     write DIR/0001.png, 0002.png, ... at every key wait, once
                      the numbered pictures of an earlier run are removed
  --snapshot-size WxH the snapshots as a window of that size shows them
                      (4:3, letterboxed; --square-pixels for 640 x 350's shape)

Window, terminal and text:
  --idle-exit MINUTES end the game (status 1) when no key has come for MINUTES
                      (from 0.01 to 10080, at most two decimals: 10, 0.5)

Window, terminal and headless:
  --clock TIME        fix the time of day that every clock read returns, so a
                      reading draws the same runes every time (HH:MM:SS.hh)
  --journal FILE      append each finished reading to FILE, one line of JSON
                      with the date, the time, the kind and the runes

Readings outside the game:
  cast [1 | 3 | 6]    print a reading of 1 (the default), 3 or 6 runes: the
                      runes a new game would draw at this time of day
  --format FORMAT     text (the default, wrapped to the terminal) or json
  --clock, --journal  as in the game
  journal FILE        list the readings in a journal, oldest first

)" + exit_status_lines();
}

}  // namespace runes
