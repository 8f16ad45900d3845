// The entry point: options, then the platform, then the game. The only file that picks a platform.
// In a browser page (em++) there is no command line: the page is the platform.
#include "display/console.hpp"
#include "shell/program.hpp"

#ifdef __EMSCRIPTEN__

#include "platform/web/web.hpp"

int main() {
    std::optional<runes::Clock> const clock = runes::page_clock();
    if (!clock) return runes::exit_code(runes::ExitStatus::usage_error);
    runes::WebPlatform platform(*clock);
    runes::Console console(platform);
    runes::Program program(console);
    program.run();
    return runes::exit_code(runes::ExitStatus::played);
}

#else

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.hpp"
#include "shell/cast.hpp"
#include "shell/journal.hpp"
#include "shell/options.hpp"
#include "shell/usage.hpp"
#include "text/key_script.hpp"
#include "text/printable.hpp"

#ifdef _WIN32
#include "platform/windows/command_line.hpp"
#include "platform/windows/console_platform.hpp"
#include "platform/windows/console_session.hpp"
#include "platform/windows/key_file.hpp"
#include "platform/windows/snapshot_folder.hpp"
#include "platform/windows/standard_output.hpp"
#include "platform/windows/window_platform.hpp"
#include "platform/windows/windows_services.hpp"
#else
#include "platform/posix/key_file.hpp"
#include "platform/posix/posix_services.hpp"
#include "platform/posix/snapshot_folder.hpp"
#include "platform/posix/standard_output.hpp"
#include "platform/posix/window_loader.hpp"
#include "platform/terminal/terminal.hpp"
#endif

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif

