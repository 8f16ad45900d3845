// The screen as it is shown at any size: letterboxed in black, every screen pixel covering the
// same area to 1/256, colours blended in fixed point. Used by the window, headless snapshots,
// benches.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "display/picture_layout.hpp"
#include "display/screen.hpp"

namespace runes {

// Rows [first, end) of the screen or of an output.
struct RowSpan {
    int first;
    int end;
    bool empty() const { return first >= end; }
    friend bool operator==(RowSpan, RowSpan) = default;
};

// Output pixels are 32-bit words 0xAARRGGBB, opaque, `pitch` words from one row to the next.
inline constexpr std::uint32_t k_opaque_black = 0xFF000000u;

// One word of the output per colour of the screen's palette, as the output shows it.
std::uint32_t picture_word(Rgb colour);

// The screen rows whose pixels differ, first to last; all rows when the palettes differ (every
// pixel of a changed entry changes), none when the pictures are the same.
RowSpan changed_rows(Screen const& before, Screen const& after);

// Precomputed for one output size: which screen pixels each output pixel covers, with what weight.
// A whole-factor nearest enlargement followed by a box filter is this same area weighting, since
// the enlargement only repeats pixels; the weights are taken straight from the screen's pixel
// edges. Rows are blended across, rounded to 8 bits, then down: where the width is a whole multiple
// of 640 (640 x 480, 1280 x 960) that first rounding is exact.
class PictureScaler {
public:
    PictureScaler(Size output, PixelShape shape);

    Size output() const { return m_output; }
    Rect picture() const { return m_picture; }

    // The whole output: the black bars and the picture.
    void draw(Screen const& screen, std::span<std::uint32_t> pixels, int pitch);
    // Only the output rows that show the given screen rows, within the picture; returns them.
    RowSpan draw_rows(Screen const& screen, RowSpan screen_rows, std::span<std::uint32_t> pixels,
                      int pitch);

    struct Tap {
        int source;  // screen column or row
        int weight;  // in 1/256 of the output pixel, all of an output pixel's taps summing to 256
    };
    // The taps of output column x or row y of the picture (not of the bars).
    std::span<Tap const> column_taps(int x) const { return m_columns.taps_of(x); }
    std::span<Tap const> row_taps(int y) const { return m_rows.taps_of(y); }

private:
    struct Axis {
        std::vector<Tap> taps;
        std::vector<int> starts;  // output pixel i has taps [starts[i], starts[i + 1])
        std::span<Tap const> taps_of(int i) const {
            return std::span(taps).subspan(starts[i], starts[i + 1] - starts[i]);
        }
    };
    // A screen row spread across the picture's width, as output words: the colours of columns
    // on a screen pixel's edge blended by their taps.
    struct SpreadRow {
        int source = -1;          // the screen row it was made from; -1 when free
        unsigned generation = 0;  // tells apart contents, for rows that repeat the last one
        unsigned last_use = 0;
        std::vector<std::uint32_t> words;
    };
    static Axis make_axis(int source_size, int output_size);
    SpreadRow& spread(Screen const& screen, int row);
    void compute_spread(Screen const& screen, int row, SpreadRow& into);
    void draw_picture_row(Screen const& screen, int y, std::uint32_t* out,
                          std::uint32_t const* above);
    void start_drawing(Screen const& screen);

    Size m_output;
    Rect m_picture;
    Axis m_columns;
    Axis m_rows;
    // Where no column has more than two taps (any enlargement): the first tap of each column.
    std::vector<Tap> m_pair_taps;
    // Where the width is a whole multiple of the screen's: that multiple, else 0.
    int m_whole_width_factor = 0;
    std::array<std::uint32_t, k_palette_size> m_palette_words{};
    // Each palette colour as four 16-bit lanes in one word: one multiplication weighs all four,
    // as no lane can exceed 255 x 256.
    std::array<std::uint64_t, k_palette_size> m_palette{};
    std::vector<std::uint64_t> m_colours;  // one screen row, palette applied, one column more
    std::vector<SpreadRow> m_spread;       // one more than the most taps a picture row has
    std::vector<std::uint32_t> m_sums;
    unsigned m_clock = 0;
    unsigned m_last_plain = 0;  // the generation the last output row showed alone, or 0
};

}  // namespace runes
