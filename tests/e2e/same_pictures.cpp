// Test helper: whether two folders hold the same pictures, pixel for pixel, under the same names
// (the bytes of the files may differ). Run by the Windows tests as `same_pictures DIR_A DIR_B`:
// prints each difference on a line of its own; status 0 when there is none, 1 otherwise.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Pixels {
    unsigned width;
    unsigned height;
    std::vector<unsigned char> rgb;
    friend bool operator==(Pixels const&, Pixels const&) = default;
};

std::optional<Pixels> read_pixels(fs::path const& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Pixels pixels{image.width, image.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

std::set<std::string> names_in(fs::path const& folder) {
    std::set<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: same_pictures DIR_A DIR_B\n", stderr);
        return 2;
    }
    std::set<std::string> const first = names_in(argv[1]);
    std::set<std::string> const second = names_in(argv[2]);
    int differences = 0;
    for (std::string const& name : first)
        if (!second.count(name))
            std::printf("only in the first: %s\n", name.c_str()), ++differences;
    for (std::string const& name : second)
        if (!first.count(name))
            std::printf("only in the second: %s\n", name.c_str()), ++differences;
    for (std::string const& name : first) {
        if (!second.count(name)) continue;
        std::optional<Pixels> const a = read_pixels(fs::path(argv[1]) / name);
        std::optional<Pixels> const b = read_pixels(fs::path(argv[2]) / name);
        if (!a || !b) {
            std::printf("not a picture: %s\n", name.c_str());
            ++differences;
        } else if (!(*a == *b)) {
            std::printf("different pixels: %s\n", name.c_str());
            ++differences;
        }
    }
    return differences == 0 ? 0 : 1;
}