namespace runes {
namespace {

// Every error line of main. runes.exe started from the desktop has no console to write to, so
// it shows the line in a box.
void tell(std::string const& message) {
#ifdef _WIN32
    if (!has_standard_error()) return show_message_box(printable(message), MessageKind::error);
#endif
    report(message);
}

// The help or the version; a write that fails is a failure (status 1), as it is for cast.
int answer(std::string const& text) {
#ifdef _WIN32
    if (!has_standard_output()) {
        show_message_box(text, MessageKind::information);
        return exit_code(ExitStatus::played);
    }
#endif
    std::string const failure = write_standard_output(text);
    if (failure.empty()) return exit_code(ExitStatus::played);
    tell("cannot write to standard output: " + failure);
    return exit_code(ExitStatus::platform_failed);
}

// The keys of a headless run; a script on the command line is parsed whole, a file as it plays.
std::unique_ptr<KeySource> open_keys(Options const& options) {
    if (options.key_file) return open_key_file(*options.key_file);
    return std::make_unique<KeyList>(parse_key_script(options.key_script.value_or("")));
}

WindowSettings window_settings(Options const& options) {
    return {options.scale, options.fullscreen ? StartMode::fullscreen : StartMode::windowed,
            options.square_pixels ? PixelShape::square : PixelShape::tall, options.idle_exit};
}

std::optional<SnapshotPicture> snapshot_picture(Options const& options) {
    if (!options.snapshot_size) return std::nullopt;
    return SnapshotPicture{*options.snapshot_size,
                           options.square_pixels ? PixelShape::square : PixelShape::tall};
}

#ifdef _WIN32

using NativeServices = WindowsServices;

// What the platforms share with main for the whole run: the console's modes and code pages.
struct PlatformSupport {
    ConsoleSession console;
    std::string why_not_the_window;  // plain runes always opens the window here
};

std::unique_ptr<Platform> make_terminal_platform(Options const& options, Clock clock,
                                                 PlatformSupport& support) {
    return std::make_unique<ConsolePlatform>(clock, support.console, options.idle_exit);
}

std::unique_ptr<Platform> make_window_platform(Options const& options, Clock clock) {
    return std::make_unique<WindowPlatform>(window_settings(options), clock);
}

// No platform named: the window, as on a desktop; runes.com waits for it to close.
std::unique_ptr<Platform> make_automatic_platform(Options const& options, Clock clock,
                                                  PlatformSupport&) {
    return make_window_platform(options, clock);
}

#else

using NativeServices = PosixServices;

struct PlatformSupport {
    std::string why_not_the_window;  // said once the game is over, when plain runes fell back
};

std::unique_ptr<Platform> make_terminal_platform(Options const& options, Clock clock,
                                                 PlatformSupport&) {
    if (!standard_streams_are_terminals())
        throw PlatformExit(ExitStatus::platform_failed,
                           "--terminal needs a terminal on standard input and output");
    return std::make_unique<TerminalPlatform>(k_standard_input_fd, k_standard_output_fd,
                                              terminal_traits_from_environment(), clock,
                                              options.idle_exit);
}

std::unique_ptr<Platform> make_window_platform(Options const& options, Clock clock) {
    return load_window_platform(window_settings(options), clock);
}

// No platform named: the window when it is installed and a display can be reached, else this
// terminal; why the window did not open is told at the end, never on the game's screen.
std::unique_ptr<Platform> make_automatic_platform(Options const& options, Clock clock,
                                                  PlatformSupport& support) {
    std::string why_not;
    if (std::unique_ptr<Platform> window =
            load_window_platform_if_any(window_settings(options), clock, why_not))
        return window;
    if (standard_streams_are_terminals()) {
        if (!why_not.empty()) support.why_not_the_window = "played in the terminal: " + why_not;
        return make_terminal_platform(options, clock, support);
    }
    throw PlatformExit(ExitStatus::platform_failed,
                       (why_not.empty() ? "no display or" : why_not + ", and no") +
                           " terminal to play on; try 'runes --headless --keys SCRIPT'");
}

#endif

std::unique_ptr<Platform> make_platform(Options const& options, std::unique_ptr<KeySource> keys,
                                        Clock clock, PlatformSupport& support) {
    switch (options.platform) {
        case PlatformChoice::headless:
            return std::make_unique<HeadlessPlatform>(
                std::move(keys), clock,
                options.snapshot_dir ? open_snapshot_folder(*options.snapshot_dir) : nullptr,
                snapshot_picture(options));
        case PlatformChoice::window:
            return make_window_platform(options, clock);
        case PlatformChoice::terminal:
            return make_terminal_platform(options, clock, support);
        case PlatformChoice::automatic:
            break;
    }
    return make_automatic_platform(options, clock, support);
}

int play(Options const& options, std::unique_ptr<KeySource> keys, SystemServices& system,
         PlatformSupport& support) {
    // The one clock of the run: every platform reads the time of day from it.
    Clock const clock = system.clock(options.clock);
    std::optional<JournalRecorder> journal;
    try {
        if (options.journal) journal.emplace(*options.journal, clock, system);
    } catch (JournalError const& error) {
        tell(error.what());
        return exit_code(ExitStatus::platform_failed);
    }
    int status = exit_code(ExitStatus::played);
    std::string message;
    try {
        std::unique_ptr<Platform> platform =
            make_platform(options, std::move(keys), clock, support);
        Console console(*platform);
        Program program(console, journal ? &*journal : nullptr);
        program.run();
    } catch (PlatformExit const& exit) {
        // The platform is gone by now, so the terminal is the user's again when we speak.
        status = exit.exit_status();
        message = exit.what();
    } catch (std::exception const& error) {
        // Unwinding destroys the platform, so even an unforeseen error leaves the terminal whole.
        status = exit_code(ExitStatus::platform_failed);
        message = error.what();
    }
    if (!message.empty()) tell(message);
    if (!support.why_not_the_window.empty()) tell(support.why_not_the_window);
    // A lost journal line never stopped the game; it is told once, at the end.
    if (journal && !journal->failure_message().empty()) {
        tell(journal->failure_message());
        if (status == exit_code(ExitStatus::played))
            status = exit_code(ExitStatus::platform_failed);
    }
    return status;
}

int run(std::span<char const* const> arguments, PlatformSupport& support) {
    // The commands that print instead of playing come first on the command line.
    NativeServices system;
    std::string_view const command = arguments.empty() ? "" : arguments[0];
    if (command == "cast") return run_cast(arguments.subspan(1), system);
    if (command == "journal") return run_journal(arguments.subspan(1), system);
    Options options;
    std::unique_ptr<KeySource> keys;  // the headless script, checked before anything is drawn
    try {
        options = parse_options(arguments);
        if (options.help) return answer(usage_text());
        if (options.version) return answer(std::string("runes ") + RUNES_VERSION + "\n");
        if (options.platform == PlatformChoice::headless) keys = open_keys(options);
    } catch (UsageError const& error) {
        tell(error.what());
        return exit_code(ExitStatus::usage_error);
    } catch (KeyScriptError const& error) {
        tell(error.what());
        return exit_code(ExitStatus::usage_error);
    }
    return play(options, std::move(keys), system, support);
}

}  // namespace
}  // namespace runes

#ifdef _WIN32

// The wide command line converted once: every argument is UTF-8 from here on.
int main() {
    std::vector<std::string> const arguments = runes::utf8_arguments();
    std::vector<char const*> pointers;
    for (std::string const& argument : arguments)
        pointers.push_back(argument.c_str());
    runes::PlatformSupport support;
    return runes::run(pointers, support);
}

#else

int main(int argc, char** argv) {
    runes::PlatformSupport support;
    return runes::run(std::span<char const* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                      support);
}

#endif

#endif  // __EMSCRIPTEN__
