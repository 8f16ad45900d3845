// Shapes are compared by their chamfer distance: how far each lit pixel of one lies from the
// nearest of the other, both ways, so a line one pixel off still finds its character.
#include "platform/terminal/terminal_stand_ins.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/terminal/terminal_box_lines.hpp"

namespace runes {
namespace {

// Picks the character whose shape comes closest to the ink of a cell. The constructor draws each
// record of the chosen font into a pixel grid once and keeps its lit pixels and a distance map,
// sorted into lines and fills. Each lookup then counts the lit pixels to decide which of the two
// lists to search, and for the console font tries box drawing before the lines. Lookups change
// nothing in the object, so they can come in any order.
enum class StandInSet { ascii, both, console };

// The strokes are separated by commas, each with four numbers: x and y of one end, then of the
// other. A leading # makes the stroke a filled rectangle between those two corners.
struct StandInRecord {
    char32_t character;
    std::string_view strokes;
    StandInSet set;
};

// Order matters within the lines and within the fills: on equal scores the earlier record wins.
constexpr StandInRecord k_stand_ins[] = {
#include "platform/terminal/terminal_stand_ins.inc"
};

using Pixels = std::array<bool, k_cell_width * k_cell_height>;

int pixel_index(int x, int y) {
    return y * k_cell_width + x;
}

// Both points must lie inside the cell. A filled stroke includes both corners, which may come in
// either order.
void draw_stroke(Pixels& pixels, Point a, Point b, bool filled) {
    if (filled) {
        for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
            for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
                pixels[static_cast<std::size_t>(pixel_index(x, y))] = true;
        return;
    }
    // One step per pixel along the longer axis leaves no gaps: from 0,0 to 4,2 takes 4 steps and
    // lights 0,0, 1,1, 2,1, 3,2 and 4,2. The minimum of 1 avoids dividing by zero when both ends
    // are the same pixel.
    int const steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 1});
    for (int step = 0; step <= steps; ++step) {
        double const along = static_cast<double>(step) / steps;
        int const x = a.x + static_cast<int>(std::lround((b.x - a.x) * along));
        int const y = a.y + static_cast<int>(std::lround((b.y - a.y) * along));
        pixels[static_cast<std::size_t>(pixel_index(x, y))] = true;
    }
}

// The next number of a stroke, past its blanks; the strokes are the table's own, always well
// formed.
int read_number(std::string_view stroke, std::size_t& at) {
    while (at < stroke.size() && stroke[at] == ' ')
        ++at;
    int value = 0;
    char const* const end =
        std::from_chars(stroke.data() + at, stroke.data() + stroke.size(), value).ptr;
    // Moves past the digits just read, so the next call finds the following number.
    at = static_cast<std::size_t>(end - stroke.data());
    return value;
}

// For example, "#0 0 7 3, 2 5 2 9" lights columns 0 to 7 of rows 0 to 3, then column 2 of rows 5
// to 9.
Pixels parse_strokes(std::string_view strokes) {
    Pixels pixels{};
    for (std::size_t start = 0; start < strokes.size();) {
        // The last stroke has no comma after it; the minimum turns npos into the end of the text,
        // and the start set from it then ends the loop.
        std::size_t const comma = std::min(strokes.find(',', start), strokes.size());
        std::string_view const stroke = strokes.substr(start, comma - start);
        std::size_t at = 0;
        while (at < stroke.size() && stroke[at] == ' ')
            ++at;
        bool const filled = at < stroke.size() && stroke[at] == '#';
        if (filled) ++at;
        // Braces evaluate their contents from left to right, so x is read before y. Parentheses
        // would not promise that order.
        Point const a{read_number(stroke, at), read_number(stroke, at)};
        Point const b{read_number(stroke, at), read_number(stroke, at)};
        draw_stroke(pixels, a, b, filled);
        start = comma + 1;
    }
    return pixels;
}

// Two passes of the 3-4 chamfer: 3 for a step along an axis, 4 for a diagonal one.
template <typename Distances>
void chamfer(Pixels const& pixels, Distances& distance) {
    // The largest value a byte holds. If no pixel is lit, every distance stays at it.
    static constexpr int k_far = 255;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        distance[i] = pixels[i] ? 0 : k_far;
    auto relax = [&distance](int x, int y, int dx, int dy, int cost) {
        int const nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= k_cell_width || ny < 0 || ny >= k_cell_height) return;
        auto& here = distance[static_cast<std::size_t>(pixel_index(x, y))];
        int const via = distance[static_cast<std::size_t>(pixel_index(nx, ny))] + cost;
        if (via < here) here = static_cast<std::uint8_t>(std::min(via, k_far));
    };
    // Going down and to the right, each pixel looks only at neighbours this pass has already
    // settled: left, above and the two upper diagonals.
    for (int y = 0; y < k_cell_height; ++y)
        for (int x = 0; x < k_cell_width; ++x) {
            relax(x, y, -1, 0, 3);
            relax(x, y, 0, -1, 3);
            relax(x, y, -1, -1, 4);
            relax(x, y, 1, -1, 4);
        }
    // The mirrored pass carries distances up and to the left, which the first could not. After
    // both, a pixel two columns and one row from a lone lit one holds 7: one diagonal step and one
    // straight.
    for (int y = k_cell_height - 1; y >= 0; --y)
        for (int x = k_cell_width - 1; x >= 0; --x) {
            relax(x, y, 1, 0, 3);
            relax(x, y, 0, 1, 3);
            relax(x, y, 1, 1, 4);
            relax(x, y, -1, 1, 4);
        }
}

