// TERM names the terminal type (and with it 256 colours), COLORTERM 24-bit colour, a terminal's
// own variable what it can show, NO_COLOR a wish for none at all; the locale tells UTF-8, and the
// terminal is asked only when it does not.
#include "platform/terminal/terminal_traits.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "display/platform.hpp"

namespace runes {
namespace {

std::optional<std::string> variable(char const* name) {
    char const* const value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool names_utf8(std::string_view locale) {
    std::string lower(locale);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool contains(std::optional<std::string> const& text, std::string_view part) {
    return text && text->find(part) != std::string::npos;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at `at`, moving `at` past it; nullopt when there is none.
std::optional<int> number_at(std::string_view bytes, std::size_t& at) {
    std::size_t const start = at;
    int value = 0;
    while (at < bytes.size() && is_digit(bytes[at]) && at - start < 5)
        value = value * 10 + (bytes[at++] - '0');
    if (at == start) return std::nullopt;
    return value;
}

// The number in a version such as "XTerm(379)" or "7006"; nullopt when there is none.
std::optional<int> version_number(std::string_view version) {
    std::size_t const start = version.find_first_of("0123456789");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t at = start;
    return number_at(version, at);
}

// xterm has drawn 24-bit colours as they are since patch 331, and 256 long before; VTE since 0.36.
ColourDepth by_version(std::optional<int> version, int truecolour_since) {
    return version && *version >= truecolour_since ? ColourDepth::truecolour
                                                   : ColourDepth::palette256;
}

// What the terminal's own variables say it shows. They count only where TERM names an xterm
// type, as each of these terminals sets it: inside tmux or screen TERM names the multiplexer,
// and the variables of the terminal outside have leaked in.
ColourDepth announced_colours(TerminalEnvironment const& environment) {
    std::string const term = environment.term.value_or("");
    if (term != "xterm" && !term.starts_with("xterm-")) return ColourDepth::none;
    ColourDepth depth = ColourDepth::none;
    auto at_least = [&depth](ColourDepth other) { depth = std::max(depth, other); };
    if (environment.xterm_version)
        at_least(by_version(version_number(*environment.xterm_version), 331));
    if (environment.vte_version)
        at_least(by_version(version_number(*environment.vte_version), 3600));
    if (environment.konsole_version || (environment.wt_session && !environment.wt_session->empty()))
        at_least(ColourDepth::truecolour);
    std::string const program = environment.term_program.value_or("");
    if (program == "iTerm.app" || program == "WezTerm" || program == "vscode")
        at_least(ColourDepth::truecolour);
    if (program == "Apple_Terminal") at_least(ColourDepth::palette256);
    return depth;
}

ColourDepth colour_depth(TerminalEnvironment const& environment, bool linux_console) {
    if (environment.no_color && !environment.no_color->empty()) return ColourDepth::none;
    if (linux_console) return ColourDepth::standard16;
    ColourDepth said = ColourDepth::standard16;
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit")
        said = ColourDepth::truecolour;
    else if (contains(environment.term, "256color"))
        said = ColourDepth::palette256;
    return std::max(said, announced_colours(environment));
}

}  // namespace

TerminalEnvironment terminal_environment() {
    std::optional<std::string> locale = variable("LC_ALL");
    if (!locale || locale->empty()) locale = variable("LC_CTYPE");
    if (!locale || locale->empty()) locale = variable("LANG");
    if (locale && locale->empty()) locale.reset();
    return {variable("TERM"),
            variable("COLORTERM"),
            variable("NO_COLOR"),
            locale,
            variable("XTERM_VERSION"),
            variable("VTE_VERSION"),
            variable("KONSOLE_VERSION"),
            variable("TERM_PROGRAM"),
            variable("WT_SESSION")};
}

std::optional<TerminalTraits> terminal_traits(TerminalEnvironment const& environment) {
    if (!environment.term || environment.term->empty() || *environment.term == "dumb")
        return std::nullopt;
    bool const linux_console = *environment.term == "linux";
    bool const utf8 = environment.locale && names_utf8(*environment.locale);
    return TerminalTraits{utf8 ? Encoding::utf8 : Encoding::ask_the_terminal,
                          linux_console ? TerminalFont::console : TerminalFont::braille,
                          colour_depth(environment, linux_console)};
}

TerminalTraits terminal_traits_from_environment() {
    TerminalEnvironment const environment = terminal_environment();
    if (std::optional<TerminalTraits> const traits = terminal_traits(environment)) return *traits;
    std::string const term = environment.term ? "TERM=" + *environment.term : "TERM unset";
    throw PlatformExit(ExitStatus::platform_failed,
                       "this terminal (" + term + ") cannot move its cursor; set TERM to its type");
}

CharacterSet character_set(TerminalTraits const& traits) {
    if (traits.encoding != Encoding::utf8) return CharacterSet::ascii;
    return traits.font == TerminalFont::console ? CharacterSet::console : CharacterSet::braille;
}

InputEncoding input_encoding(TerminalTraits const& traits) {
    return traits.encoding == Encoding::utf8 ? InputEncoding::utf8 : InputEncoding::latin1;
}

std::optional<CursorReport> find_cursor_report(std::string_view bytes) {
    for (std::size_t begin = bytes.find("\x1b["); begin != std::string_view::npos;
         begin = bytes.find("\x1b[", begin + 1)) {
        std::size_t at = begin + 2;
        std::optional<int> const row = number_at(bytes, at);
        if (!row || at >= bytes.size() || bytes[at] != ';') continue;
        ++at;
        std::optional<int> const column = number_at(bytes, at);
        if (!column || at >= bytes.size() || bytes[at] != 'R') continue;
        return CursorReport{*row, *column, begin, at + 1};
    }
    return std::nullopt;
}

Encoding encoding_from_answer(std::optional<CursorReport> const& report) {
    return report && report->column == 2 ? Encoding::utf8 : Encoding::single_byte;
}

}  // namespace runes
