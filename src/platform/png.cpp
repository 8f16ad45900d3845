// libpng writer. libpng reports errors by longjmp, so nothing with a destructor may live between
// setjmp and the libpng calls; the file and row pointers are plain and cleaned up by hand.
#include "platform/png.hpp"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/screen.hpp"

namespace runes {
namespace {

// Returns false when libpng longjmp'd out; no C++ objects are created in here.
bool encode(std::FILE* file, std::uint8_t const* pixels, png_bytep* rows, int width, int height,
            int channels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // The pictures are large flat areas: run-length deflate of the unfiltered rows is both the
    // fastest and, here, smaller than filtering first.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width * channels);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string write_png(std::filesystem::path const& path, std::span<std::uint8_t const> pixels,
                      int width, int height, PixelFormat format) {
    int const channels = format == PixelFormat::rgba ? 4 : 3;
    if (pixels.size() < static_cast<std::size_t>(width) * height * channels)
        return "picture data too short";
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    errno = 0;
    bool const encoded = encode(file, pixels.data(), rows.data(), width, height, channels);
    bool const flushed = std::fflush(file) == 0;
    int const saved_errno = errno;
    bool const closed = std::fclose(file) == 0;
    if (encoded && flushed && closed) return {};
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // never leave a truncated picture behind
    return std::strerror(saved_errno != 0 ? saved_errno : (closed ? EIO : errno));
}

std::string write_screen_png(std::filesystem::path const& path, Screen const& screen) {
    std::vector<std::uint8_t> rgb(k_rgb_frame_bytes);
    render_rgb(screen, rgb);
    return write_png(path, rgb, k_screen_width, k_screen_height);
}

std::string write_picture_png(std::filesystem::path const& path,
                              std::span<std::uint32_t const> words, Size size) {
    std::vector<std::uint8_t> rgb(words.size() * 3);
    for (std::size_t i = 0; i < words.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(words[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(words[i]);
    }
    return write_png(path, rgb, size.width, size.height);
}

}  // namespace runes
