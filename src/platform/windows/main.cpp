// The Windows system's entry, for runes.exe and runes.com alike: its services, its platforms
// (the window, and the console that the run shares with the shell) and main, around shell's
// portable run.
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text_platform.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/console_platform.hpp"
#include "platform/windows/console_session.hpp"
#include "platform/windows/key_file.hpp"
#include "platform/windows/snapshot_folder.hpp"
#include "platform/windows/standard_output.hpp"
#include "platform/windows/text_streams.hpp"
#include "platform/windows/window_platform.hpp"
#include "platform/windows/windows_services.hpp"
#include "shell/run.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

class WindowsSystem final : public System {
public:
    SystemServices& services() override { return m_services; }

    // No platform named: the window, as on a desktop; runes.com waits for it to close.
    std::unique_ptr<Platform> make_platform(Options const& options, Clock clock) override {
        if (options.platform == PlatformChoice::terminal)
            return std::make_unique<ConsolePlatform>(clock, m_console, options.idle_exit);
        if (options.platform == PlatformChoice::text)
            return std::make_unique<TextPlatform>(std::make_unique<WindowsTextStreams>(), clock,
                                                  options.idle_exit);
        return std::make_unique<WindowPlatform>(window_settings(options), clock);
    }

    std::unique_ptr<KeySource> open_key_file(std::string const& name) override {
        return runes::open_key_file(name);
    }

    std::unique_ptr<SnapshotFolder> open_snapshot_folder(
        std::filesystem::path const& folder) override {
        return runes::open_snapshot_folder(folder);
    }

    // runes.exe started from the desktop has no console to write to, so it shows the line in a
    // box.
    void tell(std::string const& message) override {
        if (!has_standard_error()) return show_message_box(printable(message), MessageKind::error);
        report(message);
    }

    std::string show(std::string const& text) override {
        if (has_standard_output()) return write_standard_output(text);
        show_message_box(text, MessageKind::information);
        return "";
    }

private:
    ConsoleSession m_console;  // the console's modes and code pages, for the whole run
    WindowsServices m_services;
};

}  // namespace
}  // namespace runes

// The wide command line converted once: every argument is UTF-8 from here on.
int main() {
    std::vector<std::string> const arguments = runes::utf8_arguments();
    std::vector<char const*> pointers;
    for (std::string const& argument : arguments)
        pointers.push_back(argument.c_str());
    runes::WindowsSystem system;
    return runes::run(pointers, system);
}
