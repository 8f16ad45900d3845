// The window module's entry points: built into runes-window.so with the window platform, looked
// up with dlsym by the loader in the program, so the program itself links no SDL or X library.
#pragma once

#include "display/clock.hpp"
#include "display/platform.hpp"
#include "display/window_settings.hpp"

// The version the module was built as; the loader takes only a module of its own version.
inline constexpr char k_window_module_version_symbol[] = "runes_window_module_version";
// Makes the window platform; throws PlatformExit as its constructor does.
inline constexpr char k_window_module_entry_symbol[] = "runes_make_window_platform";

namespace runes {
using MakeWindowPlatform = Platform* (*)(WindowSettings const& settings, Clock clock);
}  // namespace runes
