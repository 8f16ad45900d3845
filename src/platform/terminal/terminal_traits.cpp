// TERM names the terminal type (and with it 256 colours), COLORTERM 24-bit colour, NO_COLOR a
// wish for none at all; the locale tells UTF-8, and the terminal is asked only when it does not.
#include "platform/terminal/terminal_traits.hpp"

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

ColourDepth colour_depth(TerminalEnvironment const& environment, bool linux_console) {
    if (environment.no_color && !environment.no_color->empty()) return ColourDepth::none;
    if (linux_console) return ColourDepth::standard16;
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit")
        return ColourDepth::truecolour;
    if (contains(environment.term, "256color")) return ColourDepth::palette256;
    return ColourDepth::standard16;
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

}  // namespace

TerminalEnvironment terminal_environment() {
    std::optional<std::string> locale = variable("LC_ALL");
    if (!locale || locale->empty()) locale = variable("LC_CTYPE");
    if (!locale || locale->empty()) locale = variable("LANG");
    if (locale && locale->empty()) locale.reset();
    return {variable("TERM"), variable("COLORTERM"), variable("NO_COLOR"), locale};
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
