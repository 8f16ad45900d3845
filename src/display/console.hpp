// The screen together with a platform: the one object every page draws through.
// wait_key presents the picture, then takes the next key press from the platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/drawing.hpp"
#include "display/screen.hpp"
#include "display/platform.hpp"

namespace runes {

class Console {
public:
    explicit Console(Platform& platform) : m_platform(platform) {}
    Console(Console const&) = delete;
    Console& operator=(Console const&) = delete;

    Screen const& screen() const { return m_screen; }

    void set_mode();
    void clear_screen() { m_screen.clear_screen(); }
    void set_colour(int text_colour, int background) {
        m_screen.set_colour(text_colour, background);
    }
    void locate(int row, int column) { m_screen.locate(row, column); }
    void print_text(std::string_view text) { m_screen.print_text(text); }
    void describe_picture(std::string_view words) { m_screen.describe_picture(words); }

    // One key press as a one-character string; code 0 for keys without a character code.
    std::string wait_key();

    void set_pixel(Point p, std::optional<int> colour = std::nullopt) {
        runes::set_pixel(m_screen, p, colour);
    }
    void draw_line(Point a, Point b, std::optional<int> colour = std::nullopt,
                   LineKind kind = LineKind::line) {
        runes::draw_line(m_screen, a, b, colour, kind);
    }
    void draw_path(std::string_view path) { runes::draw_path(m_screen, path); }

    TimeOfDay read_time_of_day() { return m_platform.time_of_day(); }

private:
    Screen m_screen;
    Platform& m_platform;
};

}  // namespace runes
