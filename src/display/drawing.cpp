// The drawing primitives. The line rule steps the minor axis a quarter pixel early (error term
// 4n - dx), which shapes every slanted rune stroke, so it is not the usual midpoint rule.
#include "display/drawing.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace runes {
namespace {

void plot_line(Screen& screen, Point a, Point b, int colour) {
    if (b.x < a.x) std::swap(a, b);
    int const dx = b.x - a.x;
    int const dy = b.y - a.y;
    int const n = std::abs(dy);
    int const step = dy >= 0 ? 1 : -1;
    Point p = a;
    if (dx == 0) {
        for (int i = 0; i <= n; ++i, p.y += step)
            screen.plot(p, colour);
    } else if (n < dx) {
        int error = 4 * n - dx;
        for (int i = 0; i <= dx; ++i, ++p.x) {
            screen.plot(p, colour);
            if (error >= 0) {
                p.y += step;
                error += 4 * (n - dx);
            } else {
                error += 4 * n;
            }
        }
    } else {
        int error = 4 * dx - n;
        for (int i = 0; i <= n; ++i, p.y += step) {
            screen.plot(p, colour);
            if (error >= 0) {
                ++p.x;
                error += 4 * (dx - n);
            } else {
                error += 4 * dx;
            }
        }
    }
}

void fill_box(Screen& screen, Point a, Point b, int colour) {
    int const left = std::max(std::min(a.x, b.x), 0);
    int const right = std::min(std::max(a.x, b.x), k_screen_width - 1);
    int const top = std::max(std::min(a.y, b.y), 0);
    int const bottom = std::min(std::max(a.y, b.y), k_screen_height - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            screen.plot({x, y}, colour);
}

struct Move {
    char direction;
    int count;
};

// Reads one move at the front of the path; false when the path is malformed there.
bool read_move(std::string_view& path, Move& move) {
    if (path.empty()) return false;
    move.direction = path.front();
    if (move.direction != 'U' && move.direction != 'D' && move.direction != 'L' &&
        move.direction != 'R')
        return false;
    std::size_t digits = 1;
    move.count = 0;
    while (digits < path.size() && path[digits] >= '0' && path[digits] <= '9') {
        move.count = std::min(move.count * 10 + (path[digits] - '0'), 100000);
        ++digits;
    }
    path.remove_prefix(digits);
    return digits > 1 && move.count >= 1;
}

Point moved(Point p, Move move) {
    switch (move.direction) {
        case 'U':
            return {p.x, p.y - move.count};
        case 'D':
            return {p.x, p.y + move.count};
        case 'L':
            return {p.x - move.count, p.y};
        default:
            return {p.x + move.count, p.y};
    }
}

}  // namespace

void set_pixel(Screen& screen, Point p, std::optional<int> colour) {
    int const c = colour.value_or(screen.text_colour());
    screen.set_pen(c, p);
    screen.plot(p, c);
}

void draw_line(Screen& screen, Point a, Point b, std::optional<int> colour, LineKind kind) {
    int const c = colour.value_or(screen.text_colour());
    screen.set_pen(c, b);
    switch (kind) {
        case LineKind::line:
            plot_line(screen, a, b, c);
            break;
        case LineKind::box:
            plot_line(screen, {a.x, b.y}, {b.x, b.y}, c);
            plot_line(screen, {a.x, a.y}, {b.x, a.y}, c);
            plot_line(screen, {b.x, a.y}, {b.x, b.y}, c);
            plot_line(screen, {a.x, a.y}, {a.x, b.y}, c);
            break;
        case LineKind::filled_box:
            fill_box(screen, a, b, c);
            break;
    }
}

bool is_valid_path(std::string_view path) {
    if (path.empty()) return false;
    Move move{};
    while (!path.empty())
        if (!read_move(path, move)) return false;
    return true;
}

void draw_path(Screen& screen, std::string_view path) {
    bool const valid = is_valid_path(path);
    assert(valid && "a path is U/D/L/R moves, each with a count of at least 1");
    if (!valid) return;
    Move move{};
    Point current = screen.current_point();
    while (read_move(path, move)) {
        Point const end = moved(current, move);
        plot_line(screen, current, end, screen.drawing_colour());
        current = end;
    }
    screen.set_pen(screen.drawing_colour(), current);
}

}  // namespace runes
