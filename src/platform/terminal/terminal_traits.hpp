// What a terminal can show, from its environment (TERM, COLORTERM, NO_COLOR, the locale, the
// variables some terminals set of their own) and, where that does not say it all, from the
// terminal itself: its name, its identity and a 24-bit colour read back for the colours, a
// cursor position request after one multi-byte character for UTF-8. Used by terminal.* and the
// POSIX entry file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_colours.hpp"
#include "platform/terminal/terminal_picture.hpp"

namespace runes {

// How the terminal encodes characters: UTF-8, one byte a character, or not known until asked.
enum class Encoding { utf8, single_byte, ask_the_terminal };

// What the terminal's font draws beyond ASCII when it speaks UTF-8.
enum class TerminalFont { braille, console };

// What the terminal is asked of its colours: nothing (the environment says 24-bit, or no colour,
// or it is the Linux console), its name and identity, and also a 24-bit colour read back, which
// GNU screen would hand as text to the terminal outside it.
enum class ColourQuestions { none, identity, identity_and_read_back };

struct TerminalTraits {
    Encoding encoding = Encoding::utf8;
    TerminalFont font = TerminalFont::braille;
    ColourDepth colours = ColourDepth::standard16;
    ColourQuestions colour_questions = ColourQuestions::none;
};

// The variables that decide the traits; nullopt for a variable that is not set.
struct TerminalEnvironment {
    std::optional<std::string> term = std::nullopt;
    std::optional<std::string> colorterm = std::nullopt;
    std::optional<std::string> no_color = std::nullopt;
    std::optional<std::string> locale =
        std::nullopt;  // the first of LC_ALL, LC_CTYPE and LANG that is set
    // What some terminals say of themselves, heeded only where TERM names an xterm type.
    std::optional<std::string> xterm_version = std::nullopt;    // XTERM_VERSION, "XTerm(379)"
    std::optional<std::string> vte_version = std::nullopt;      // VTE_VERSION, "7006" for 0.70.6
    std::optional<std::string> konsole_version = std::nullopt;  // KONSOLE_VERSION
    std::optional<std::string> term_program =
        std::nullopt;  // TERM_PROGRAM, "iTerm.app", "Apple_Terminal" ...
    std::optional<std::string> wt_session = std::nullopt;  // WT_SESSION, the Windows Terminal's
};

TerminalEnvironment terminal_environment();

// Nullopt when TERM is unset, empty or "dumb": a terminal that cannot take cursor movement.
std::optional<TerminalTraits> terminal_traits(TerminalEnvironment const& environment);

// The traits of this process's terminal; a terminal that cannot show the game is refused with
// PlatformExit and one line.
TerminalTraits terminal_traits_from_environment();

CharacterSet character_set(TerminalTraits const& traits);
InputEncoding input_encoding(TerminalTraits const& traits);

// Asked of a terminal whose encoding is not known: at column 1, one two-byte UTF-8 character,
// then a cursor position request. A UTF-8 terminal answers with column 2, others with 3.
inline constexpr std::string_view k_encoding_question = "\x1b[1;1H\xc3\xa9\x1b[6n";

// A cursor position report "ESC [ row ; column R" found in the bytes a terminal sent, and where
// it stands among them (keys typed meanwhile come before or after it).
struct CursorReport {
    int row;
    int column;
    std::size_t begin;
    std::size_t end;
};
std::optional<CursorReport> find_cursor_report(std::string_view bytes);

// What the answer says; no answer means a terminal that does not speak UTF-8.
Encoding encoding_from_answer(std::optional<CursorReport> const& report);

// The questions of the start as one write: the encoding's, then the colours', then the primary
// device attributes, which every terminal like a VT100 answers, so that its answer ends the
// wait. Empty when there is nothing to ask.
std::string start_up_questions(TerminalTraits const& traits);

// The bytes hold the answer to the last question, the primary device attributes.
bool holds_the_last_answer(std::string_view bytes);

struct TerminalAnswers {
    std::optional<CursorReport> cursor;  // to the encoding question
    std::optional<ColourDepth> colours;  // what the answers prove that the terminal shows
};

// The answers found among the bytes a terminal sent, each taken out of them: what is left was
// typed meanwhile. A cursor position report counts only when the encoding was asked, as it may
// be a key (Shift+F3 on some terminals).
TerminalAnswers take_answers(std::string& bytes, bool encoding_asked = true);

}  // namespace runes
