// The drivers SDL would otherwise fall back on (dummy, offscreen, evdev) open an invisible window
// and poll for events every millisecond: refused.
#include "platform/window/window_drivers.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

#include "text/printable.hpp"

namespace runes {
namespace {

constexpr std::array<std::string_view, 3> k_invisible_drivers = {"dummy", "offscreen", "evdev"};

bool set(char const* value) {
    return value != nullptr && *value != '\0';
}

bool names_driver(std::string_view list, std::string_view driver) {
    while (!list.empty()) {
        std::size_t const comma = list.find(',');
        if (list.substr(0, comma) == driver) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// libwayland finds a display by name in XDG_RUNTIME_DIR, or by an absolute path without it.
bool wayland_reachable(VideoEnvironment const& environment) {
    return set(environment.runtime_dir) ||
           (set(environment.wayland_display) && environment.wayland_display[0] == '/');
}

std::string wayland_name(VideoEnvironment const& environment) {
    return set(environment.wayland_display) ? environment.wayland_display : "wayland-0";
}

NoWindow no_runtime_dir(VideoEnvironment const& environment) {
    return {"cannot open a window on the Wayland display " + quote(wayland_name(environment)) +
            ": XDG_RUNTIME_DIR is not set"};
}

}  // namespace

VideoEnvironment video_environment() {
    return {std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
            std::getenv("XDG_RUNTIME_DIR")};
}

std::variant<VideoDrivers, NoWindow> choose_video_drivers(VideoEnvironment const& environment) {
    if (set(environment.video_driver)) {
        std::string const named = environment.video_driver;
        for (std::string_view const invisible : k_invisible_drivers)
            if (names_driver(named, invisible))
                return NoWindow{"cannot open a window: SDL_VIDEODRIVER=" + printable(named) +
                                " shows none; unset it to play on the desktop's display"};
        if (names_driver(named, "wayland") && !wayland_reachable(environment))
            return no_runtime_dir(environment);
        return VideoDrivers{named};
    }
    std::string drivers;
    if (set(environment.display)) drivers = "x11";
    if (set(environment.wayland_display)) {
        if (wayland_reachable(environment))
            drivers += drivers.empty() ? "wayland" : ",wayland";
        else if (drivers.empty())
            return no_runtime_dir(environment);
    }
    if (drivers.empty())
        return NoWindow{"cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set"};
    return VideoDrivers{drivers};
}

std::string unreachable_display(VideoEnvironment const& environment, std::string const& drivers) {
    if (set(environment.video_driver))
        return "cannot open a window with SDL_VIDEODRIVER=" + printable(environment.video_driver);
    std::string displays;
    if (names_driver(drivers, "x11")) displays = quote(environment.display) + " (DISPLAY)";
    if (names_driver(drivers, "wayland"))
        displays += (displays.empty() ? "" : " or ") + quote(wayland_name(environment)) +
                    " (WAYLAND_DISPLAY)";
    return "cannot open a window on the display " + displays;
}

}  // namespace runes
