// The module is looked for next to the binary, then along the path from the binary's folder to
// the installed library folder, so an installed tree can be moved as a whole. It stays loaded
// until the process ends: the platform's code lives in it.
#include "platform/posix/window_loader.hpp"

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/window/window_module.hpp"

#ifndef RUNES_VERSION
#define RUNES_VERSION "unknown"
#endif
#ifndef RUNES_WINDOW_MODULE_FROM_BINARY
#define RUNES_WINDOW_MODULE_FROM_BINARY "../lib/runes/modules/runes-window.so"
#endif

namespace runes {
namespace {

namespace fs = std::filesystem;

constexpr char k_module_name[] = "runes-window.so";

[[noreturn]] void fail(std::string const& why) {
    throw PlatformExit(ExitStatus::platform_failed, why);
}

std::optional<fs::path> find_module() {
    std::error_code error;
    fs::path const binary = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    fs::path const folder = binary.parent_path();
    for (fs::path const& candidate :
         {folder / k_module_name, folder / RUNES_WINDOW_MODULE_FROM_BINARY})
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal();
    return std::nullopt;
}

bool names_a_display() {
    for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (char const* value = std::getenv(name); value != nullptr && *value != '\0') return true;
    return false;
}

}  // namespace

std::unique_ptr<Platform> load_window_platform_if_any(WindowSettings const& settings, Clock clock,
                                                      std::string& why_not) {
    if (!names_a_display() || !find_module()) return nullptr;
    try {
        return load_window_platform(settings, clock);
    } catch (PlatformExit const& exit) {
        why_not = exit.what();
    }
    return nullptr;
}

std::unique_ptr<Platform> load_window_platform(WindowSettings const& settings, Clock clock) {
    std::optional<fs::path> const path = find_module();
    if (!path) fail("this installation has no window platform");
    void* const module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) fail(std::string("cannot load the window platform: ") + dlerror());
    auto const* const version =
        static_cast<char const*>(dlsym(module, k_window_module_version_symbol));
    auto const make =
        reinterpret_cast<MakeWindowPlatform>(dlsym(module, k_window_module_entry_symbol));
    if (version == nullptr || make == nullptr)
        fail("cannot load the window platform: " + path->string() + " is not one");
    if (std::strcmp(version, RUNES_VERSION) != 0)
        fail("the window platform " + path->string() + " is of version " + version + ", not " +
             RUNES_VERSION);
    return std::unique_ptr<Platform>(make(settings, clock));
}

}  // namespace runes
