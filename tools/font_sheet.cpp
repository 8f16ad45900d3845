// Draws every glyph of the 8 x 14 font, magnified, into one PNG so the font can be reviewed.
// Built as runes-font-sheet; `make font-sheet` runs it to refresh docs/font-sheet.png.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/font_8x14.hpp"
#include "display/screen.hpp"
#include "platform/posix/png.hpp"
#include "text/printable.hpp"
#include "tool_usage.hpp"

namespace runes {
namespace {

constexpr int k_glyphs_per_row = 16;
// Rounded up so that a part-filled last row still gets its place: 95 glyphs at 16 a row make 110 /
// 16 = 6 rows.
constexpr int k_sheet_rows = (k_glyph_count + k_glyphs_per_row - 1) / k_glyphs_per_row;
constexpr int k_default_scale = 4;
constexpr int k_max_scale = 32;
constexpr int k_grid_line = 1;
constexpr Rgb k_lit = display_colour_rgb(63);
constexpr Rgb k_background = display_colour_rgb(0);
constexpr Rgb k_grid = display_colour_rgb(1);

constexpr ToolUsage k_usage = {
    "runes-font-sheet", "OUTPUT.png [SCALE]",
    "Draws the font's 95 glyphs (printable ASCII), 16 a row, into the PNG picture\n"
    "OUTPUT.png, each pixel as SCALE x SCALE pixels (1 to 32, default 4).\n"
    "Exit status: 0 written, 1 the file could not be written, 2 usage error.\n"};

// An RGB picture in memory, row by row from the top, three bytes a pixel. The constructor covers
// it with the grid colour and draw_glyph paints over the cells, so the grid lines are simply what
// stays uncovered.
class Sheet {
public:
    // Each cell brings one grid line with it, and one more closes the far edge. At scale 4 with 8
    // x 14 cells the sheet is 16 * 33 + 1 = 529 wide and 6 * 57 + 1 = 343 high.
    explicit Sheet(int scale)
        : m_scale(scale),
          m_width(k_glyphs_per_row * (k_cell_width * scale + k_grid_line) + k_grid_line),
          m_height(k_sheet_rows * (k_cell_height * scale + k_grid_line) + k_grid_line),
          m_rgb(static_cast<std::size_t>(m_width) * m_height * 3) {
        fill({0, 0}, m_width, m_height, k_grid);
    }

    void draw_glyph(int index, Glyph const& glyph) {
        // At scale 4, index 17 is the second cell of the second row, with its corner at x = 1 + 33
        // = 34 and y = 1 + 57 = 58.
        Point const corner = {
            k_grid_line + (index % k_glyphs_per_row) * (k_cell_width * m_scale + k_grid_line),
            k_grid_line + (index / k_glyphs_per_row) * (k_cell_height * m_scale + k_grid_line)};
        for (int row = 0; row < k_cell_height; ++row)
            for (int column = 0; column < k_cell_width; ++column) {
                // The highest bit of a row is its leftmost pixel, so column 0 of an 8-pixel row is
                // shifted down by 7.
                bool const lit = (glyph[row] >> (k_cell_width - 1 - column)) & 1;
                fill({corner.x + column * m_scale, corner.y + row * m_scale}, m_scale, m_scale,
                     lit ? k_lit : k_background);
            }
    }

    std::string write(std::string const& path) const {
        return write_png(path, m_rgb, m_width, m_height);
    }

private:
    // Does no clipping: the rectangle must lie within the sheet, which holds for indexes below
    // k_glyphs_per_row * k_sheet_rows.
    void fill(Point corner, int width, int height, Rgb colour) {
        for (int y = corner.y; y < corner.y + height; ++y)
            for (int x = corner.x; x < corner.x + width; ++x) {
                // Widened before multiplying, so the offset is worked out in size_t rather than
                // int.
                std::size_t const at = (static_cast<std::size_t>(y) * m_width + x) * 3;
                m_rgb[at] = colour.red;
                m_rgb[at + 1] = colour.green;
                m_rgb[at + 2] = colour.blue;
            }
    }

    int m_scale;
    int m_width;
    int m_height;
    // Must stay declared after m_width and m_height, because members are initialised in this order
    // and its size is computed from them.
    std::vector<std::uint8_t> m_rgb;
};

// The magnification, or 0 when the argument is not a whole number from 1 to k_max_scale.
int parse_scale(std::string_view text) {
    int scale = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // from_chars stops quietly at the first character it cannot use, so "4x" would pass as 4
    // without the check on end.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return scale >= 1 && scale <= k_max_scale ? scale : 0;
}

int run(int argc, char** argv) {
    if (std::optional<int> const answered = answer_help_or_option(k_usage, argc, argv))
        return *answered;
    if (argc < 2 || argc > 3) return refuse(k_usage, "wrong number of arguments");
    int const scale = argc == 3 ? parse_scale(argv[2]) : k_default_scale;
    // Only parse_scale can give 0, as the default is 4, so argv[2] is there to be quoted.
    if (scale == 0)
        return refuse(k_usage, "the scale must be a whole number from 1 to " +
                                   std::to_string(k_max_scale) + ", not " + quote(argv[2]));
    Sheet sheet(scale);
    // Runs over all 96 places, not just the 95 glyphs; the empty glyph paints the spare cell as
    // background, where it would otherwise stay a solid block of grid colour.
    for (int index = 0; index < k_glyphs_per_row * k_sheet_rows; ++index)
        sheet.draw_glyph(index, index < k_glyph_count
                                    ? glyph_for(static_cast<unsigned char>(k_first_glyph + index))
                                    : Glyph{});
    std::string const failure = sheet.write(argv[1]);
    if (!failure.empty()) {
        // Both the path and the reason go through the escaping helpers, so control characters in a
        // file name do not act on the terminal.
        std::fprintf(stderr, "runes-font-sheet: cannot write %s: %s\n", quote(argv[1]).c_str(),
                     printable(failure).c_str());
        return k_tool_failed;
    }
    return k_tool_done;
}

}  // namespace
}  // namespace runes

int main(int argc, char** argv) {
    return runes::run(argc, argv);
}
