// Opens the window module when the window is chosen, so that a program without it (a server's
// terminal install) maps no SDL, X, Wayland or audio library. Used by the POSIX entry file.
#pragma once

#include <memory>
#include <string>

#include "display/clock.hpp"
#include "display/platform.hpp"
#include "display/window_settings.hpp"

namespace runes {

// The window platform from runes-window.so beside the program (a build folder) or in the
// package's library folder; throws PlatformExit (status 1) when there is none, when it cannot be
// loaded, and whatever the platform throws when it cannot open.
std::unique_ptr<Platform> load_window_platform(WindowSettings const& settings, Clock clock);

// For plain `runes`: the window platform, or null when it cannot open, and then why in `why_not`;
// nothing is said (nor loaded) where no window was to be had: no window module is installed (a
// terminal-only install) or no display is named (a console, ssh).
std::unique_ptr<Platform> load_window_platform_if_any(WindowSettings const& settings, Clock clock,
                                                      std::string& why_not);

}  // namespace runes
