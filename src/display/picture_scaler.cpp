// Area-weighted scaling in two passes: each screen row needed is spread across the output's
// width once, then output rows blend the one or few spread rows they cover.
#include "display/picture_scaler.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace runes {
namespace {

constexpr int k_one = 256;  // the weight of a whole output pixel

std::uint32_t pack(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return k_opaque_black | red << 16 | green << 8 | blue;
}

std::span<std::uint8_t const> screen_row(Screen const& screen, int row) {
    return screen.pixels().subspan(static_cast<std::size_t>(row) * k_screen_width, k_screen_width);
}

bool same_row(Screen const& screen, int a, int b) {
    return std::memcmp(screen_row(screen, a).data(), screen_row(screen, b).data(),
                       k_screen_width) == 0;
}

}  // namespace

std::uint32_t picture_word(Rgb colour) {
    return pack(colour.red, colour.green, colour.blue);
}

RowSpan changed_rows(Screen const& before, Screen const& after) {
    std::array<Rgb, k_palette_size> shown_before{};
    std::array<Rgb, k_palette_size> shown_after{};
    for (int i = 0; i < k_palette_size; ++i) {
        shown_before[i] = display_colour_rgb(before.palette()[i]);
        shown_after[i] = display_colour_rgb(after.palette()[i]);
    }
    if (shown_before != shown_after) return {0, k_screen_height};
    auto differs = [&](int row) {
        auto const a = screen_row(before, row);
        auto const b = screen_row(after, row);
        return !std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    int first = 0;
    while (first < k_screen_height && !differs(first))
        ++first;
    if (first == k_screen_height) return {0, 0};
    int end = k_screen_height;
    while (!differs(end - 1))
        --end;
    return {first, end};
}

// Screen pixel s covers [edge(s), edge(s + 1)) of the output in 1/256 of an output pixel, the
// edges rounded to the nearest 1/256: so every screen pixel covers the same length to within
// 1/256, and the taps of each output pixel add up to exactly one pixel.
PictureScaler::Axis PictureScaler::make_axis(int source_size, int output_size) {
    auto edge = [&](long long s) {
        return (s * output_size * 2 * k_one + source_size) / (2LL * source_size);
    };
    Axis axis;
    axis.starts.reserve(static_cast<std::size_t>(output_size) + 1);
    int s = 0;
    for (int o = 0; o < output_size; ++o) {
        axis.starts.push_back(static_cast<int>(axis.taps.size()));
        long long const low = static_cast<long long>(o) * k_one;
        long long const high = low + k_one;
        while (edge(s + 1) <= low)
            ++s;
        for (int t = s; t < source_size && edge(t) < high; ++t) {
            long long const weight = std::min(edge(t + 1), high) - std::max(edge(t), low);
            if (weight > 0) axis.taps.push_back({t, static_cast<int>(weight)});
        }
    }
    axis.starts.push_back(static_cast<int>(axis.taps.size()));
    return axis;
}

PictureScaler::PictureScaler(Size output, PixelShape shape)
    : m_output(output),
      m_picture(letterbox(output, shape)),
      m_columns(make_axis(k_screen_width, m_picture.width)),
      m_rows(make_axis(k_screen_height, m_picture.height)) {
    std::size_t most_taps = 1;
    for (int y = 0; y < m_picture.height; ++y)
        most_taps = std::max(most_taps, row_taps(y).size());
    m_spread.resize(most_taps + 1);
    std::size_t const width = static_cast<std::size_t>(m_picture.width);
    for (SpreadRow& row : m_spread)
        row.words.resize(width);
    m_sums.resize(width * 4);
    bool pairs = true;
    for (int x = 0; x < m_picture.width && pairs; ++x) {
        std::span<Tap const> const taps = column_taps(x);
        pairs = taps.size() == 1 || (taps.size() == 2 && taps[1].source == taps[0].source + 1);
        m_pair_taps.push_back(taps.front());
    }
    if (!pairs) m_pair_taps.clear();
    if (m_picture.width % k_screen_width == 0)
        m_whole_width_factor = m_picture.width / k_screen_width;
    m_colours.resize((k_screen_width + 1) * 4);
}

// Lane k of a palette colour holds byte k of its output word (blue, green, red, alpha). Stored
// and read back through memory, lane and byte orders agree on any byte order of the machine.
void PictureScaler::start_drawing(Screen const& screen) {
    for (int i = 0; i < k_palette_size; ++i) {
        std::uint64_t const word = picture_word(display_colour_rgb(screen.palette()[i]));
        m_palette_words[i] = static_cast<std::uint32_t>(word);
        m_palette[i] = (word & 0xFF) | (word & 0xFF00) << 8 | (word & 0xFF0000) << 16 |
                       (word & 0xFF000000) << 24;
    }
    for (SpreadRow& row : m_spread)
        row.source = -1;
    m_last_plain = 0;
}

namespace {

// Four lanes of 16 bits, each a channel times 256, rounded back to the bytes of an output word.
std::uint32_t word_of_lanes(std::uint64_t lanes) {
    lanes = ((lanes + 0x0080008000800080u) >> 8) & 0x00FF00FF00FF00FFu;
    lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(lanes | lanes >> 16);
}

}  // namespace

void PictureScaler::compute_spread(Screen const& screen, int row, SpreadRow& into) {
    std::span<std::uint8_t const> const attributes = screen_row(screen, row);
    std::uint32_t* const out = into.words.data();
    if (int const factor = m_whole_width_factor; factor > 0) {
        for (int s = 0; s < k_screen_width; ++s)
            std::fill_n(out + s * factor, factor, m_palette_words[attributes[s] & 0x0F]);
        return;
    }
    if (!m_pair_taps.empty()) {
        // Each column blends a screen pixel with the next by (w, 256 - w).
        std::uint64_t* const colours = m_colours.data();
        for (int s = 0; s < k_screen_width; ++s)
            colours[s] = m_palette[attributes[s] & 0x0F];
        colours[k_screen_width] = colours[k_screen_width - 1];
        for (int x = 0; x < m_picture.width; ++x) {
            Tap const tap = m_pair_taps[static_cast<std::size_t>(x)];
            auto const w = static_cast<std::uint64_t>(tap.weight);
            out[x] = word_of_lanes(colours[tap.source] * w + colours[tap.source + 1] * (k_one - w));
        }
        return;
    }
    for (int x = 0; x < m_picture.width; ++x) {
        std::uint64_t sum = 0;
        for (Tap const tap : column_taps(x))
            sum +=
                m_palette[attributes[tap.source] & 0x0F] * static_cast<std::uint64_t>(tap.weight);
        out[x] = word_of_lanes(sum);
    }
}

// The spread of a screen row: kept from an earlier output row when that row, or a row with the
// same pixels, is still held; else made in the spread row used longest ago.
PictureScaler::SpreadRow& PictureScaler::spread(Screen const& screen, int row) {
    ++m_clock;
    for (SpreadRow& held : m_spread)
        if (held.source >= 0 && (held.source == row || same_row(screen, held.source, row))) {
            held.last_use = m_clock;
            return held;
        }
    SpreadRow& oldest = *std::min_element(
        m_spread.begin(), m_spread.end(),
        [](SpreadRow const& a, SpreadRow const& b) { return a.last_use < b.last_use; });
    compute_spread(screen, row, oldest);
    oldest.source = row;
    oldest.generation = m_clock;
    oldest.last_use = m_clock;
    return oldest;
}

// One row of the picture; `above` is the output row drawn just before it, or null. Bytes of
// the spread rows' words are blended down, each channel rounded to nearest.
void PictureScaler::draw_picture_row(Screen const& screen, int y, std::uint32_t* out,
                                     std::uint32_t const* above) {
    std::span<Tap const> const taps = row_taps(y);
    SpreadRow const& first = spread(screen, taps.front().source);
    bool plain = true;
    for (Tap const tap : taps.subspan(1))
        plain = spread(screen, tap.source).generation == first.generation && plain;
    std::size_t const words = static_cast<std::size_t>(m_picture.width);
    if (plain) {
        // Every row of one screen row's look is that row: copied, from the row above if it was one.
        std::uint32_t const* const from =
            above != nullptr && m_last_plain == first.generation ? above : first.words.data();
        std::memcpy(out, from, words * sizeof *out);
        m_last_plain = first.generation;
        return;
    }
    m_last_plain = 0;
    std::size_t const bytes = words * 4;
    auto* const to = reinterpret_cast<std::uint8_t*>(out);
    if (taps.size() == 2) {
        // 255 x 256 + 128 fits in 16 bits, so the blend vectorizes as 16-bit arithmetic.
        auto const* a =
            reinterpret_cast<std::uint8_t const*>(spread(screen, taps[0].source).words.data());
        auto const* b =
            reinterpret_cast<std::uint8_t const*>(spread(screen, taps[1].source).words.data());
        auto const wa = static_cast<std::uint16_t>(taps[0].weight);
        auto const wb = static_cast<std::uint16_t>(taps[1].weight);
        for (std::size_t i = 0; i < bytes; ++i)
            to[i] = static_cast<std::uint8_t>(
                static_cast<std::uint16_t>(a[i] * wa + b[i] * wb + 128u) >> 8);
        return;
    }
    std::fill(m_sums.begin(), m_sums.end(), 0u);
    for (Tap const tap : taps) {
        auto const* in =
            reinterpret_cast<std::uint8_t const*>(spread(screen, tap.source).words.data());
        auto const weight = static_cast<std::uint32_t>(tap.weight);
        for (std::size_t i = 0; i < bytes; ++i)
            m_sums[i] += in[i] * weight;
    }
    for (std::size_t i = 0; i < bytes; ++i)
        to[i] = static_cast<std::uint8_t>((m_sums[i] + 128u) >> 8);
}

RowSpan PictureScaler::draw_rows(Screen const& screen, RowSpan screen_rows,
                                 std::span<std::uint32_t> pixels, int pitch) {
    assert(pixels.size() >= static_cast<std::size_t>(pitch) * (m_output.height - 1) +
                                static_cast<std::size_t>(m_output.width));
    if (screen_rows.empty()) return {m_picture.y, m_picture.y};
    start_drawing(screen);
    // Output rows whose taps reach into the screen rows; taps run in order down the picture.
    int first = 0;
    while (first < m_picture.height && row_taps(first).back().source < screen_rows.first)
        ++first;
    int end = first;
    while (end < m_picture.height && row_taps(end).front().source < screen_rows.end)
        ++end;
    std::uint32_t const* above = nullptr;
    for (int y = first; y < end; ++y) {
        std::uint32_t* const out =
            pixels.data() + static_cast<std::size_t>(m_picture.y + y) * pitch + m_picture.x;
        draw_picture_row(screen, y, out, above);
        above = out;
    }
    return {m_picture.y + first, m_picture.y + end};
}

void PictureScaler::draw(Screen const& screen, std::span<std::uint32_t> pixels, int pitch) {
    for (int y = 0; y < m_output.height; ++y) {
        std::uint32_t* const row = pixels.data() + static_cast<std::size_t>(y) * pitch;
        bool const bar = y < m_picture.y || y >= m_picture.y + m_picture.height;
        std::fill(row, row + (bar ? m_output.width : m_picture.x), k_opaque_black);
        if (!bar)
            std::fill(row + m_picture.x + m_picture.width, row + m_output.width, k_opaque_black);
    }
    draw_rows(screen, {0, k_screen_height}, pixels, pitch);
}

}  // namespace runes
