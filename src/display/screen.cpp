// The screen model: mode, palette, text colour, cursor and the text output that repaints cells.
#include "display/screen.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "display/font_8x14.hpp"

namespace runes {

Screen::Screen() : m_pixels(static_cast<std::size_t>(k_screen_width) * k_screen_height, 0) {}

void Screen::set_mode() {
    if (m_mode_entered) return;
    m_mode_entered = true;
    std::fill(m_pixels.begin(), m_pixels.end(), 0);
    m_palette = k_default_palette;
    m_text_colour = 15;
    m_drawing_colour = 15;
    m_cursor = {1, 1};
    m_current_point = k_screen_centre;
}

void Screen::clear_screen() {
    m_picture_words.clear();
    // Before the mode is entered the screen is the platform's text screen, which we never draw.
    if (!m_mode_entered) return;
    std::memset(m_pixels.data(), 0, m_pixels.size());
    m_cursor = {1, 1};
    m_current_point = k_screen_centre;
    m_drawing_colour = m_text_colour;
}

void Screen::set_colour(int text_colour, int background) {
    assert(text_colour >= 0 && text_colour < k_palette_size);
    assert(background >= 0 && background < 64);
    m_text_colour = text_colour & 0x0F;
    m_palette[0] = static_cast<std::uint8_t>(background & 0x3F);
}

void Screen::locate(int row, int column) {
    assert(row >= 1 && row <= k_text_rows && column >= 1 && column <= k_text_columns);
    m_cursor = {std::clamp(row, 1, k_text_rows), std::clamp(column, 1, k_text_columns)};
}

void Screen::print_text(std::string_view text) {
    for (char character : text) {
        // Text past the last column is dropped rather than wrapped; the game never writes there.
        if (m_cursor.column <= k_text_columns)
            paint_cell(m_cursor, static_cast<unsigned char>(character));
        ++m_cursor.column;
    }
    end_line();
}

Rgb Screen::displayed_colour(Point p) const {
    return display_colour_rgb(m_palette[static_cast<std::size_t>(attribute(p))]);
}

void Screen::set_pen(int drawing_colour, Point current_point) {
    m_drawing_colour = drawing_colour;
    m_current_point = current_point;
}

namespace {

// Each glyph row byte spread to eight 0x00/0xFF pixel bytes, leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> spread_row_bits() {
    std::array<std::uint64_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned pixel = 0; pixel < 8; ++pixel)
            if (bits & (0x80u >> pixel))
                table[bits] |=
                    std::uint64_t{0xFF}
                    << (8 * (std::endian::native == std::endian::little ? pixel : 7 - pixel));
    return table;
}

constexpr std::array<std::uint64_t, 256> k_spread_row_bits = spread_row_bits();

}  // namespace

void Screen::paint_cell(Cell cell, unsigned char character) {
    // Whole 8-pixel rows at a time: a page of text is a few hundred cells.
    Glyph const& glyph = glyph_for(character);
    std::uint64_t const ink = 0x0101010101010101ull * static_cast<std::uint8_t>(m_text_colour);
    int const left = (cell.column - 1) * k_cell_width;
    int const top = (cell.row - 1) * k_cell_height;
    for (int row = 0; row < k_cell_height; ++row) {
        std::uint64_t const pixels = k_spread_row_bits[glyph[static_cast<std::size_t>(row)]] & ink;
        std::memcpy(&m_pixels[index({left, top + row})], &pixels, sizeof pixels);
    }
}

void Screen::end_line() {
    m_cursor.column = 1;
    if (m_cursor.row < k_text_window_rows) {
        ++m_cursor.row;
        return;
    }
    scroll_text_window();
    m_cursor.row = k_text_window_rows;
}

void Screen::scroll_text_window() {
    std::size_t const row_bytes = static_cast<std::size_t>(k_screen_width) * k_cell_height;
    std::size_t const window_bytes = row_bytes * k_text_window_rows;
    std::memmove(m_pixels.data(), m_pixels.data() + row_bytes, window_bytes - row_bytes);
    std::memset(m_pixels.data() + window_bytes - row_bytes, 0, row_bytes);
}

void render_rgb(Screen const& screen, std::span<std::uint8_t> rgb_out) {
    assert(rgb_out.size() >= k_rgb_frame_bytes);
    std::array<Rgb, k_palette_size> colours{};
    for (int a = 0; a < k_palette_size; ++a)
        colours[static_cast<std::size_t>(a)] =
            display_colour_rgb(screen.palette()[static_cast<std::size_t>(a)]);
    std::uint8_t* out = rgb_out.data();
    for (std::uint8_t attribute : screen.pixels()) {
        std::memcpy(out, &colours[attribute], 3);
        out += 3;
    }
}

}  // namespace runes
