// The Linux console's fonts as the kernel loads them (PSF 1 and 2, gzipped as Debian ships them):
// which characters each draws, and a terminal picture drawn with its glyphs. Used by the console
// font test and by runes-console-picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/terminal_picture.hpp"

namespace runes::testing {

// Where console-setup-linux puts them.
inline std::filesystem::path const k_console_fonts = "/usr/share/consolefonts";
// The fonts a Debian console is most often set to.
inline constexpr char const* k_common_console_fonts[] = {
    "Lat15-Fixed16.psf.gz",
    "Lat15-Terminus16.psf.gz",
    "Lat2-Fixed16.psf.gz",
    "Uni2-Fixed16.psf.gz",
};

struct ConsoleFont {
    int width = 0;
    int height = 0;
    int bytes_per_row = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;  // each height rows of bytes_per_row bytes
    std::map<char32_t, std::size_t> glyph_of;       // from the font's Unicode table

    std::set<char32_t> characters() const;
    // The glyph the console shows for a character: its own, else the replacement character's,
    // else the question mark's.
    std::vector<std::uint8_t> const& glyph_for(char32_t character) const;
};

// The font, or why it cannot be read.
struct ConsoleFontReading {
    std::optional<ConsoleFont> font;
    std::string problem;
};
ConsoleFontReading read_console_font(std::filesystem::path const& path);

// The picture's cells drawn with the font's glyphs in their colours, 80 cells of font width
// across and 25 of its height down, as RGB bytes row by row.
std::vector<std::uint8_t> draw_console_picture(TerminalPicture const& picture,
                                               ConsoleFont const& font);

}  // namespace runes::testing
