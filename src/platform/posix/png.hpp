// Writes pictures as PNG files through libpng, each whole or not at all: the screen as a 4-bit
// palette picture, scaled pictures as RGB, and any RGB or RGBA picture. Used by the headless
// platform's snapshots, the window's screenshots and the tools that make the docs' pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/picture_layout.hpp"

namespace runes {

class Screen;

enum class PixelFormat { rgb, rgba };

// The memory that libpng and zlib take for a picture, kept for the next one: a run that writes a
// picture at every key wait then asks the system for none of it again (given back each time,
// the heap shrank and grew again, and the kernel cleared its pages anew for every picture).
class PngMemory {
public:
    PngMemory() = default;
    ~PngMemory();
    PngMemory(PngMemory const&) = delete;
    PngMemory& operator=(PngMemory const&) = delete;

    // A block of at least `size` bytes, or null when there is no memory.
    void* take(std::size_t size);
    void give_back(void* block);

private:
    struct Block {
        std::size_t size;
        void* data;
        bool taken;
    };
    std::vector<Block> m_blocks;
};

// Fast for the snapshots of every key wait; smallest for files that are kept and sent, such as
// the icons a web page loads: the smallest exact form (a palette, grey) and the best of many
// ways to compress it.
enum class PngCompression { fast, smallest };

// A picture's file in an open folder: written first under `temporary`, a new file beside it,
// then renamed into place, so no reader sees half a picture, a link of that name is replaced
// and never followed, and a failed write leaves nothing behind.
// With `memory`, libpng and zlib work in memory kept from the picture before.
struct PictureFile {
    int folder_fd;
    std::string const& name;
    std::string const& temporary;
    PngMemory* memory = nullptr;
};

// Each returns an empty string on success, else why not.
// Width x height pixels, row by row.
std::string write_png(PictureFile const& file, std::span<std::uint8_t const> pixels, int width,
                      int height, PixelFormat format = PixelFormat::rgb,
                      PngCompression compression = PngCompression::fast);
// The screen as displayed, palette applied, 640 x 350: a 16-colour palette picture.
std::string write_screen_png(PictureFile const& file, Screen const& screen);
// A scaled picture of 0xAARRGGBB words, row by row, as RGB.
std::string write_picture_png(PictureFile const& file, std::span<std::uint32_t const> words,
                              Size size);

// The same at a path: the temporary is ".NAME.PID.tmp" in the same folder.
std::string write_png(std::filesystem::path const& path, std::span<std::uint8_t const> pixels,
                      int width, int height, PixelFormat format = PixelFormat::rgb,
                      PngCompression compression = PngCompression::fast);
std::string write_screen_png(std::filesystem::path const& path, Screen const& screen);

// 0xAARRGGBB words as RGB triples, 3 bytes of `rgb` for each word, as far as `rgb` holds them.
void words_to_rgb(std::span<std::uint32_t const> words, std::span<std::uint8_t> rgb);

}  // namespace runes
