// libpng writer. libpng reports errors by longjmp, so nothing with a destructor may live between
// setjmp and the libpng calls; the file and row pointers are plain and cleaned up by hand.
#include "platform/posix/png.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/screen.hpp"
#include "platform/headless/snapshot_folder.hpp"

namespace runes {
namespace {

// What libpng said when it gave up; plain, as it lives across the longjmp.
struct PngFailure {
    char message[128];
};

// libpng's own handlers print to stderr; these keep the message for the one line main prints.
[[noreturn]] void keep_png_error(png_structp png, png_const_charp message) {
    auto* const failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void ignore_png_warning(png_structp, png_const_charp) {}  // a warning still makes a picture

// Returns false when libpng longjmp'd out; no C++ objects are created in here.
bool encode(std::FILE* file, std::uint8_t const* pixels, png_bytep* rows, int width, int height,
            int channels, PngCompression compression, PngFailure* failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, keep_png_error, ignore_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    if (compression == PngCompression::fast) {
        // The pictures are large flat areas: run-length deflate of the unfiltered rows is both
        // the fastest and, here, smaller than filtering first.
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    }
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

std::filesystem::path temporary_path(std::filesystem::path const& path) {
    return path.parent_path() /
           temporary_name(path.filename().string(), static_cast<unsigned long>(::getpid()));
}

// A new file of that name, made by us: a file or link already there (left by a process that
// had our number before) is removed, never opened.
std::FILE* create_new(std::filesystem::path const& path) {
    int const flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    std::FILE* const file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

// Encodes into the open file and closes it; empty on success, else why not.
std::string encode_and_close(std::FILE* file, std::span<std::uint8_t const> pixels, int width,
                             int height, int channels, PngCompression compression) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    PngFailure failure{};
    errno = 0;
    bool const encoded =
        encode(file, pixels.data(), rows.data(), width, height, channels, compression, &failure);
    bool const flushed = std::fflush(file) == 0;
    int const saved_errno = errno;
    bool const closed = std::fclose(file) == 0;
    if (encoded && flushed && closed) return {};
    // A failed write names the system's reason ("No space left on device"), not libpng's.
    if (saved_errno != 0) return std::strerror(saved_errno);
    if (!closed) return std::strerror(errno);
    if (failure.message[0] != '\0') return std::string("libpng: ") + failure.message;
    return "libpng could not start";
}

}  // namespace

std::string write_png(std::filesystem::path const& path, std::span<std::uint8_t const> pixels,
                      int width, int height, PixelFormat format, PngCompression compression) {
    int const channels = format == PixelFormat::rgba ? 4 : 3;
    if (pixels.size() < static_cast<std::size_t>(width) * height * channels)
        return "picture data too short";
    std::filesystem::path const temporary = temporary_path(path);
    std::FILE* const file = create_new(temporary);
    if (file == nullptr) return std::strerror(errno);
    std::string failure = encode_and_close(file, pixels, width, height, channels, compression);
    if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        failure = std::strerror(errno);
    if (!failure.empty()) ::unlink(temporary.c_str());  // never leave half a picture behind
    return failure;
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
