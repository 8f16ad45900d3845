// TERM names the terminal type (and with it 256 colours), COLORTERM 24-bit colour, a terminal's
// own variable what it can show, NO_COLOR a wish for none at all; the locale tells UTF-8, and the
// terminal is asked only when it does not. The terminal is asked for its colours in every locale
// unless its environment proves 24-bit.
#include "platform/terminal/terminal_traits.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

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
    ColourDepth const colours = colour_depth(environment, linux_console);
    bool const ask =
        !linux_console && colours != ColourDepth::none && colours != ColourDepth::truecolour;
    ColourQuestions const questions = !ask ? ColourQuestions::none
                                      : environment.term->starts_with("screen")
                                          ? ColourQuestions::identity
                                          : ColourQuestions::identity_and_read_back;
    return TerminalTraits{utf8 ? Encoding::utf8 : Encoding::ask_the_terminal,
                          linux_console ? TerminalFont::console : TerminalFont::braille, colours,
                          questions};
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

namespace {

// The terminal's name (XTVERSION), its identity (the secondary device attributes), a 24-bit
// background set and read back (DECRQSS) and set back to the default, the primary attributes.
constexpr std::string_view k_identity_questions = "\x1b[>q\x1b[>c";
constexpr std::string_view k_read_back_question = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
constexpr std::string_view k_last_question = "\x1b[c";

// A control sequence (ESC [) or a device control string (ESC P ... ESC \) among the bytes.
struct Sequence {
    std::size_t begin;
    std::size_t end;
    char kind;              // '[' or 'P'
    std::string_view body;  // the parameters and intermediates, or the string
    char final_byte;        // of a control sequence
};

std::optional<Sequence> sequence_at(std::string_view bytes, std::size_t begin) {
    if (begin + 1 >= bytes.size() || bytes[begin] != '\x1b') return std::nullopt;
    char const kind = bytes[begin + 1];
    std::size_t const body = begin + 2;
    if (kind == 'P') {
        std::size_t const terminator = bytes.find("\x1b\\", body);
        if (terminator == std::string_view::npos) return std::nullopt;
        return Sequence{begin, terminator + 2, kind, bytes.substr(body, terminator - body), 0};
    }
    if (kind != '[') return std::nullopt;
    for (std::size_t at = body; at < bytes.size(); ++at) {
        auto const byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x40 && byte <= 0x7E)
            return Sequence{begin, at + 1, kind, bytes.substr(body, at - body), bytes[at]};
        if (byte < 0x20 || byte > 0x3F) return std::nullopt;
    }
    return std::nullopt;
}

// The numbers of a parameter string split at ';' and ':', an empty one as nullopt; nothing for a
// string that holds anything else.
std::vector<std::optional<int>> numbers_of(std::string_view parameters) {
    std::vector<std::optional<int>> numbers;
    for (std::size_t at = 0;;) {
        numbers.push_back(number_at(parameters, at));
        if (at == parameters.size()) return numbers;
        if (parameters[at] != ';' && parameters[at] != ':') return {};
        ++at;
    }
}

// xterm since patch 331 draws 24-bit colour as it is; tmux takes it and hands each client what
// its terminal can show.
std::optional<ColourDepth> colours_of_name(std::string_view name) {
    if (name.starts_with("XTerm(")) {
        std::optional<int> const patch = version_number(name);
        return patch && *patch >= 331 ? ColourDepth::truecolour : ColourDepth::palette256;
    }
    if (name.starts_with("tmux ")) return ColourDepth::truecolour;
    return std::nullopt;
}

