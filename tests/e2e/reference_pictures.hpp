// The reference pictures: fixed runs of the game whose every page, and every glyph of the font,
// is known by a digest in reference_digests.txt. Used by its test and by `make reference-digests`.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen.hpp"

namespace runes::testing {

// One run of the game at a fixed clock: after the title and the chart, each menu key in turn,
// every page of its entry seen through with the spacebar. The last key is 7, the exit.
struct ReferenceRun {
    std::string_view clock;  // HH:MM:SS.hh, as --clock takes it
    std::string_view menu_keys;
};

// The first run visits every page; together the four clocks draw all 24 runes.
inline constexpr std::array<ReferenceRun, 4> k_reference_runs = {{
    {"12:00:30.00", "15682347"},
    {"07:45:01.50", "2347"},
    {"18:20:24.00", "2347"},
    {"23:10:54.50", "2347"},
}};

// The whole run as one key script: the spacebar past the title and chart, then the menu keys.
std::string key_script(ReferenceRun const& run);

// FNV-1a, 64 bits, over the bytes as they are.
std::uint64_t fnv1a_64(std::span<std::uint8_t const> bytes);
// A picture's digest: FNV-1a 64 over its 640 x 350 pixels row by row, each as red, green and
// blue bytes, the palette applied. A snapshot PNG's decoded pixels give the same digest.
std::uint64_t picture_digest(std::span<std::uint8_t const> rgb);
std::uint64_t picture_digest(Screen const& screen);
// A digest as the table writes it: 16 lowercase hexadecimal digits.
std::string digest_text(std::uint64_t digest);
// A glyph's digest: FNV-1a 64 over its 14 row bytes, top row first, bit 7 the leftmost pixel.
std::uint64_t glyph_digest(unsigned char character);

struct PlayedPage {
    std::string name;
    std::uint64_t digest;
};

struct PlayedRun {
    std::vector<PlayedPage> pages;  // one per key wait, in order
    std::string problem;            // empty when the run went as its keys say
};

// Plays the run in-process, naming each page it waits on.
PlayedRun play(ReferenceRun const& run);

struct ReferenceRow {
    std::uint64_t digest;
    std::string clock;  // the run's clock for a page, "-" for a glyph
    std::string name;
};

// Every run's pages, each name once as first seen, then the glyphs 32-126.
std::vector<ReferenceRow> reference_rows();

std::string format_table(std::vector<ReferenceRow> const& rows);
// Comments and blank lines are skipped; a line that is not a row comes back as a row named
// "unreadable row: ..." so that a test names it.
std::vector<ReferenceRow> parse_table(std::string_view text);

}  // namespace runes::testing
