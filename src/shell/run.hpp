// The program from its command line to its exit status, the same on every system that has a
// command line. Each system's entry file (platform/posix/main.cpp, platform/windows/main.cpp)
// hands it the system; tests hand it a fake.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "display/clock.hpp"
#include "display/platform.hpp"
#include "display/system_services.hpp"
#include "platform/headless/snapshot_folder.hpp"
#include "shell/options.hpp"
#include "text/key_script.hpp"

namespace runes {

// What run needs of the system it runs on, beyond what the commands need.
class System {
public:
    virtual ~System() = default;
    virtual SystemServices& services() = 0;
    // The platform of the terminal, the window or no choice (headless is the same everywhere
    // and run builds it); throws PlatformExit when it cannot start.
    virtual std::unique_ptr<Platform> make_platform(Options const& options, Clock clock) = 0;
    // The headless run's --keys-file (throws KeyScriptError) and --snapshot-dir (throws
    // PlatformExit).
    virtual std::unique_ptr<KeySource> open_key_file(std::string const& name) = 0;
    virtual std::unique_ptr<SnapshotFolder> open_snapshot_folder(
        std::filesystem::path const& folder) = 0;
    // One error line, on standard error or where this system shows it.
    virtual void tell(std::string const& message) = 0;
    // The help or the version text, on standard output or where this system shows it; empty
    // when shown, else the system's reason why not.
    virtual std::string show(std::string const& text) = 0;
};

// Takes the arguments after the program's name: `cast` and `journal` print, anything else plays.
int run(std::span<char const* const> arguments, System& system);

}  // namespace runes
