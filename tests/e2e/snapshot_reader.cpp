// Decodes snapshot PNGs with libpng: as RGB bytes, or back into the attributes of a Screen.
// For the end-to-end tests that look at what the headless platform wrote.
#include "e2e/snapshot_reader.hpp"

#include <png.h>

#include <vector>

#include "display/drawing.hpp"

namespace runes::testing {
namespace {

std::optional<int> attribute_of(Rgb colour) {
    if (colour == display_colour_rgb(7)) return 0;  // the background the game always sets
    for (int a = 1; a < k_palette_size; ++a)
        if (a != 7 && colour == display_colour_rgb(k_default_palette[static_cast<std::size_t>(a)]))
            return a;
    return std::nullopt;
}

}  // namespace

RgbPicture read_rgb(std::filesystem::path const& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbPicture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

std::optional<Screen> read_snapshot(std::filesystem::path const& path) {
    RgbPicture const picture = read_rgb(path);
    if (picture.width != k_screen_width || picture.height != k_screen_height) return std::nullopt;
    std::vector<std::uint8_t> const& rgb = picture.rgb;
    Screen screen;
    screen.set_mode();
    screen.set_colour(15, 7);
    for (int y = 0; y < k_screen_height; ++y) {
        for (int x = 0; x < k_screen_width; ++x) {
            std::size_t const at = (static_cast<std::size_t>(y) * k_screen_width + x) * 3;
            std::optional<int> const a = attribute_of({rgb[at], rgb[at + 1], rgb[at + 2]});
            if (!a) return std::nullopt;
            screen.plot({x, y}, *a);
        }
    }
    return screen;
}

}  // namespace runes::testing
