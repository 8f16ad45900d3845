// The window module's two exported names, and which window they open: the native Wayland one on
// a Wayland desktop, else SDL's (X11, or Wayland when SDL_VIDEODRIVER asks for it); everything
// else in the module stays hidden.
#include "platform/window/window_module.hpp"

#include <memory>

#include "platform/window/window.hpp"
#include "platform/window/window_drivers.hpp"
#ifdef RUNES_NATIVE_WAYLAND
#include "platform/window/wayland_window.hpp"
#endif

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif

namespace runes {
namespace {

#ifdef RUNES_NATIVE_WAYLAND
// The native window when the compositor answers; when none does, SDL tries X (XWayland or
// another X server) if DISPLAY names one. A compositor that answers but cannot show a window
// (one without a screen) is refused in one line, also for SDL, which would crash on it.
std::unique_ptr<Platform> open_window(WindowSettings const& settings, Clock clock) {
    VideoEnvironment const environment = video_environment();
    WindowSystem const system = choose_window_system(environment);
    if (system == WindowSystem::sdl) return std::make_unique<WindowPlatform>(settings, clock);
    WaylandDisplay::Outcome outcome{};
    std::string why;
    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::open(outcome, why);
    bool const x_may_show = environment.display != nullptr && *environment.display != '\0';
    if (system == WindowSystem::native_wayland) {
        if (display) return std::make_unique<WaylandWindow>(std::move(display), settings, clock);
        if (outcome == WaylandDisplay::Outcome::unusable || !x_may_show)
            throw PlatformExit(ExitStatus::platform_failed, why);
        return std::make_unique<WindowPlatform>(settings, clock);
    }
    if (!display) throw PlatformExit(ExitStatus::platform_failed, why);
    display.reset();
    return std::make_unique<WindowPlatform>(settings, clock);
}
#else
std::unique_ptr<Platform> open_window(WindowSettings const& settings, Clock clock) {
    return std::make_unique<WindowPlatform>(settings, clock);
}
#endif

}  // namespace
}  // namespace runes

extern "C" {

__attribute__((visibility("default"))) extern char const runes_window_module_version[];
char const runes_window_module_version[] = RUNES_VERSION;

__attribute__((visibility("default"))) runes::Platform* runes_make_window_platform(
    runes::WindowSettings const& settings, runes::Clock clock) {
    return runes::open_window(settings, clock).release();
}
}
