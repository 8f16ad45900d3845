// Where the 640 x 350 picture goes in an output of any size: its shape, the letterbox, the whole
// factors of the sharp enlargement and the window's opening size. One rule for window, page,
// snapshots.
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
// Whole pixels throughout, rounded down, so the picture never leaves the output.
Rect letterbox(Size output, PixelShape shape);

// The least whole factors per axis that reach the picture's size (rounded up, at least 1): a
// sharp enlargement by these followed by a smooth one only ever shrinks, so every screen row
// comes out the same height.
Size whole_factors(Size picture);

// The largest whole multiple of the base that fits the area, at least 1.
int largest_scale(Size area, PixelShape shape);

// The scale a window opens at: the one asked for (0: the largest that fits) when it fits the
// area, else the largest that does, and then one line says so with the size it opens at.
int opening_scale(int scale, Size usable_area, PixelShape shape);

// The least window size: the base, or on a desktop smaller than that the largest picture that
// fits its usable area (an unknown area, 0 x 0, takes the base).
Size least_window_size(Size usable_area, PixelShape shape);

// The window size at start-up: the given factor, or with factor 0 the largest that fits the
// usable area of the desktop; at 1x on a desktop smaller than the base, the least size.
Size initial_window_size(int scale, Size usable_area, PixelShape shape);

}  // namespace runes
