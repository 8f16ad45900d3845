// Opens the window module when the window is chosen, so that a program without it (a server's
// terminal install) maps no SDL, X, Wayland or audio library. Used by the POSIX entry file.
#pragma once

#include <memory>

#include "display/clock.hpp"
#include "display/platform.hpp"
#include "display/window_settings.hpp"

namespace runes {

// The window platform from runes-window.so beside the program (a build folder) or in the
// package's library folder; throws PlatformExit (status 1) when there is none, when it cannot be
// loaded, and whatever the platform throws when it cannot open.
std::unique_ptr<Platform> load_window_platform(WindowSettings const& settings, Clock clock);

}  // namespace runes
