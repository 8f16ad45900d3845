// How the window opens (its scale, windowed or fullscreen, the pixels' shape) and how long it
// waits for a key. Shared by the entry files and the window module, so the program needs no SDL
// header.
#pragma once

#include <optional>

#include "display/idle_exit.hpp"
#include "display/picture_layout.hpp"

namespace runes {

enum class StartMode { windowed, fullscreen };

struct WindowSettings {
    int scale = 0;  // 0: the largest whole multiple that fits the desktop
    StartMode start_mode = StartMode::windowed;
    PixelShape pixel_shape = PixelShape::tall;
    std::optional<IdleExit> idle_exit = std::nullopt;  // none: it waits for ever
};

}  // namespace runes
