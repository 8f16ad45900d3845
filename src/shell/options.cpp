// Command-line parsing. Options take their value as the next argument or after '='.
#include "shell/options.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/printable.hpp"

namespace runes {
namespace {

struct Reader {
    std::span<char const* const> arguments;
    std::size_t next = 0;
    std::vector<std::string_view> given;  // the options that took a value so far

    // The value of an option written as "--name VALUE" or "--name=VALUE"; once per option, as
    // a second value would silently replace the first.
    std::string value(std::string_view name, std::optional<std::string_view> inline_value) {
        if (std::find(given.begin(), given.end(), name) != given.end())
            throw UsageError("option '" + std::string(name) + "' is given twice");
        given.push_back(name);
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
        throw UsageError("--snapshot-size takes WIDTHxHEIGHT such as 1280x960, each from 1 to "
                         "8192, not " + quote(text));
    return size;
}

void no_value(std::string_view name, std::optional<std::string_view> inline_value) {
    if (inline_value) throw UsageError("option '" + std::string(name) + "' takes no value");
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
}

}  // namespace

Options parse_options(std::span<char const* const> arguments) {
    Options options;
    Reader reader{arguments, 0, {}};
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
        } else if (argument == "--keys-file") {
            options.key_file = reader.value(argument, inline_value);
            if (options.key_file->empty())
                throw UsageError("--keys-file needs a file name, or '-' for standard input");
            continue;
        } else if (argument == "--clock") {
            std::string const text = reader.value(argument, inline_value);
            options.clock = parse_time_of_day(text);
            if (!options.clock)
                throw UsageError("--clock takes a time HH:MM:SS.hh such as 12:34:56.78, not " +
                                 quote(text));
            continue;
        } else if (argument == "--snapshots") {
            std::string const dir = reader.value(argument, inline_value);
            if (dir.empty()) throw UsageError("--snapshots needs a folder name");
            options.snapshot_dir = dir;
            continue;
        } else if (argument == "--snapshot-size") {
            options.snapshot_size = parse_snapshot_size(reader.value(argument, inline_value));
            continue;
        } else if (argument == "--journal") {
            std::string const file = reader.value(argument, inline_value);
            if (file.empty()) throw UsageError("--journal needs a file name");
            options.journal = file;
            continue;
        } else if (argument == "--scale") {
            options.scale = parse_scale(reader.value(argument, inline_value));
            continue;
        } else if (argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (argument == "--square-pixels") {
            options.square_pixels = true;
        } else {
            throw UsageError("unknown option " + quote(argument) + " (try 'runes --help')");
        }
        no_value(argument, inline_value);
    }
    if (!options.help && !options.version) check_combination(options);
    return options;
}

}  // namespace runes
