// Command-line parsing. Options take their value as the next argument or after '='.
#include "shell/options.hpp"

#include <charconv>
#include <string_view>

#include "platform/clock.hpp"

namespace runes {
namespace {

struct Reader {
    std::span<char const* const> arguments;
    std::size_t next = 0;

    // The value of an option written as "--name VALUE" or "--name=VALUE".
    std::string value(std::string_view name, std::optional<std::string_view> inline_value) {
        if (inline_value) return std::string(*inline_value);
        if (next >= arguments.size())
            throw UsageError("option '" + std::string(name) + "' needs a value");
        return arguments[next++];
    }
};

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
        throw UsageError("--scale takes a whole number from 1 to 16, not '" + text + "'");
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
        throw UsageError("--snapshot-size takes WIDTHxHEIGHT such as 1280x960, each from 1 to "
                         "8192, not '" + text + "'");
    return size;
}

void no_value(std::string_view name, std::optional<std::string_view> inline_value) {
    if (inline_value) throw UsageError("option '" + std::string(name) + "' takes no value");
}

void check_combination(Options const& options) {
    bool const headless = options.platform == PlatformChoice::headless;
    if (headless && !options.key_script) throw UsageError("--headless needs --keys SCRIPT");
    if (!headless && options.key_script) throw UsageError("--keys goes with --headless");
    if (!headless && options.snapshot_dir) throw UsageError("--snapshots goes with --headless");
    if (!headless && options.snapshot_size)
        throw UsageError("--snapshot-size goes with --headless");
}

}  // namespace

Options parse_options(std::span<char const* const> arguments) {
    Options options;
    Reader reader{arguments};
    while (reader.next < arguments.size()) {
        std::string_view argument = arguments[reader.next++];
        std::optional<std::string_view> inline_value;
        if (std::size_t const equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            inline_value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--headless") {
            choose_platform(options, PlatformChoice::headless, argument);
        } else if (argument == "--terminal") {
            choose_platform(options, PlatformChoice::terminal, argument);
        } else if (argument == "--window") {
            choose_platform(options, PlatformChoice::window, argument);
        } else if (argument == "--keys") {
            options.key_script = reader.value(argument, inline_value);
            continue;
        } else if (argument == "--clock") {
            std::string const text = reader.value(argument, inline_value);
            options.clock = parse_time_of_day(text);
            if (!options.clock)
                throw UsageError("--clock takes a time HH:MM:SS.hh such as 12:34:56.78, not '" +
                                 text + "'");
            continue;
        } else if (argument == "--snapshots") {
            std::string const dir = reader.value(argument, inline_value);
            if (dir.empty()) throw UsageError("--snapshots needs a folder name");
            options.snapshot_dir = dir;
            continue;
        } else if (argument == "--snapshot-size") {
            options.snapshot_size = parse_snapshot_size(reader.value(argument, inline_value));
            continue;
        } else if (argument == "--scale") {
            options.scale = parse_scale(reader.value(argument, inline_value));
            continue;
        } else if (argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (argument == "--square-pixels") {
            options.square_pixels = true;
        } else {
            throw UsageError("unknown option '" + std::string(argument) + "' (try 'runes --help')");
        }
        no_value(argument, inline_value);
    }
    if (!options.help && !options.version) check_combination(options);
    return options;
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
  --keys SCRIPT       the key presses in order: printable characters, and
                      <Enter> <Esc> <Tab> <Backspace> <Space> <lt> <Up> <Down>
                      <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
                      <F1>..<F12> <Ctrl-A>..<Ctrl-Z> <Alt-A>..<Alt-Z>
                      <Alt-0>..<Alt-9> <Ctrl-Break>
  --snapshots DIR     write DIR/0001.png, 0002.png, ... at every key wait
  --snapshot-size WxH the snapshots as a window of that size shows them
                      (4:3, letterboxed; --square-pixels for 640 x 350's shape)
  --clock TIME        fix the time of day that every clock read returns

Exit status: 0 after the exit page or when the window is closed,
1 when the platform fails, 2 for a usage error, 3 when the key script
runs out, 128+N when ended by signal N (130 for SIGINT, 143 for SIGTERM).
)";
}

}  // namespace runes
