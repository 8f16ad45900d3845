// Which of SDL's video drivers the window may use, from the environment: only those that show a
// window a person can see and that the key wait can sleep on. Used by the window; no SDL, tested.
#pragma once

#include <string>
#include <variant>

namespace runes {

// Each null when unset.
struct VideoEnvironment {
    char const* video_driver;     // SDL_VIDEODRIVER
    char const* display;          // DISPLAY
    char const* wayland_display;  // WAYLAND_DISPLAY
    char const* runtime_dir;      // XDG_RUNTIME_DIR, where a Wayland display's socket lives
};

VideoEnvironment video_environment();

struct VideoDrivers {
    std::string names;  // SDL's comma-separated list, to try in order
};
struct NoWindow {
    std::string why;  // one line for the user
};

// The drivers to try, or why no window can open. Checked before SDL starts, so that no display
// library prints a complaint of its own (libwayland does, for a missing XDG_RUNTIME_DIR).
std::variant<VideoDrivers, NoWindow> choose_video_drivers(VideoEnvironment const& environment);

// Why the drivers chosen could not be started: names the displays that were tried.
std::string unreachable_display(VideoEnvironment const& environment, std::string const& drivers);

}  // namespace runes
