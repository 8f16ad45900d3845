// The 640 x 350 sixteen-colour screen the game draws on: pixels, palette, text grid and cursor.
// Owned by the Console; pages reach it through the Console, platforms read it to show it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runes {

inline constexpr int k_screen_width = 640;
inline constexpr int k_screen_height = 350;
inline constexpr int k_cell_width = 8;
inline constexpr int k_cell_height = 14;
inline constexpr int k_text_rows = 25;
inline constexpr int k_text_columns = 80;
inline constexpr int k_text_window_rows = 24;  // row 25 lies below the scrolling window
inline constexpr int k_palette_size = 16;

struct Point {
    int x;
    int y;
    friend bool operator==(Point, Point) = default;
};

struct Cell {
    int row;
    int column;
    friend bool operator==(Cell, Cell) = default;
};

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend bool operator==(Rgb, Rgb) = default;
};

// A 6-bit display colour: bits 0-2 give 0xAA of blue, green, red; bits 3-5 add 0x55 each.
constexpr Rgb display_colour_rgb(int display_colour) {
    auto component = [display_colour](int high_bit, int low_bit) {
        return static_cast<std::uint8_t>(0xAA * ((display_colour >> high_bit) & 1) +
                                         0x55 * ((display_colour >> low_bit) & 1));
    };
    return {component(2, 5), component(1, 4), component(0, 3)};
}

using Palette = std::array<std::uint8_t, k_palette_size>;

inline constexpr Palette k_default_palette = {0,  1,  2,  3,  4,  5,  20, 7,
                                              56, 57, 58, 59, 60, 61, 62, 63};
inline constexpr Point k_screen_centre = {320, 175};

class Screen {
public:
    Screen();

    // The text operations of the screen, named as the game calls them.
    void set_mode();
    void clear_screen();
    void set_colour(int text_colour, int background);
    void locate(int row, int column);
    void print_text(std::string_view text);
    // One line of words for what a picture on the screen means that no text on it says (which
    // position of a reading is drawn now): read out where there is no picture, ignored by the
    // platforms that draw. Gone with the next clear_screen.
    void describe_picture(std::string_view words) { m_picture_words = words; }

    bool mode_entered() const { return m_mode_entered; }
    int attribute(Point p) const { return m_pixels[index(p)]; }
    Rgb displayed_colour(Point p) const;
    Palette const& palette() const { return m_palette; }
    int text_colour() const { return m_text_colour; }
    Cell cursor() const { return m_cursor; }
    int drawing_colour() const { return m_drawing_colour; }
    Point current_point() const { return m_current_point; }
    std::span<std::uint8_t const> pixels() const { return m_pixels; }
    std::string const& picture_words() const { return m_picture_words; }

    // For the drawing primitives: a pixel off the screen is silently not drawn.
    void plot(Point p, int attribute) {
        if (on_screen(p)) m_pixels[index(p)] = static_cast<std::uint8_t>(attribute & 0x0F);
    }
    void set_pen(int drawing_colour, Point current_point);

    static bool on_screen(Point p) {
        return p.x >= 0 && p.x < k_screen_width && p.y >= 0 && p.y < k_screen_height;
    }

private:
    static std::size_t index(Point p) {
        return static_cast<std::size_t>(p.y) * k_screen_width + static_cast<std::size_t>(p.x);
    }
    void paint_cell(Cell cell, unsigned char character);
    void end_line();
    void scroll_text_window();

    std::vector<std::uint8_t> m_pixels;
    Palette m_palette = k_default_palette;
    bool m_mode_entered = false;
    int m_text_colour = 15;
    Cell m_cursor = {1, 1};
    int m_drawing_colour = 15;
    Point m_current_point = k_screen_centre;
    std::string m_picture_words;
};

// The picture as displayed, palette applied: 640 x 350 RGB triples, row by row.
void render_rgb(Screen const& screen, std::span<std::uint8_t> rgb_out);
inline constexpr std::size_t k_rgb_frame_bytes =
    static_cast<std::size_t>(k_screen_width) * k_screen_height * 3;

}  // namespace runes
