// The POSIX system's entry: its services, its platforms (the terminal, plain text, and the
// window when its module is installed) and main, around shell's portable run.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/posix/key_file.hpp"
#include "platform/posix/posix_services.hpp"
#include "platform/posix/snapshot_folder.hpp"
#include "platform/posix/standard_output.hpp"
#include "platform/posix/text_streams.hpp"
#include "platform/posix/window_loader.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/text/text_platform.hpp"
#include "shell/run.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

std::unique_ptr<Platform> make_terminal_platform(Options const& options, Clock clock) {
    if (!standard_streams_are_terminals())
        throw PlatformExit(ExitStatus::platform_failed,
                           "--terminal needs a terminal on standard input and output");
    return std::make_unique<TerminalPlatform>(k_standard_input_fd, k_standard_output_fd,
                                              terminal_traits_from_environment(), clock,
                                              options.idle_exit);
}

std::unique_ptr<Platform> make_text_platform(Options const& options, Clock clock) {
    return std::make_unique<TextPlatform>(std::make_unique<PosixTextStreams>(), clock,
                                          options.idle_exit);
}

std::optional<std::string> variable(char const* name) {
    char const* const value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Why plain runes did not open the window, where one was to be had, and where it played instead.
struct WhyNotTheWindow {
    std::string why;
    char const* played_in = "the terminal";
};

// No platform named: the window when it is installed and a display can be reached, else this
// terminal, or plain lines where the terminal cannot show the picture.
std::unique_ptr<Platform> make_automatic_platform(Options const& options, Clock clock,
                                                  WhyNotTheWindow& not_the_window) {
    std::string& why_not = not_the_window.why;
    if (std::unique_ptr<Platform> window =
            load_window_platform_if_any(window_settings(options), clock, why_not))
        return window;
    std::optional<std::string> const text_why = why_text_mode(
        {variable("TERM"), variable("INSIDE_EMACS").has_value(), standard_input_is_terminal(),
         standard_output_is_terminal()});
    if (text_why) {
        report(text_mode_chosen(*text_why));
        not_the_window.played_in = "plain lines";
        return make_text_platform(options, clock);
    }
    if (standard_streams_are_terminals()) return make_terminal_platform(options, clock);
    std::string const why = why_not.empty() ? "no display or" : why_not + ", and no";
    why_not.clear();
    throw PlatformExit(ExitStatus::platform_failed,
                       why + " terminal to play on; try 'runes --text' or 'runes --headless "
                             "--keys SCRIPT'");
}

class PosixSystem final : public System {
public:
    SystemServices& services() override { return m_services; }

    std::unique_ptr<Platform> make_platform(Options const& options, Clock clock) override {
        if (options.platform == PlatformChoice::window)
            return load_window_platform(window_settings(options), clock);
        if (options.platform == PlatformChoice::terminal)
            return make_terminal_platform(options, clock);
        if (options.platform == PlatformChoice::text) return make_text_platform(options, clock);
        return make_automatic_platform(options, clock, m_not_the_window);
    }

    std::unique_ptr<KeySource> open_key_file(std::string const& name) override {
        return runes::open_key_file(name);
    }

    std::unique_ptr<SnapshotFolder> open_snapshot_folder(
        std::filesystem::path const& folder) override {
        return runes::open_snapshot_folder(folder);
    }

    void tell(std::string const& message) override { report(message); }
    std::string show(std::string const& text) override { return write_standard_output(text); }

    // Once the game is over and the terminal given back: why plain runes played there.
    void tell_why_not_the_window() {
        if (!m_not_the_window.why.empty())
            tell(std::string("played in ") + m_not_the_window.played_in + ": " +
                 m_not_the_window.why);
    }

private:
    PosixServices m_services;
    WhyNotTheWindow m_not_the_window;
};

}  // namespace
}  // namespace runes

int main(int argc, char** argv) {
    runes::PosixSystem system;
    int const status = runes::run(
        std::span<char const* const>(argv + 1, static_cast<std::size_t>(argc - 1)), system);
    system.tell_why_not_the_window();
    return status;
}
