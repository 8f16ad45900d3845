// The entry point: options, then the platform, then the game. The only file that picks a platform.
// In a browser page (em++) there is no command line: the page is the platform.
#include "display/console.hpp"
#include "shell/program.hpp"

#ifdef __EMSCRIPTEN__

#include "platform/web.hpp"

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

#include <cstdio>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "platform/terminal.hpp"
#include "shell/options.hpp"
#include "shell/usage.hpp"

#ifdef RUNES_HAVE_WINDOW
#include "platform/window.hpp"
#endif

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif

namespace runes {
namespace {

std::unique_ptr<Platform> make_terminal_platform(Clock clock) {
    if (!standard_streams_are_terminals())
        throw PlatformExit(ExitStatus::platform_failed,
                           "--terminal needs a terminal on standard input and output");
    return std::make_unique<TerminalPlatform>(k_standard_input_fd, k_standard_output_fd,
                                              terminal_traits_from_environment(), clock);
}

std::unique_ptr<Platform> make_window_platform(Options const& options, Clock clock) {
#ifdef RUNES_HAVE_WINDOW
    WindowSettings const settings{options.scale,
                                  options.fullscreen ? StartMode::fullscreen : StartMode::windowed,
                                  options.square_pixels ? PixelShape::square : PixelShape::tall};
    return std::make_unique<WindowPlatform>(settings, clock);
#else
    static_cast<void>(options);
    static_cast<void>(clock);
    throw PlatformExit(ExitStatus::platform_failed,
                       "this build has no window platform: SDL2 was not found when it was built");
#endif
}

std::optional<SnapshotPicture> snapshot_picture(Options const& options) {
    if (!options.snapshot_size) return std::nullopt;
    return SnapshotPicture{*options.snapshot_size,
                           options.square_pixels ? PixelShape::square : PixelShape::tall};
}

// No platform named: the window when a display can be reached, else this terminal.
std::unique_ptr<Platform> make_automatic_platform(Options const& options, Clock clock) {
    try {
        return make_window_platform(options, clock);
    } catch (PlatformExit const&) {
        // No display named, or it cannot be reached: the terminal is next.
    }
    if (standard_streams_are_terminals()) return make_terminal_platform(clock);
    throw PlatformExit(ExitStatus::platform_failed,
                       "no display or terminal to play on; try 'runes --headless --keys SCRIPT'");
}

std::unique_ptr<Platform> make_platform(Options const& options, std::vector<unsigned char> keys,
                                        Clock clock) {
    switch (options.platform) {
        case PlatformChoice::headless:
            return std::make_unique<HeadlessPlatform>(std::move(keys), clock, options.snapshot_dir,
                                                      snapshot_picture(options));
        case PlatformChoice::window:
            return make_window_platform(options, clock);
        case PlatformChoice::terminal:
            return make_terminal_platform(clock);
        case PlatformChoice::automatic:
            break;
    }
    return make_automatic_platform(options, clock);
}

int play(Options const& options, std::vector<unsigned char> keys) {
    // The one clock of the run: every platform reads the time of day from it.
    Clock const clock(options.clock);
    int status = exit_code(ExitStatus::played);
    std::string message;
    try {
        std::unique_ptr<Platform> platform = make_platform(options, std::move(keys), clock);
        Console console(*platform);
        Program program(console);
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
    if (!message.empty()) std::fprintf(stderr, "runes: %s\n", message.c_str());
    return status;
}

int run(std::span<char const* const> arguments) {
    Options options;
    std::vector<unsigned char> keys;  // the headless script, checked before anything is drawn
    try {
        options = parse_options(arguments);
        if (options.key_script) keys = parse_key_script(*options.key_script);
    } catch (UsageError const& error) {
        std::fprintf(stderr, "runes: %s\n", error.what());
        return exit_code(ExitStatus::usage_error);
    } catch (KeyScriptError const& error) {
        std::fprintf(stderr, "runes: %s\n", error.what());
        return exit_code(ExitStatus::usage_error);
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return exit_code(ExitStatus::played);
    }
    if (options.version) {
        std::printf("runes %s\n", RUNES_VERSION);
        return exit_code(ExitStatus::played);
    }
    return play(options, std::move(keys));
}

}  // namespace
}  // namespace runes

int main(int argc, char** argv) {
    return runes::run(std::span<char const* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}

#endif  // __EMSCRIPTEN__
