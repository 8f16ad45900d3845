// The bar's colours are the screen palette's: white on blue when active, grey on blue-black
// when not, and a red close box, so the frame looks like part of the game.
#include "platform/window/title_bar.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "display/font_8x14.hpp"

namespace runes {
namespace {

constexpr std::uint32_t k_active_bar = 0xFF0000AAu;
constexpr std::uint32_t k_inactive_bar = 0xFF202040u;
constexpr std::uint32_t k_active_text = 0xFFFFFFFFu;
constexpr std::uint32_t k_inactive_text = 0xFFAAAAAAu;
constexpr std::uint32_t k_close_box = 0xFFAA0000u;
constexpr int k_close_width = 32;  // units, at the bar's right end
constexpr int k_glyph_width = 8;
constexpr int k_glyph_height = 14;
constexpr int k_edge = 4;  // units along the bar's top where a press resizes

void fill(std::span<std::uint32_t> pixels, int pitch, Rect area, std::uint32_t colour) {
    for (int y = area.y; y < area.y + area.height; ++y)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * pitch + area.x, area.width,
                    colour);
}

// A glyph of the font, each of its pixels a scale x scale square.
void draw_glyph(std::span<std::uint32_t> pixels, int pitch, int x, int y, int scale,
                unsigned char character, std::uint32_t colour) {
    Glyph const& glyph = glyph_for(character);
    for (int row = 0; row < k_glyph_height; ++row)
        for (int column = 0; column < k_glyph_width; ++column)
            if (glyph[row] & (0x80 >> column))
                fill(pixels, pitch, {x + column * scale, y + row * scale, scale, scale}, colour);
}

void draw_text(std::span<std::uint32_t> pixels, int pitch, Rect area, int scale,
               std::string_view text, std::uint32_t colour) {
    int const fits = area.width / (k_glyph_width * scale);
    std::string shown(text.substr(0, static_cast<std::size_t>(std::max(0, fits))));
    if (text.size() > shown.size() && shown.size() > 3) shown.replace(shown.size() - 3, 3, "...");
    int const width = static_cast<int>(shown.size()) * k_glyph_width * scale;
    int const x = area.x + (area.width - width) / 2;
    int const y = area.y + (area.height - k_glyph_height * scale) / 2;
    for (std::size_t i = 0; i < shown.size(); ++i)
        draw_glyph(pixels, pitch, x + static_cast<int>(i) * k_glyph_width * scale, y, scale,
                   static_cast<unsigned char>(shown[i]), colour);
}

// The classic arrow: X its outline, o its inside.
constexpr std::array<char const*, 19> k_arrow = {
    "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......",
    "XooooX......", "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooooooX..",
    "XoooooooooX.", "XooooooXXXXX", "XoooXooX....", "XooXXooX....", "XoX..XooX...",
    "XX...XooX...", "X.....XooX..", "......XooX..", ".......XX...",
};

}  // namespace

TitleBarPart title_bar_part(int width, double x, double y) {
    if (y < k_edge) return TitleBarPart::border;
    if (x >= width - k_close_width) return TitleBarPart::close_box;
    return TitleBarPart::title;
}

void draw_title_bar(std::span<std::uint32_t> pixels, int pitch, int width, int scale,
                    std::string_view title, bool active) {
    int const height = k_title_bar_height * scale;
    int const close = std::min(width, k_close_width * scale);
    fill(pixels, pitch, {0, 0, width - close, height}, active ? k_active_bar : k_inactive_bar);
    fill(pixels, pitch, {width - close, 0, close, height}, k_close_box);
    std::uint32_t const text = active ? k_active_text : k_inactive_text;
    draw_text(pixels, pitch, {0, 0, width - close, height}, scale, title, text);
    draw_text(pixels, pitch, {width - close, 0, close, height}, scale, "x", k_active_text);
}

void draw_arrow(std::span<std::uint32_t> pixels, int scale) {
    int const pitch = k_arrow_size.width * scale;
    for (int row = 0; row < k_arrow_size.height; ++row)
        for (int column = 0; column < k_arrow_size.width; ++column) {
            char const dot = k_arrow[row][column];
            std::uint32_t const colour = dot == 'X'   ? 0xFF000000u
                                         : dot == 'o' ? 0xFFFFFFFFu
                                                      : 0x00000000u;
            fill(pixels, pitch, {column * scale, row * scale, scale, scale}, colour);
        }
}

}  // namespace runes
