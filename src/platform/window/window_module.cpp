// The window module's two exported names, and which window they open: the native Wayland one on
// a Wayland desktop, else SDL's (X11, or Wayland when SDL_VIDEODRIVER asks for it). Built as
// runes-window.so and, where the native window is built, a second time as runes-window-sdl.so:
// the SDL side, loaded from beside the first only when SDL's window opens.
#include "platform/window/window_module.hpp"

#include <memory>
#include <string>

#include "platform/window/window_drivers.hpp"
#ifdef RUNES_NATIVE_WAYLAND
#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "platform/window/wayland_window.hpp"
#else
#include "platform/window/window.hpp"
#endif

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif

namespace runes {
namespace {

#ifdef RUNES_NATIVE_WAYLAND
[[noreturn]] void cannot_load(std::string const& why) {
    throw PlatformExit(ExitStatus::platform_failed, "cannot load the window's SDL side: " + why);
}

// runes-window-sdl.so from this module's own folder; it stays loaded, its code being the window.
std::unique_ptr<Platform> open_sdl_window(WindowSettings const& settings, Clock clock) {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&open_sdl_window), &self) == 0 || self.dli_fname == nullptr)
        cannot_load("this module cannot find its own folder");
    std::filesystem::path const path =
        std::filesystem::path(self.dli_fname).parent_path() / "runes-window-sdl.so";
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) cannot_load(dlerror());
    auto const* const version =
        static_cast<char const*>(dlsym(module, k_window_module_version_symbol));
    auto const make =
        reinterpret_cast<MakeWindowPlatform>(dlsym(module, k_window_module_entry_symbol));
    if (version == nullptr || make == nullptr || std::strcmp(version, RUNES_VERSION) != 0)
        cannot_load(path.string() + " is not of this version");
    return std::unique_ptr<Platform>(make(settings, clock));
}

// The native window when the compositor answers; when none does, SDL tries X (XWayland or
// another X server) if DISPLAY names one. A compositor that answers but cannot show a window
// (one without a screen) is refused in one line, also for SDL, which would crash on it.
std::unique_ptr<Platform> open_window(WindowSettings const& settings, Clock clock) {
    VideoEnvironment const environment = video_environment();
    WindowSystem const system = choose_window_system(environment);
    if (system == WindowSystem::sdl) return open_sdl_window(settings, clock);
    WaylandDisplay::Outcome outcome{};
    std::string why;
    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::open(outcome, why);
    bool const x_may_show = environment.display != nullptr && *environment.display != '\0';
    if (system == WindowSystem::native_wayland) {
        if (display) return std::make_unique<WaylandWindow>(std::move(display), settings, clock);
        if (outcome == WaylandDisplay::Outcome::unusable || !x_may_show)
            throw PlatformExit(ExitStatus::platform_failed, why);
        return open_sdl_window(settings, clock);
    }
    if (!display) throw PlatformExit(ExitStatus::platform_failed, why);
    display.reset();
    return open_sdl_window(settings, clock);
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
