// Command-line parsing from one table of options. Options take their value as the next argument
// or after '='; an option that takes a value may be given once.
#include "shell/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "text/path_text.hpp"
#include "text/printable.hpp"
#include "text/time_text.hpp"

namespace runes {
namespace {

void choose_platform(Options& options, PlatformChoice choice, std::string_view name) {
    if (options.platform != PlatformChoice::automatic && options.platform != choice)
        throw UsageError("option '" + std::string(name) +
                         "' conflicts with another platform option");
    options.platform = choice;
}

int parse_scale(std::string const& text) {
    int scale = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (error != std::errc() || end != text.data() + text.size() || scale < 1 || scale > 16)
        throw UsageError("--scale takes a whole number from 1 to 16, not " + quote(text));
    return scale;
}

// WIDTHxHEIGHT, each from 1 to 8192: up to an 8K screen with room to spare.
Size parse_snapshot_size(std::string const& text) {
    Size size{0, 0};
    char const* const end = text.data() + text.size();
    auto const width = std::from_chars(text.data(), end, size.width);
    bool valid = width.ec == std::errc() && width.ptr != end && *width.ptr == 'x';
    if (valid) {
        auto const height = std::from_chars(width.ptr + 1, end, size.height);
        valid = height.ec == std::errc() && height.ptr == end;
    }
    if (!valid || size.width < 1 || size.width > 8192 || size.height < 1 || size.height > 8192)
        throw UsageError(
            "--snapshot-size takes WIDTHxHEIGHT such as 1280x960, each from 1 to "
            "8192, not " +
            quote(text));
    return size;
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Minutes with at most two decimals, from 0.01 to a week: 10, 2.5, 0.05.
IdleExit parse_idle_exit(std::string const& text) {
    std::string_view const given = text;
    std::size_t const point = given.find('.');
    std::string_view const whole = given.substr(0, point);
    std::string_view const fraction =
        point == std::string_view::npos ? "" : given.substr(point + 1);
    bool const valid = !whole.empty() && whole.size() <= 5 && all_digits(whole) &&
                       (point == std::string_view::npos ||
                        (!fraction.empty() && fraction.size() <= 2 && all_digits(fraction)));
    int hundredths = 0;
    if (valid) {
        for (char const digit : whole)
            hundredths = hundredths * 10 + (digit - '0');
        for (std::size_t place = 0; place < 2; ++place)
            hundredths = hundredths * 10 + (place < fraction.size() ? fraction[place] - '0' : 0);
    }
    if (!valid || hundredths < 1 || hundredths > IdleExit::k_most_hundredths)
        throw UsageError(
            "--idle-exit takes minutes from 0.01 to 10080 with at most two decimals, such as 10 "
            "or 0.5, not " +
            quote(text));
    return IdleExit{hundredths};
}

TimeOfDay parse_clock(std::string const& text) {
    std::optional<TimeOfDay> const time = parse_time_of_day(text);
    if (!time)
        throw UsageError("--clock takes a time HH:MM:SS.hh such as 12:34:56.78, not " +
                         quote(text));
    return *time;
}

std::string non_empty(std::string const& value, char const* complaint) {
    if (value.empty()) throw UsageError(complaint);
    return value;
}

enum class Takes { nothing, value };

// What an option does to the options; `value` is empty for an option that takes none.
using Apply = void (*)(Options& options, std::string const& value);

struct OptionRule {
    std::string_view name;
    Takes takes;
    Apply apply;
};

// clang-format off
constexpr std::array k_option_rules = {
    OptionRule{"--help",          Takes::nothing, [](Options& o, std::string const&) { o.help = true; }},
    OptionRule{"-h",              Takes::nothing, [](Options& o, std::string const&) { o.help = true; }},
    OptionRule{"--version",       Takes::nothing, [](Options& o, std::string const&) { o.version = true; }},
    OptionRule{"--headless",      Takes::nothing, [](Options& o, std::string const&) { choose_platform(o, PlatformChoice::headless, "--headless"); }},
    OptionRule{"--terminal",      Takes::nothing, [](Options& o, std::string const&) { choose_platform(o, PlatformChoice::terminal, "--terminal"); }},
    OptionRule{"--text",          Takes::nothing, [](Options& o, std::string const&) { choose_platform(o, PlatformChoice::text, "--text"); }},
    OptionRule{"--window",        Takes::nothing, [](Options& o, std::string const&) { choose_platform(o, PlatformChoice::window, "--window"); }},
    OptionRule{"--keys",          Takes::value,   [](Options& o, std::string const& v) { o.key_script = v; }},
    OptionRule{"--keys-file",     Takes::value,   [](Options& o, std::string const& v) { o.key_file = non_empty(v, "--keys-file needs a file name, or '-' for standard input"); }},
    OptionRule{"--clock",         Takes::value,   [](Options& o, std::string const& v) { o.clock = parse_clock(v); }},
    OptionRule{"--snapshots",     Takes::value,   [](Options& o, std::string const& v) { o.snapshot_dir = path_from_utf8(non_empty(v, "--snapshots needs a folder name")); }},
    OptionRule{"--snapshot-size", Takes::value,   [](Options& o, std::string const& v) { o.snapshot_size = parse_snapshot_size(v); }},
    OptionRule{"--journal",       Takes::value,   [](Options& o, std::string const& v) { o.journal = path_from_utf8(non_empty(v, "--journal needs a file name")); }},
    OptionRule{"--idle-exit",     Takes::value,   [](Options& o, std::string const& v) { o.idle_exit = parse_idle_exit(v); }},
    OptionRule{"--scale",         Takes::value,   [](Options& o, std::string const& v) { o.scale = parse_scale(v); }},
    OptionRule{"--fullscreen",    Takes::nothing, [](Options& o, std::string const&) { o.fullscreen = true; }},
    OptionRule{"--square-pixels", Takes::nothing, [](Options& o, std::string const&) { o.square_pixels = true; }},
};
// clang-format on

OptionRule const& rule_of(std::string_view name) {
    auto const rule = std::find_if(k_option_rules.begin(), k_option_rules.end(),
                                   [name](OptionRule const& r) { return r.name == name; });
    if (rule == k_option_rules.end())
        throw UsageError("unknown option " + quote(name) + " (try 'runes --help')");
    return *rule;
}

void check_combination(Options const& options) {
    bool const headless = options.platform == PlatformChoice::headless;
    if (options.key_script && options.key_file)
        throw UsageError("--keys and --keys-file conflict: give the script one way");
    if (headless && !options.key_script && !options.key_file)
        throw UsageError("--headless needs --keys SCRIPT or --keys-file FILE");
    if (!headless && options.key_script) throw UsageError("--keys goes with --headless");
    if (!headless && options.key_file) throw UsageError("--keys-file goes with --headless");
    if (!headless && options.snapshot_dir) throw UsageError("--snapshots goes with --headless");
    if (!headless && options.snapshot_size)
        throw UsageError("--snapshot-size goes with --headless");
    if (headless && options.idle_exit)
        throw UsageError("--idle-exit goes with --terminal, --text or --window: a script waits for no one");
}

}  // namespace

Options parse_options(std::span<char const* const> arguments) {
    Options options;
    std::vector<std::string_view> given;  // the options that took a value so far
    for (std::size_t next = 0; next < arguments.size();) {
        std::string_view name = arguments[next++];
        std::optional<std::string_view> inline_value;
        if (std::size_t const equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            inline_value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        OptionRule const& rule = rule_of(name);
        std::string value;
        if (rule.takes == Takes::nothing) {
            if (inline_value) throw UsageError("option '" + std::string(name) + "' takes no value");
        } else {
            // A second value would silently replace the first.
            if (std::find(given.begin(), given.end(), name) != given.end())
                throw UsageError("option '" + std::string(name) + "' is given twice");
            given.push_back(name);
            if (!inline_value && next >= arguments.size())
                throw UsageError("option '" + std::string(name) + "' needs a value");
            value = inline_value ? std::string(*inline_value) : std::string(arguments[next++]);
        }
        rule.apply(options, value);
    }
    if (!options.help && !options.version) check_combination(options);
    return options;
}

std::vector<std::string_view> option_names() {
    std::vector<std::string_view> names;
    for (OptionRule const& rule : k_option_rules)
        names.push_back(rule.name);
    return names;
}

WindowSettings window_settings(Options const& options) {
    return {options.scale, options.fullscreen ? StartMode::fullscreen : StartMode::windowed,
            options.square_pixels ? PixelShape::square : PixelShape::tall, options.idle_exit};
}

}  // namespace runes
