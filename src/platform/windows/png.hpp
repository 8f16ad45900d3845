// PNG pictures through the Windows Imaging Component, the system's own encoder: the screen as a
// 4-bit palette picture, scaled pictures as 24-bit RGB, pixel-equal to the Linux build's. Used by
// the snapshot folder and the window's PrintScreen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/picture_layout.hpp"

struct IWICImagingFactory;

namespace runes {

class Screen;

class PngEncoder {
public:
    // Starts COM on this thread and makes the factory; a failure is told by every encode.
    PngEncoder();
    ~PngEncoder();
    PngEncoder(PngEncoder const&) = delete;
    PngEncoder& operator=(PngEncoder const&) = delete;

    // Each fills `png` with the file's bytes; empty on success, else why not.
    // The screen as displayed, palette applied, 640 x 350.
    std::string encode_screen(Screen const& screen, std::vector<std::uint8_t>& png);
    // A picture of 0xAARRGGBB words, row by row.
    std::string encode_picture(std::span<std::uint32_t const> words, Size size,
                               std::vector<std::uint8_t>& png);

private:
    bool m_com_started = false;
    IWICImagingFactory* m_factory = nullptr;
    std::string m_failure;
};

}  // namespace runes
