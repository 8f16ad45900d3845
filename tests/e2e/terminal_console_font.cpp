// PSF 1: a 4-byte header, 256 or 512 glyphs 8 pixels wide, then for each glyph its UCS-2
// characters up to 0xFFFF. PSF 2: a 32-byte header, then for each glyph its UTF-8 characters up
// to 0xFF. In both, what follows 0xFFFE (0xFE) up to the end is a sequence of combining
// characters, which the game never sends.
#include "e2e/terminal_console_font.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "text/utf8.hpp"

namespace runes::testing {
namespace {

// Unpacks a console font file, tells its format by the first bytes and fills a ConsoleFont with
// glyph bitmaps and a map from characters to glyph numbers; draw_console_picture() then paints a
// terminal picture with it as RGB bytes. The two format readers return a problem text, empty on
// success, and read_console_font() hands out the font only then. The helpers little_endian() and
// take_glyphs() check no bounds, so lengths are tested before they are called.
constexpr std::array<std::uint8_t, 2> k_psf1_magic = {0x36, 0x04};
constexpr std::array<std::uint8_t, 4> k_psf2_magic = {0x72, 0xB5, 0x4A, 0x86};
// The PSF 1 flags are bits of the byte at offset 2; the PSF 2 flag is a bit of the 32-bit word at
// offset 12.
constexpr std::uint8_t k_psf1_512_glyphs = 0x01;
constexpr std::uint8_t k_psf1_has_table = 0x02;
constexpr std::uint32_t k_psf2_has_table = 0x01;

// zlib passes a file that is not compressed through unchanged, so a plain font file can be read as
// well.
std::optional<std::vector<std::uint8_t>> read_gzipped(std::filesystem::path const& path) {
    gzFile const file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk{};
    int got = 0;
    while ((got = gzread(file, chunk.data(), chunk.size())) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    gzclose(file);
    // The loop ends on 0 at the end of the file and on a negative count after an error; only here
    // are the two told apart, once the file is closed.
    if (got < 0) return std::nullopt;
    return bytes;
}

std::uint32_t little_endian(std::vector<std::uint8_t> const& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts it up: the bytes 34 12 become 0x12, then 0x1234. A
    // size above 4 would not fit the result.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

bool starts_with(std::vector<std::uint8_t> const& bytes, auto const& magic) {
    // The length is compared first, so a file shorter than the magic is not read past its end.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Height and bytes per row must be set before this is called, as they give the step: 16 rows of
// one byte are 16 bytes a glyph. Glyphs are appended in file order, so their index is the number
// that glyph_of stores.
void take_glyphs(ConsoleFont& font, std::vector<std::uint8_t> const& bytes, std::size_t at,
                 std::size_t count) {
    std::size_t const size = static_cast<std::size_t>(font.height * font.bytes_per_row);
    for (std::size_t glyph = 0; glyph < count; ++glyph, at += size)
        font.glyphs.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// The caller has made sure of the 4 header bytes.
std::string read_psf1(ConsoleFont& font, std::vector<std::uint8_t> const& bytes) {
    std::uint8_t const mode = bytes[2];
    font.width = 8;
    font.height = bytes[3];
    font.bytes_per_row = 1;
    std::size_t const count = (mode & k_psf1_512_glyphs) ? 512 : 256;
    // Where the Unicode table starts: 512 glyphs of 16 rows put it at 4 + 8192 = 8196.
    std::size_t at = 4 + count * static_cast<std::size_t>(font.height);
    if (bytes.size() < at) return "shorter than its glyphs";
    if (!(mode & k_psf1_has_table)) return "no Unicode table";
    take_glyphs(font, bytes, 4, count);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) return "the Unicode table is cut short";
            std::uint32_t const unit = little_endian(bytes, at, 2);
            at += 2;
            if (unit == 0xFFFF) break;
            // Set before the test below, so the marker itself is not stored as a character. It
            // lasts until this glyph's 0xFFFF.
            if (unit == 0xFFFE) in_sequence = true;
            // emplace keeps an existing entry: when two glyphs claim a character, the earlier one
            // stays.
            if (!in_sequence) font.glyph_of.emplace(static_cast<char32_t>(unit), glyph);
        }
    }
    return "";
}

std::string read_psf2(ConsoleFont& font, std::vector<std::uint8_t> const& bytes) {
    if (bytes.size() < 32) return "shorter than its header";
    // The glyphs begin where the file says its header ends, not at a fixed 32.
    std::size_t const header = little_endian(bytes, 8, 4);
    std::uint32_t const flags = little_endian(bytes, 12, 4);
    std::size_t const count = little_endian(bytes, 16, 4);
    std::size_t const size = little_endian(bytes, 20, 4);
    font.height = static_cast<int>(little_endian(bytes, 24, 4));
    font.width = static_cast<int>(little_endian(bytes, 28, 4));
    // Rows are padded to whole bytes: a width of 12 gives 19 / 8, so 2 bytes.
    font.bytes_per_row = (font.width + 7) / 8;
    // The table's start is found with the file's glyph size, while take_glyphs() steps by height
    // times bytes per row; the two must be equal or the glyphs would be cut in the wrong places.
    if (size != static_cast<std::size_t>(font.height * font.bytes_per_row))
        return "glyphs of an odd size";
    std::size_t at = header + count * size;
    if (bytes.size() < at) return "shorter than its glyphs";
    if (!(flags & k_psf2_has_table)) return "no Unicode table";
    take_glyphs(font, bytes, header, count);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        // A new decoder for each glyph, so a character left incomplete by one entry cannot run
        // into the next.
        Utf8Decoder decoder;
        bool in_sequence = false;
        for (;; ++at) {
            if (at >= bytes.size()) return "the Unicode table is cut short";
            if (bytes[at] == 0xFF) break;
            if (bytes[at] == 0xFE) in_sequence = true;
            Utf8Decoder::Step const step = decoder.feed(bytes[at]);
            // A character comes out only with its last byte; the steps before it store nothing.
            if (!in_sequence && step.outcome == Utf8Decoder::Outcome::character)
                font.glyph_of.emplace(step.character, glyph);
        }
        // The break on 0xFF skips the loop's own increment, so the end mark is stepped over here.
        ++at;
    }
    return "";
}

}  // namespace

std::set<char32_t> ConsoleFont::characters() const {
    std::set<char32_t> characters;
    for (auto const& [character, glyph] : glyph_of)
        characters.insert(character);
    return characters;
}

std::vector<std::uint8_t> const& ConsoleFont::glyph_for(char32_t character) const {
    // Tries the character, then the replacement character, then the question mark; a font with
    // none of them shows its first glyph, so it must have at least one.
    for (char32_t const shown : {character, U'\uFFFD', U'?'})
        if (auto const found = glyph_of.find(shown); found != glyph_of.end())
            return glyphs[found->second];
    return glyphs.front();
}

ConsoleFontReading read_console_font(std::filesystem::path const& path) {
    std::optional<std::vector<std::uint8_t>> const bytes = read_gzipped(path);
    if (!bytes) return {std::nullopt, "cannot be read"};
    ConsoleFont font;
    // Stands when neither magic matches, and also for a PSF 1 file too short for its header.
    std::string problem = "is no PSF font";
    if (starts_with(*bytes, k_psf1_magic) && bytes->size() >= 4)
        problem = read_psf1(font, *bytes);
    else if (starts_with(*bytes, k_psf2_magic))
        problem = read_psf2(font, *bytes);
    // A reader may have filled part of the font before it failed; that part is dropped.
    if (!problem.empty()) return {std::nullopt, problem};
    return {std::move(font), ""};
}

std::vector<std::uint8_t> draw_console_picture(TerminalPicture const& picture,
                                               ConsoleFont const& font) {
    std::size_t const width = static_cast<std::size_t>(k_text_columns * font.width);
    std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(k_text_rows * font.height) *
                                     3);
    for (int row = 1; row <= k_text_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column) {
            TerminalCell const& cell = picture.at(row, column);
            std::vector<std::uint8_t> const& glyph = font.glyph_for(cell.character);
            for (int y = 0; y < font.height; ++y)
                for (int x = 0; x < font.width; ++x) {
                    // Bit 7 is the leftmost pixel of a byte. In a font 12 wide, x = 9 is in the
                    // second byte of the row, shifted down by 6.
                    std::uint8_t const bits =
                        glyph[static_cast<std::size_t>(y * font.bytes_per_row + x / 8)];
                    Rgb const colour =
                        (bits >> (7 - x % 8)) & 1 ? cell.foreground : cell.background;
                    std::size_t const at =
                        3 * (static_cast<std::size_t>((row - 1) * font.height + y) * width +
                             static_cast<std::size_t>((column - 1) * font.width + x));
                    pixels[at] = colour.red;
                    pixels[at + 1] = colour.green;
                    pixels[at + 2] = colour.blue;
                }
        }
    return pixels;
}

}  // namespace runes::testing