// By the kind of terminal the secondary attributes name and its version: tmux ('T', 84); GNU
// screen ('S', 83), which shows 256 colours (its 24-bit colour of version 5 is a setting of its
// own); VTE (65, and 1 before 0.54) from 0.36, as VTE_VERSION counts; xterm (41) from patch 331.
std::optional<ColourDepth> colours_of_identity(std::string_view parameters) {
    std::vector<std::optional<int>> const numbers = numbers_of(parameters.substr(1));
    if (numbers.size() < 2 || !numbers[0] || !numbers[1]) return std::nullopt;
    int const kind = *numbers[0];
    int const version = *numbers[1];
    if (kind == 84) return ColourDepth::truecolour;
    if (kind == 83) return ColourDepth::palette256;
    if ((kind == 65 || kind == 1) && version >= 3600) return ColourDepth::truecolour;
    if (kind == 41 && version >= 331) return ColourDepth::truecolour;
    return std::nullopt;
}

// The background read back as set, its three components in 24 bits: "1$r0;48:2::1:2:3m" or
// "1$r48;2;1;2;3m"; a terminal that rounds it to a palette entry reads back another colour.
bool reads_back_24_bit(std::string_view answer) {
    if (!answer.starts_with("1$r") || !answer.ends_with('m')) return false;
    std::vector<std::optional<int>> const numbers = numbers_of(answer.substr(3, answer.size() - 4));
    for (std::size_t at = 0; at + 1 < numbers.size(); ++at) {
        if (numbers[at] != 48 || numbers[at + 1] != 2) continue;
        std::vector<int> components;
        for (std::size_t next = at + 2; next < numbers.size() && components.size() < 3; ++next)
            if (numbers[next]) components.push_back(*numbers[next]);
        return components == std::vector<int>{1, 2, 3};
    }
    return false;
}

bool is_primary_attributes(Sequence const& sequence) {
    return sequence.kind == '[' && sequence.final_byte == 'c' && sequence.body.starts_with('?');
}

void prove(std::optional<ColourDepth>& colours, std::optional<ColourDepth> proof) {
    if (proof) colours = std::max(colours.value_or(ColourDepth::none), *proof);
}

}  // namespace

std::string start_up_questions(TerminalTraits const& traits) {
    std::string questions;
    if (traits.encoding == Encoding::ask_the_terminal) questions += k_encoding_question;
    if (traits.colour_questions != ColourQuestions::none) questions += k_identity_questions;
    if (traits.colour_questions == ColourQuestions::identity_and_read_back)
        questions += k_read_back_question;
    if (!questions.empty()) questions += k_last_question;
    return questions;
}

bool holds_the_last_answer(std::string_view bytes) {
    for (std::size_t begin = bytes.find('\x1b'); begin != std::string_view::npos;
         begin = bytes.find('\x1b', begin + 1))
        if (std::optional<Sequence> const sequence = sequence_at(bytes, begin))
            if (is_primary_attributes(*sequence)) return true;
    return false;
}

TerminalAnswers take_answers(std::string& bytes, bool encoding_asked) {
    TerminalAnswers answers;
    if (std::optional<CursorReport> const report =
            encoding_asked ? find_cursor_report(bytes) : std::nullopt) {
        answers.cursor = report;
        bytes.erase(report->begin, report->end - report->begin);
    }
    for (std::size_t begin = bytes.find('\x1b'); begin != std::string::npos;
         begin = bytes.find('\x1b', begin)) {
        std::optional<Sequence> const sequence = sequence_at(bytes, begin);
        bool answer = false;
        if (sequence && sequence->kind == 'P') {
            answer = sequence->body.starts_with(">|") || sequence->body.starts_with("0$r") ||
                     sequence->body.starts_with("1$r");
            if (sequence->body.starts_with(">|"))
                prove(answers.colours, colours_of_name(sequence->body.substr(2)));
            if (reads_back_24_bit(sequence->body)) prove(answers.colours, ColourDepth::truecolour);
        } else if (sequence && sequence->final_byte == 'c') {
            answer = sequence->body.starts_with('?') || sequence->body.starts_with('>');
            if (sequence->body.starts_with('>'))
                prove(answers.colours, colours_of_identity(sequence->body));
        }
        if (answer)
            bytes.erase(sequence->begin, sequence->end - sequence->begin);
        else
            ++begin;
    }
    return answers;
}

}  // namespace runes
