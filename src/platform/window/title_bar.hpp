// The window's own title bar, for compositors that leave the frame to the window (GNOME,
// Weston): drawn in the game's 8 x 14 font at the buffer's scale, with a close box, plus the
// pointer's arrow. No toolkit, no font library. Used by the Wayland window; pure, so tested.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display/picture_layout.hpp"

namespace runes {

inline constexpr int k_title_bar_height = 24;  // in the window's units

enum class TitleBarPart { title, close_box, border };

// Which part a point of the title bar is, in the window's units, for a window that wide.
TitleBarPart title_bar_part(int width, double x, double y);

// The bar across `width` pixels and k_title_bar_height * scale rows from the top of `pixels`:
// the title centred (cut to fit), the close box at the right end; dimmer when not active.
void draw_title_bar(std::span<std::uint32_t> pixels, int pitch, int width, int scale,
                    std::string_view title, bool active);

// The pointer's arrow, 0xAARRGGBB with a transparent surround, at 1x; its hot spot is 0, 0.
inline constexpr Size k_arrow_size{12, 19};
void draw_arrow(std::span<std::uint32_t> pixels, int scale);

}  // namespace runes
