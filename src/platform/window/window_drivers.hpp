// Which of SDL's video drivers the window may use, from the environment: only those that show a
// window a person can see and that the key wait can sleep on. Used by the window; no SDL, tested.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "display/picture_layout.hpp"
#include "display/window_settings.hpp"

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

// Which window opens: the native Wayland one where a Wayland display is named and can be
// reached and SDL is not told which driver to use; else SDL's, whose Wayland driver (asked for
// alone) gets the display checked first, as SDL cannot start on a compositor without a screen.
enum class WindowSystem { native_wayland, sdl, sdl_on_wayland };
WindowSystem choose_window_system(VideoEnvironment const& environment);

// Why the drivers chosen could not be started: the displays that were tried, with why the X
// display could not be reached when X alone was tried (x_reason, else ""); with SDL_VIDEODRIVER,
// that SDL has no such driver (naming those it has, the invisible ones left out), else the X
// display's reason, else SDL's error, else the display the driver could not reach.
std::string unreachable_display(VideoEnvironment const& environment, std::string const& drivers,
                                std::string const& sdl_error,
                                std::vector<std::string> const& sdl_drivers,
                                std::string const& x_reason = "");

// The window's size at start-up on a desktop with that usable area: the given scale when it
// fits, else the largest that does, said in one line (0 x 0: the area is unknown).
Size opening_window_size(WindowSettings const& settings, Size usable_area);

}  // namespace runes
