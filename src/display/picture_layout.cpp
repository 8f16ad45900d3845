// The picture's geometry as plain integer arithmetic, so it can be tested without a display and
// compiled for the page as well.
#include "display/picture_layout.hpp"

#include <algorithm>
#include <string>

#include "display/screen.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

std::string size_text(Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

Size picture_base(PixelShape shape) {
    return {k_screen_width, shape == PixelShape::tall ? 480 : k_screen_height};
}

Rect letterbox(Size output, PixelShape shape) {
    Size const base = picture_base(shape);
    // Cross-multiplied so that exact multiples of the base come out exact.
    int width = output.width;
    int height = output.width * base.height / base.width;
    if (height > output.height) {
        height = output.height;
        width = output.height * base.width / base.height;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

Size whole_factors(Size picture) {
    return {std::max(1, ceil_div(picture.width, k_screen_width)),
            std::max(1, ceil_div(picture.height, k_screen_height))};
}

int largest_scale(Size area, PixelShape shape) {
    Size const base = picture_base(shape);
    return std::max(1, std::min(area.width / base.width, area.height / base.height));
}

Size least_window_size(Size usable_area, PixelShape shape) {
    Size const base = picture_base(shape);
    bool const known = usable_area.width > 0 && usable_area.height > 0;
    if (!known || (usable_area.width >= base.width && usable_area.height >= base.height))
        return base;
    Rect const fitted = letterbox(usable_area, shape);
    return {fitted.width, fitted.height};
}

Size initial_window_size(int scale, Size usable_area, PixelShape shape) {
    Size const base = picture_base(shape);
    if (scale <= 0) scale = largest_scale(usable_area, shape);
    if (scale == 1) return least_window_size(usable_area, shape);
    return {base.width * scale, base.height * scale};
}

// The line names the size the window really opens at: on a screen smaller than the picture at 1x
// that is no whole scale at all.
int opening_scale(int scale, Size usable_area, PixelShape shape) {
    int const fits = largest_scale(usable_area, shape);
    if (scale <= fits) return scale;
    Size const base = picture_base(shape);
    Size const opens = initial_window_size(fits, usable_area, shape);
    bool const whole = opens == Size{base.width * fits, base.height * fits};
    report("--scale " + std::to_string(scale) + " is larger than the screen (" +
           size_text(usable_area) + "): opening at " + size_text(opens) +
           (whole ? " (scale " + std::to_string(fits) + ")" : "") + ", the largest that fits");
    return fits;
}

}  // namespace runes
