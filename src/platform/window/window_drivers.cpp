// The drivers SDL would otherwise fall back on (dummy, offscreen, evdev) open an invisible window
// and poll for events every millisecond: refused.
#include "platform/window/window_drivers.hpp"

#include <algorithm>
#include <array>
#include <cctype>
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

// The displays a list of drivers tries, as the environment names them.
std::string displays_tried(VideoEnvironment const& environment, std::string_view drivers) {
    std::string displays;
    if (names_driver(drivers, "x11"))
        displays = set(environment.display) ? quote(environment.display) + " (DISPLAY)"
                                            : std::string("an X display (DISPLAY is not set)");
    if (names_driver(drivers, "wayland"))
        displays += (displays.empty() ? "" : " or ") + quote(wayland_name(environment)) +
                    " (WAYLAND_DISPLAY)";
    return displays.empty() ? "a display" : displays;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether SDL has any of the drivers the list names; SDL takes names in any case.
bool names_any(std::string_view list, std::vector<std::string> const& known) {
    while (!list.empty()) {
        std::size_t const comma = list.find(',');
        std::string_view const name = list.substr(0, comma);
        for (std::string const& driver : known)
            if (same_name(name, driver)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string visible(std::vector<std::string> const& drivers) {
    std::string names;
    for (std::string const& driver : drivers) {
        bool const invisible =
            std::any_of(k_invisible_drivers.begin(), k_invisible_drivers.end(),
                        [&driver](std::string_view hidden) { return same_name(hidden, driver); });
        if (!invisible) names += (names.empty() ? "" : ", ") + driver;
    }
    return names.empty() ? "none that shows a window" : names;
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

WindowSystem choose_window_system(VideoEnvironment const& environment) {
    if (set(environment.video_driver))
        return std::string_view(environment.video_driver) == "wayland"
                   ? WindowSystem::sdl_on_wayland
                   : WindowSystem::sdl;
    return set(environment.wayland_display) && wayland_reachable(environment)
               ? WindowSystem::native_wayland
               : WindowSystem::sdl;
}

std::string unreachable_display(VideoEnvironment const& environment, std::string const& drivers,
                                std::string const& sdl_error,
                                std::vector<std::string> const& sdl_drivers,
                                std::string const& x_reason) {
    std::string const why_x = x_reason.empty() ? "" : ": " + x_reason;
    if (!set(environment.video_driver))
        return "cannot open a window on the display " + displays_tried(environment, drivers) +
               why_x;
    std::string const named =
        "cannot open a window with SDL_VIDEODRIVER=" + printable(environment.video_driver);
    if (!names_any(drivers, sdl_drivers))
        return named + ": SDL has no such video driver (it has " + visible(sdl_drivers) + ")";
    if (!why_x.empty())
        return named + " on the display " + displays_tried(environment, drivers) + why_x;
    if (!sdl_error.empty()) return named + ": " + printable(sdl_error);
    return named + ": it cannot reach " + displays_tried(environment, drivers);
}

Size opening_window_size(WindowSettings const& settings, Size usable_area) {
    int const scale = opening_scale(settings.scale, usable_area, settings.pixel_shape);
    return initial_window_size(scale, usable_area, settings.pixel_shape);
}

}  // namespace runes
