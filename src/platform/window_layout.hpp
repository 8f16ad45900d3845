// Where the 640 x 350 picture goes in a window of any size: its shape, the letterbox, the whole
// factors of the sharp first stage and the size the window opens at. Used by the window platform.
#pragma once

namespace runes {

struct Size {
    int width;
    int height;
    friend bool operator==(Size, Size) = default;
};

struct Rect {
    int x;
    int y;
    int width;
    int height;
    friend bool operator==(Rect, Rect) = default;
};

// 4:3 is the shape the 640 x 350 mode had on its monitors; square shows each pixel as it is.
enum class PixelShape { tall, square };

// The picture at 1x: 640 x 480 with tall pixels, 640 x 350 with square ones. Also the least
// window size.
Size picture_base(PixelShape shape);

// The largest rectangle of the picture's shape inside the output, centred; the rest is black.
Rect letterbox(Size output, PixelShape shape);

// The least whole factors per axis that reach the picture's size: the screen is first enlarged
// by these with nearest-neighbour sampling, so the final linear filtering only ever shrinks and
// every screen row comes out the same height.
Size whole_factors(Size picture);

// The window size at start-up: the given factor, or with factor 0 the largest whole multiple of
// the base that fits the usable area of the desktop (at least 1).
Size initial_window_size(int scale, Size usable_area, PixelShape shape);

}  // namespace runes
