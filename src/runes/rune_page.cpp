// The page of one rune, drawn over the reading frame in the order the game has always drawn it.
// The readings call it after their frame and wait for the key themselves.
#include "runes/rune_page.hpp"

#include <string_view>

#include "runes/catalogue.hpp"

namespace runes {

void show_rune_page(Console& console, int current_rune_number) {
    RuneRecord const& rune = find_rune(current_rune_number);
    console.set_mode();
    console.set_colour(5, 7);
    // The frame outlines the glyph box; the page only draws the figure inside it.
    for (Stroke const& stroke : rune.glyph_strokes)
        console.draw_line(stroke.first, stroke.second);
    console.set_colour(14, 7);
    console.locate(3, 10);
    console.print_text(rune.heading);
    console.set_colour(5, 7);
    int row = 5;
    for (std::string_view line : rune.meaning) {
        console.locate(row++, 5);
        console.print_text(line);
    }
    console.locate(13, 62);
    console.print_text(rune.page_label);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
}

}  // namespace runes
