// Writes the displayed picture as an 8-bit RGB PNG through libpng.
// Used by the headless platform's snapshots and by the tools that make pictures for the docs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "display/picture_layout.hpp"

namespace runes {

class Screen;

enum class PixelFormat { rgb, rgba };

// Fast for the snapshots of every key wait; smallest for files that are kept and sent, such as
// the icons a web page loads.
enum class PngCompression { fast, smallest };

// Writes width x height pixels, row by row; returns an empty string on success, else why not.
// The picture goes to a temporary file beside it, ".NAME.PID.tmp", which is then renamed into
// place: no reader sees half a picture, a link of that name is replaced and never followed,
// and a failed write leaves nothing behind.
std::string write_png(std::filesystem::path const& path, std::span<std::uint8_t const> pixels,
                      int width, int height, PixelFormat format = PixelFormat::rgb,
                      PngCompression compression = PngCompression::fast);

// The screen as displayed, palette applied, 640 x 350.
std::string write_screen_png(std::filesystem::path const& path, Screen const& screen);

// A scaled picture of 0xAARRGGBB words, row by row, as RGB.
std::string write_picture_png(std::filesystem::path const& path,
                              std::span<std::uint32_t const> words, Size size);

}  // namespace runes
