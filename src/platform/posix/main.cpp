// The POSIX system's entry: its services, its platforms (the terminal, and the window when its
// module is installed) and main, around shell's portable run.
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/posix/key_file.hpp"
#include "platform/posix/posix_services.hpp"
#include "platform/posix/snapshot_folder.hpp"
#include "platform/posix/standard_output.hpp"
#include "platform/posix/window_loader.hpp"
#include "platform/terminal/terminal.hpp"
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

// No platform named: the window when it is installed and a display can be reached, else this
// terminal; then `why_not` says why the window did not open, where one was to be had.
std::unique_ptr<Platform> make_automatic_platform(Options const& options, Clock clock,
                                                  std::string& why_not) {
    if (std::unique_ptr<Platform> window =
            load_window_platform_if_any(window_settings(options), clock, why_not))
        return window;
    if (standard_streams_are_terminals()) return make_terminal_platform(options, clock);
    std::string const why = why_not.empty() ? "no display or" : why_not + ", and no";
    why_not.clear();
    throw PlatformExit(ExitStatus::platform_failed,
                       why + " terminal to play on; try 'runes --headless --keys SCRIPT'");
}

class PosixSystem final : public System {
public:
    SystemServices& services() override { return m_services; }

    std::unique_ptr<Platform> make_platform(Options const& options, Clock clock) override {
        if (options.platform == PlatformChoice::window)
            return load_window_platform(window_settings(options), clock);
        if (options.platform == PlatformChoice::terminal)
            return make_terminal_platform(options, clock);
        return make_automatic_platform(options, clock, m_why_not_the_window);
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

    // Once the game is over and the terminal given back: why plain runes played in it.
    void tell_why_not_the_window() {
        if (!m_why_not_the_window.empty()) tell("played in the terminal: " + m_why_not_the_window);
    }

private:
    PosixServices m_services;
    std::string m_why_not_the_window;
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
