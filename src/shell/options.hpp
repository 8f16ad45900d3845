// The command line: which platform shows the game and how. The game itself reads no options.
// Parsed by shell/run; every user mistake becomes one UsageError line and exit status 2.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/idle_exit.hpp"
#include "display/picture_layout.hpp"
#include "display/platform.hpp"
#include "display/window_settings.hpp"

namespace runes {

enum class PlatformChoice { automatic, headless, terminal, text, window };

struct Options {
    PlatformChoice platform = PlatformChoice::automatic;
    std::optional<std::string> key_script;
    std::optional<std::string> key_file;  // "-": standard input
    std::optional<TimeOfDay> clock;
    std::optional<std::filesystem::path> snapshot_dir;
    std::optional<Size> snapshot_size;  // the snapshots as the window shows them at that size
    // Every finished reading is appended to it, in a window, a terminal or headless.
    std::optional<std::filesystem::path> journal;
    // A terminal or window game that gets no key for this long ends (status 1).
    std::optional<IdleExit> idle_exit;
    int scale = 0;  // 0: the largest whole factor that fits
    bool fullscreen = false;
    bool square_pixels = false;
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes argv without the program name.
Options parse_options(std::span<char const* const> arguments);

// Every option the parser knows, in its table's order, for the docs' tests.
std::vector<std::string_view> option_names();

// How the options ask a window to open: every system's window takes the same.
WindowSettings window_settings(Options const& options);

}  // namespace runes