// The highest bit of a row is its leftmost pixel, so 0x80 lights x = 0.
Pixels pixels_of(Glyph const& ink) {
    Pixels pixels{};
    for (int y = 0; y < k_cell_height; ++y)
        for (int x = 0; x < k_cell_width; ++x)
            pixels[static_cast<std::size_t>(pixel_index(x, y))] =
                (ink[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
    return pixels;
}

// A single filled stroke makes the whole shape a fill, even if its other strokes are lines.
bool is_fill(std::string_view strokes) {
    return strokes.find('#') != std::string_view::npos;
}

bool in_font(StandInSet set, StandInFont font) {
    if (set == StandInSet::both) return true;
    return (set == StandInSet::ascii) == (font == StandInFont::ascii);
}

}  // namespace

StandIns::StandIns(StandInFont font) : m_font(font) {
    for (StandInRecord const& record : k_stand_ins) {
        if (!in_font(record.set, font)) continue;
        Pixels const pixels = parse_strokes(record.strokes);
        Shape shape{record.character, {}, {}};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i]) shape.lit.push_back(static_cast<std::uint8_t>(i));
        // Worked out here once per shape, so that a lookup only has to add up stored distances.
        chamfer(pixels, shape.distance);
        (is_fill(record.strokes) ? m_fills : m_lines).push_back(std::move(shape));
    }
}

char32_t StandIns::character_for(Glyph const& ink) const {
    int lit = 0;
    for (std::uint8_t const row : ink)
        lit += std::popcount(row);
    // Must come before the comparisons: nearest_line divides by the number of lit pixels.
    if (lit == 0) return U' ';
    if (2 * lit >= k_pixels) return nearest_fill(ink);
    // Box drawing may find no match, in which case the ink still goes to the nearest line.
    if (m_font == StandInFont::console)
        if (std::optional<char32_t> const box = box_line_character(ink)) return *box;
    return nearest_line(ink);
}

std::u32string StandIns::characters() const {
    std::u32string characters = U" ";
    if (m_font == StandInFont::console) characters += box_line_characters();
    // A character already in the string, whether from box drawing or an earlier shape, is not
    // added again.
    for (std::vector<Shape> const* shapes : {&m_lines, &m_fills})
        for (Shape const& shape : *shapes)
            if (characters.find(shape.character) == std::u32string::npos)
                characters += shape.character;
    return characters;
}

// Lines are compared by how far each one's pixels lie from the other's, on average both ways.
char32_t StandIns::nearest_line(Glyph const& ink) const {
    Pixels const pixels = pixels_of(ink);
    Distances distance{};
    chamfer(pixels, distance);
    std::vector<std::uint8_t> lit;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i]) lit.push_back(static_cast<std::uint8_t>(i));
    char32_t best = U' ';
    double best_score = std::numeric_limits<double>::max();
    for (Shape const& shape : m_lines) {
        int to_shape = 0;
        for (std::uint8_t const i : lit)
            to_shape += shape.distance[i];
        int to_ink = 0;
        for (std::uint8_t const i : shape.lit)
            to_ink += distance[i];
        // Averages keep long shapes from losing merely for having more pixels. Both directions are
        // needed: a short stroke lying on part of a long line would score a perfect 0 from its own
        // side. Two full-height vertical lines one column apart score 3 + 3 = 6.
        double const score = static_cast<double>(to_shape) / static_cast<double>(lit.size()) +
                             static_cast<double>(to_ink) / static_cast<double>(shape.lit.size());
        if (score < best_score) {
            best_score = score;
            best = shape.character;
        }
    }
    return best;
}

// Fills are compared by overlap: the shared pixels over the pixels lit in either.
char32_t StandIns::nearest_fill(Glyph const& ink) const {
    Pixels const pixels = pixels_of(ink);
    char32_t best = U' ';
    // Below any real score, so a fill that shares no pixel with the ink, scoring 0, can still be
    // chosen over the space.
    double best_score = -1;
    for (Shape const& shape : m_fills) {
        int shared = 0;
        for (std::uint8_t const i : shape.lit)
            shared += pixels[i];
        int const lit_in_ink = static_cast<int>(std::count(pixels.begin(), pixels.end(), true));
        // Shared pixels are in both counts, so they are taken off once. Ink of 56 pixels wholly
        // inside a shape of 112 gives 56 / (56 + 112 - 56) = 0.5; identical shapes give 1.
        double const score =
            static_cast<double>(shared) /
            static_cast<double>(lit_in_ink + static_cast<int>(shape.lit.size()) - shared);
        if (score > best_score) {
            best_score = score;
            best = shape.character;
        }
    }
    return best;
}

}  // namespace runes
