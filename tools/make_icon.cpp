// Draws the desktop icon from a rune figure of the catalogue: a light grey tile with a yellow
// rim, like the game's glyph box, and the rune's strokes in magenta. Run by the build at the
// sizes desktops use: runes-make-icon OUTPUT.png SIZE
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen.hpp"
#include "platform/posix/png.hpp"
#include "runes/catalogue.hpp"
#include "text/printable.hpp"
#include "tool_usage.hpp"

namespace {

// Algiz, the rune of protection: an upright with two branches reads well even at 16 pixels.
constexpr int k_icon_rune = 15;
constexpr int k_supersampling = 4;
constexpr int k_smallest = 16;
constexpr int k_largest = 1024;

constexpr runes::ToolUsage k_usage = {
    "runes-make-icon", "OUTPUT.png SIZE",
    "Draws the desktop icon, the rune Algiz on a tile, SIZE x SIZE pixels (16 to 1024),\n"
    "into the PNG picture OUTPUT.png, with transparent corners.\n"
    "Exit status: 0 written, 1 the file could not be written, 2 usage error.\n"};

// The size, or nothing when the text is not a whole number from k_smallest to k_largest.
std::optional<int> parse_size(std::string_view text) {
    int size = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (size < k_smallest || size > k_largest) return std::nullopt;
    return size;
}

struct Rgba {
    double red, green, blue, alpha;
};

// A colour of the game's default palette, opaque.
constexpr Rgba palette_colour(int attribute) {
    runes::Rgb const rgb =
        runes::display_colour_rgb(runes::k_default_palette[static_cast<std::size_t>(attribute)]);
    return {double(rgb.red), double(rgb.green), double(rgb.blue), 255};
}

constexpr Rgba k_transparent{0, 0, 0, 0};
constexpr Rgba k_grey = palette_colour(7);     // the pages' background
constexpr Rgba k_yellow = palette_colour(14);  // the glyph box's outline
constexpr Rgba k_magenta = palette_colour(5);  // the rune's strokes

double distance_to_segment(double x, double y, double ax, double ay, double bx, double by) {
    double const dx = bx - ax;
    double const dy = by - ay;
    double const length_squared = dx * dx + dy * dy;
    double t = length_squared > 0 ? ((x - ax) * dx + (y - ay) * dy) / length_squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Distance from the tile's edge, negative outside: a square with rounded corners.
double inside_tile(double x, double y, double size) {
    double const radius = size / 6;
    double const cx = std::clamp(x, radius, size - radius);
    double const cy = std::clamp(y, radius, size - radius);
    return radius - std::hypot(x - cx, y - cy);
}

class IconPainter {
public:
    explicit IconPainter(int size) : m_size(size) {
        // The glyph box (465, 50)-(555, 162) scaled to fill most of the tile, centred.
        m_scale = size * 0.62 / 112.0;
        m_left = size / 2.0 - 510 * m_scale;
        m_top = size / 2.0 - 106 * m_scale;
    }

    Rgba sample(double x, double y) const {
        double const edge = inside_tile(x, y, m_size);
        if (edge < 0) return k_transparent;
        if (edge < std::max(1.0, m_size / 24.0)) return k_yellow;
        double const half_width = std::max(0.8, m_size / 20.0);
        for (runes::Stroke const& stroke : runes::find_rune(k_icon_rune).glyph_strokes) {
            if (distance_to_segment(x, y, m_left + stroke.first.x * m_scale,
                                    m_top + stroke.first.y * m_scale,
                                    m_left + stroke.second.x * m_scale,
                                    m_top + stroke.second.y * m_scale) <= half_width)
                return k_magenta;
        }
        return k_grey;
    }

    std::vector<std::uint8_t> paint() const {
        std::vector<std::uint8_t> pixels;
        pixels.reserve(static_cast<std::size_t>(m_size) * m_size * 4);
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x)
                append_pixel(pixels, x, y);
        return pixels;
    }

private:
    void append_pixel(std::vector<std::uint8_t>& pixels, int x, int y) const {
        Rgba sum{0, 0, 0, 0};
        for (int sy = 0; sy < k_supersampling; ++sy) {
            for (int sx = 0; sx < k_supersampling; ++sx) {
                Rgba const c =
                    sample(x + (sx + 0.5) / k_supersampling, y + (sy + 0.5) / k_supersampling);
                sum = {sum.red + c.red * c.alpha, sum.green + c.green * c.alpha,
                       sum.blue + c.blue * c.alpha, sum.alpha + c.alpha};
            }
        }
        double const alpha = sum.alpha / (k_supersampling * k_supersampling);
        auto channel = [&](double weighted) {
            return static_cast<std::uint8_t>(sum.alpha > 0 ? std::lround(weighted / sum.alpha) : 0);
        };
        pixels.insert(pixels.end(), {channel(sum.red), channel(sum.green), channel(sum.blue),
                                     static_cast<std::uint8_t>(std::lround(alpha))});
    }

    int m_size;
    double m_scale;
    double m_left;
    double m_top;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> const answered = runes::answer_help_or_option(k_usage, argc, argv))
        return *answered;
    if (argc != 3) return runes::refuse(k_usage, "wrong number of arguments");
    std::optional<int> const size = parse_size(argv[2]);
    if (!size)
        return runes::refuse(
            k_usage, "the size must be a whole number from " + std::to_string(k_smallest) + " to " +
                         std::to_string(k_largest) + ", not " + runes::quote(argv[2]));
    std::vector<std::uint8_t> const pixels = IconPainter(*size).paint();
    std::string const failure = runes::write_png(
        argv[1], pixels, *size, *size, runes::PixelFormat::rgba, runes::PngCompression::smallest);
    if (!failure.empty()) {
        std::fprintf(stderr, "runes-make-icon: cannot write %s: %s\n",
                     runes::quote(argv[1]).c_str(), runes::printable(failure).c_str());
        return runes::k_tool_failed;
    }
    return runes::k_tool_done;
}
