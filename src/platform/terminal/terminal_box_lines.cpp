// A line is a run of lit pixels along a row or a column: three or more, or any that reaches the
// cell's edge, where it goes on in the next cell. Where a horizontal and a vertical line meet, the
// pixels beyond the meeting point say which way each line goes on; a line whose only pixels in
// the cell are those of the other line ends there, at a corner on the cell's edge.
#include "platform/terminal/terminal_box_lines.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

namespace runes {
namespace {

// Indexed by the edges the lines reach: 1 left, 2 right, 4 up, 8 down.
constexpr std::u32string_view k_single = U" ╴╶─╵┘└┴╷┐┌┬│┤├┼";
constexpr std::u32string_view k_double_across = U" ═══╵╛╘╧╷╕╒╤│╡╞╪";
constexpr std::u32string_view k_double_down = U" ╴╶─║╜╙╨║╖╓╥║╢╟╫";
constexpr std::u32string_view k_double_both = U" ═══║╝╚╩║╗╔╦║╣╠╬";

constexpr unsigned k_left = 1;
constexpr unsigned k_right = 2;
constexpr unsigned k_up = 4;
constexpr unsigned k_down = 8;

// Pixels by position along a row (bit x) or a column (bit y).
using Line = std::uint16_t;

struct Lines {
    std::array<Line, k_cell_height> rows{};    // per row, the pixels of its horizontal lines
    std::array<Line, k_cell_width> columns{};  // per column, the pixels of its vertical lines
    unsigned edges = 0;
    Line own_rows = 0;     // rows with pixels of a horizontal line that no vertical one has
    Line own_columns = 0;  // the same for columns
};

Line run_mask(int from, int to) {
    return static_cast<Line>(((1u << (to + 1)) - 1) & ~((1u << from) - 1));
}

constexpr int k_line_length = 3;

// Calls found(from, to) for each run of set bits in the first `length` bits.
template <typename Found>
void for_each_run(Line bits, int length, Found found) {
    for (int from = 0; from < length;) {
        if (!((bits >> from) & 1)) {
            ++from;
            continue;
        }
        int to = from;
        while (to + 1 < length && ((bits >> (to + 1)) & 1))
            ++to;
        found(from, to);
        from = to + 1;
    }
}

Line row_bits(Glyph const& ink, int y) {
    Line bits = 0;
    for (int x = 0; x < k_cell_width; ++x)
        if ((ink[static_cast<std::size_t>(y)] >> (7 - x)) & 1) bits |= static_cast<Line>(1u << x);
    return bits;
}

Line column_bits(Glyph const& ink, int x) {
    Line bits = 0;
    for (int y = 0; y < k_cell_height; ++y)
        if ((ink[static_cast<std::size_t>(y)] >> (7 - x)) & 1) bits |= static_cast<Line>(1u << y);
    return bits;
}

// The lines across one axis meet the run [from, to] at `crossing` (bit per position); says which
// of its ends reach the cell's edges as a line going on, and whether it has pixels of its own.
struct RunEnds {
    bool at_start;
    bool at_end;
    bool own_pixels;
};
RunEnds run_ends(int from, int to, int length, Line crossing, bool crossing_ends_here) {
    if (!crossing) return {from == 0, to == length - 1, true};
    int const first = std::countr_zero(crossing);
    int const last = 15 - std::countl_zero(crossing);
    bool const only_the_crossing = first == from && last == to;
    return {from == 0 && (first > from || (only_the_crossing && crossing_ends_here)),
            to == length - 1 && (last < to || (only_the_crossing && crossing_ends_here)),
            !only_the_crossing};
}

// Whether the line along `bits` (of `length` positions) ends at `position` inside the cell; at
// the cell's edge it may go on in the next one.
bool ends_inside_at(Line bits, int position, int length) {
    bool const before = position > 0 && ((bits >> (position - 1)) & 1);
    bool const after = position + 1 < length && ((bits >> (position + 1)) & 1);
    return (position > 0 && !before) || (position + 1 < length && !after);
}

void find_edges(Lines& lines) {
    for (int y = 0; y < k_cell_height; ++y)
        for_each_run(lines.rows[y], k_cell_width, [&](int from, int to) {
            Line crossing = 0;
            bool corner = false;
            for (int x = from; x <= to; ++x)
                if ((lines.columns[x] >> y) & 1) {
                    crossing |= static_cast<Line>(1u << x);
                    corner = corner || ends_inside_at(lines.columns[x], y, k_cell_height);
                }
            RunEnds const ends = run_ends(from, to, k_cell_width, crossing, corner);
            lines.edges |= (ends.at_start ? k_left : 0) | (ends.at_end ? k_right : 0);
            if (ends.own_pixels) lines.own_rows |= static_cast<Line>(1u << y);
        });
    for (int x = 0; x < k_cell_width; ++x)
        for_each_run(lines.columns[x], k_cell_height, [&](int from, int to) {
            Line crossing = 0;
            bool corner = false;
            for (int y = from; y <= to; ++y)
                if ((lines.rows[y] >> x) & 1) {
                    crossing |= static_cast<Line>(1u << y);
                    corner = corner || ends_inside_at(lines.rows[y], x, k_cell_width);
                }
            RunEnds const ends = run_ends(from, to, k_cell_height, crossing, corner);
            lines.edges |= (ends.at_start ? k_up : 0) | (ends.at_end ? k_down : 0);
            if (ends.own_pixels) lines.own_columns |= static_cast<Line>(1u << x);
        });
}

// Groups of neighbouring rows (or columns): one line, however thick.
int line_count(Line positions) {
    return std::popcount(static_cast<Line>(positions & ~(positions << 1)));
}

// The length of the run of set bits through `position`; 0 when that bit is clear.
int run_length_at(Line bits, int position) {
    if (!((bits >> position) & 1)) return 0;
    int from = position, to = position;
    while (from > 0 && ((bits >> (from - 1)) & 1))
        --from;
    while (to < 15 && ((bits >> (to + 1)) & 1))
        ++to;
    return to - from + 1;
}

// A filled patch is lines both ways at once; it is a thick line along its longer side, so a run
// whose every pixel lies on a longer run across it is no line of its own.
template <std::size_t Lanes, std::size_t Crossing>
std::array<Line, Lanes> without_thickness(std::array<Line, Lanes> lanes,
                                          std::array<Line, Crossing> const& across) {
    std::array<Line, Lanes> kept = lanes;
    for (std::size_t lane = 0; lane < Lanes; ++lane)
        for_each_run(lanes[lane], static_cast<int>(Crossing), [&](int from, int to) {
            int const length = to - from + 1;
            if (length < 3) return;
            for (int at = from; at <= to; ++at)
                if (run_length_at(across[static_cast<std::size_t>(at)], static_cast<int>(lane)) <=
                    length)
                    return;
            kept[lane] &= static_cast<Line>(~run_mask(from, to));
        });
    return kept;
}

// Runs of three pixels or more along each lane (row or column).
template <std::size_t Lanes>
std::array<Line, Lanes> long_runs(std::array<Line, Lanes> const& bits, int length) {
    std::array<Line, Lanes> runs{};
    for (std::size_t lane = 0; lane < Lanes; ++lane)
        for_each_run(bits[lane], length, [&](int from, int to) {
            if (to - from + 1 >= k_line_length) runs[lane] |= run_mask(from, to);
        });
    return runs;
}

// A shorter run that reaches the cell's edge is a line going on in the next cell, unless it lies
// wholly within a line across it, away from that line's ends: then it is only that line's width.
template <std::size_t Lanes, std::size_t Crossing>
void add_edge_runs(std::array<Line, Lanes>& runs, std::array<Line, Lanes> const& bits,
                   std::array<Line, Crossing> const& across) {
    constexpr int length = static_cast<int>(Crossing);
    constexpr int across_length = static_cast<int>(Lanes);
    for (std::size_t lane = 0; lane < Lanes; ++lane)
        for_each_run(bits[lane], length, [&](int from, int to) {
            if (to - from + 1 >= k_line_length || (from > 0 && to < length - 1)) return;
            for (int at = from; at <= to; ++at) {
                Line const crossing = across[static_cast<std::size_t>(at)];
                int const here = static_cast<int>(lane);
                if (!((crossing >> here) & 1) || ends_inside_at(crossing, here, across_length)) {
                    runs[lane] |= run_mask(from, to);
                    return;
                }
            }
        });
}

// The cell's horizontal and vertical lines; nullopt when some lit pixel lies on neither.
std::optional<Lines> lines_of(Glyph const& ink) {
    std::array<Line, k_cell_height> row_pixels{};
    std::array<Line, k_cell_width> column_pixels{};
    for (int y = 0; y < k_cell_height; ++y)
        row_pixels[static_cast<std::size_t>(y)] = row_bits(ink, y);
    for (int x = 0; x < k_cell_width; ++x)
        column_pixels[static_cast<std::size_t>(x)] = column_bits(ink, x);
    Lines lines;
    lines.rows = long_runs(row_pixels, k_cell_width);
    lines.columns = long_runs(column_pixels, k_cell_height);
    std::array<Line, k_cell_height> const long_rows = lines.rows;
    add_edge_runs(lines.rows, row_pixels, lines.columns);
    add_edge_runs(lines.columns, column_pixels, long_rows);
    for (int y = 0; y < k_cell_height; ++y) {
        Line covered = lines.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < k_cell_width; ++x)
            covered |=
                static_cast<Line>(((lines.columns[static_cast<std::size_t>(x)] >> y) & 1) << x);
        if (covered != row_pixels[static_cast<std::size_t>(y)])
            return std::nullopt;  // a pixel of no line
    }
    std::array<Line, k_cell_height> const rows = without_thickness(lines.rows, lines.columns);
    lines.columns = without_thickness(lines.columns, lines.rows);
    lines.rows = rows;
    return lines;
}

}  // namespace

std::optional<char32_t> box_line_character(Glyph const& ink) {
    std::optional<Lines> found = lines_of(ink);
    if (!found) return std::nullopt;
    Lines& lines = *found;
    find_edges(lines);
    bool const double_across = line_count(lines.own_rows) >= 2;
    bool const double_down = line_count(lines.own_columns) >= 2;
    if (lines.edges == 0) {
        // Lines that reach no edge, such as a short bar: by their direction alone.
        if (lines.own_rows && !lines.own_columns) return double_across ? U'═' : U'─';
        if (lines.own_columns && !lines.own_rows) return double_down ? U'║' : U'│';
        return std::nullopt;
    }
    std::u32string_view const set = double_across && double_down ? k_double_both
                                    : double_across              ? k_double_across
                                    : double_down                ? k_double_down
                                                                 : k_single;
    return set[lines.edges];
}

std::u32string box_line_characters() {
    std::u32string characters;
    for (std::u32string_view const set : {k_single, k_double_across, k_double_down, k_double_both})
        for (char32_t const character : set.substr(1))
            if (characters.find(character) == std::u32string::npos) characters += character;
    return characters;
}

}  // namespace runes
