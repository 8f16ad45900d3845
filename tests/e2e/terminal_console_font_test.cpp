// The Linux console (TERM=linux) against the fonts a Debian console is set to: every character
// the terminal sends there is one that each of those fonts draws, and the six-rune cross is six
// closed boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/cell_reader.hpp"
#include "display/screen.hpp"
#include "e2e/reference_pictures.hpp"
#include "e2e/run_binary.hpp"
#include "e2e/terminal_console_font.hpp"
#include "platform/terminal/terminal_picture.hpp"
#include "platform/terminal/terminal_stand_ins.hpp"
#include "support/played_pages.hpp"
#include "text/time_text.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

using testing::ConsoleFont;

std::string named(char32_t character) {
    std::string text;
    append_utf8(text, character);
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(character));
    return text + code;
}

// The characters that all the common fonts draw; empty when a font is missing or unreadable,
// with the reason in `problem`.
std::set<char32_t> characters_of_every_font(std::string& problem) {
    std::optional<std::set<char32_t>> common;
    for (char const* const name : testing::k_common_console_fonts) {
        testing::ConsoleFontReading const reading =
            testing::read_console_font(testing::k_console_fonts / name);
        if (!reading.font) {
            problem = std::string(name) + ": " + reading.problem;
            return {};
        }
        std::set<char32_t> const characters = reading.font->characters();
        if (!common) {
            common = characters;
            continue;
        }
        std::set<char32_t> both;
        std::set_intersection(common->begin(), common->end(), characters.begin(), characters.end(),
                              std::inserter(both, both.begin()));
        common = both;
    }
    return *common;
}

std::vector<Screen> pages_of(std::string_view clock, std::string const& keys) {
    return testing::played_pages(keys, parse_time_of_day(clock).value());
}

TEST(TerminalConsoleFontTest, TheConsoleGetsOnlyCharactersThatEveryCommonFontDraws) {
    if (!std::filesystem::exists(testing::k_console_fonts))
        GTEST_SKIP() << testing::k_console_fonts << " is missing: install console-setup-linux";
    std::string problem;
    std::set<char32_t> const drawn = characters_of_every_font(problem);
    ASSERT_TRUE(problem.empty()) << problem;
    for (char32_t character = U' '; character <= U'~'; ++character)
        EXPECT_TRUE(drawn.count(character)) << "text: " << named(character);
    for (char32_t const character : StandIns(StandInFont::console).characters())
        EXPECT_TRUE(drawn.count(character)) << "a stand-in: " << named(character);

    // Every page a player can reach, the rows 24 and 25 folded into one as well.
    PictureReader const reader(CharacterSet::console);
    std::set<char32_t> missing;
    for (testing::ReferenceRun const& run : testing::k_reference_runs)
        for (Screen const& page : pages_of(run.clock, testing::key_script(run))) {
            TerminalPicture const picture = reader.read(page);
            for (int row = 1; row <= k_text_rows; ++row)
                for (int column = 1; column <= k_text_columns; ++column)
                    for (RowLayout const layout : {RowLayout::full, RowLayout::folded})
                        if (char32_t const c = picture.at(row, column, layout).character;
                            !drawn.count(c))
                            missing.insert(c);
        }
    for (char32_t const character : missing)
        ADD_FAILURE() << "a page shows " << named(character) << ", which a font lacks";
}

bool is_box_drawing(char32_t character) {
    return (character >= U'\u2500' && character <= U'\u257F') || character == U'\u2588';
}

// What closes a box on its left or right: a line with a vertical stroke, or a fill.
bool closes_across(char32_t character) {
    return is_box_drawing(character) &&
           std::u32string_view(U"─═╴╶").find(character) == std::u32string_view::npos;
}

// What closes it above or below: a line with a horizontal stroke, or a fill.
bool closes_down(char32_t character) {
    return is_box_drawing(character) &&
           std::u32string_view(U"│║╵╷").find(character) == std::u32string_view::npos;
}

// The first character that is not blank from the cell on, one step of (rows, columns) at a time.
char32_t first_seen(TerminalPicture const& picture, int row, int column, int rows, int columns) {
    for (row += rows, column += columns;
         row >= 1 && row <= k_text_rows && column >= 1 && column <= k_text_columns;
         row += rows, column += columns)
        if (picture.at(row, column).character != U' ') return picture.at(row, column).character;
    return U' ';
}

TEST(TerminalConsoleFontTest, TheSixRuneCrossIsSixClosedBoxes) {
    // The intro, then the reading's first rune page, both with the cross below the text.
    std::vector<Screen> const pages = pages_of("12:00:30.00", "  4 ");
    ASSERT_EQ(pages.size(), 5u);
    PictureReader const reader(CharacterSet::console);
    for (std::size_t const page : {std::size_t{3}, std::size_t{4}}) {
        TerminalPicture const picture = reader.read(pages[page]);
        std::string labels;
        for (int row = 10; row <= k_text_rows; ++row)
            for (int column = 1; column <= k_text_columns; ++column) {
                char32_t const label = picture.at(row, column).character;
                if (label < U'1' || label > U'6') continue;
                labels += static_cast<char>(label);
                char32_t const around[] = {first_seen(picture, row, column, 0, -1),
                                           first_seen(picture, row, column, 0, 1),
                                           first_seen(picture, row, column, -1, 0),
                                           first_seen(picture, row, column, 1, 0)};
                EXPECT_TRUE(closes_across(around[0]) && closes_across(around[1]) &&
                            closes_down(around[2]) && closes_down(around[3]))
                    << "page " << page + 1 << ": box " << static_cast<char>(label)
                    << " is open; left " << named(around[0]) << ", right " << named(around[1])
                    << ", above " << named(around[2]) << ", below " << named(around[3]);
            }
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(labels, "123456") << "page " << page + 1;
    }
}

// Where a reading frame's fill meets the outline of its box, the outline is drawn: every cell that
// holds a pixel of the yellow outlines shows a yellow line, never the fill's block, in every
// character set. (The fill on the old console covered box 1's left edge, box 3's right and
// bottom edges and box 6's top edge; Braille lost box 3's right edge.)
TEST(TerminalConsoleFontTest, EveryBoxOfTheReadingsKeepsItsOutlineBesideItsFill) {
    constexpr int k_outline = 14;
    std::vector<Screen> const pages = pages_of("12:00:30.00", "  2  3    4       ");
    ASSERT_EQ(pages.size(), 19u);  // the start, the readings and the menus between
    for (CharacterSet const characters :
         {CharacterSet::braille, CharacterSet::console, CharacterSet::ascii}) {
        PictureReader const reader(characters);
        for (std::size_t page = 3; page < pages.size(); ++page) {
            Screen const& screen = pages[page];
            TerminalPicture const picture = reader.read(screen);
            DisplayColour const yellow{
                static_cast<std::uint8_t>(screen.palette()[k_outline] & 0x3F)};
            for (int row = 1; row <= k_text_rows; ++row)
                for (int column = 1; column <= k_text_columns; ++column) {
                    if (read_cell(screen, {row, column}).kind != CellKind::graphics) continue;
                    bool outline = false;
                    for (int y = 0; y < k_cell_height; ++y)
                        for (int x = 0; x < k_cell_width; ++x)
                            outline = outline || screen.attribute(
                                                     {(column - 1) * k_cell_width + x,
                                                      (row - 1) * k_cell_height + y}) == k_outline;
                    if (!outline) continue;
                    TerminalCell const cell = picture.at(row, column);
                    EXPECT_TRUE(cell.foreground == yellow && cell.character != U'\u2588' &&
                                cell.character != U'#')
                        << "set " << static_cast<int>(characters) << ", page " << page + 1
                        << ": row " << row << ", column " << column << " shows "
                        << named(cell.character) << " in colour "
                        << static_cast<int>(cell.foreground.number);
                }
        }
    }
}

// The pictures' folder is made as --snapshots makes its own; one that cannot be is named.
TEST(TerminalConsolePicture, MakesAMissingFolderOrNamesWhyItCannot) {
    std::filesystem::path const font = testing::k_console_fonts / "Lat15-Fixed16.psf.gz";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is missing";
    std::filesystem::path const scratch =
        std::filesystem::temp_directory_path() / ("runes-console-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "plain") << "a file, not a folder";
    auto const picture = [&](std::filesystem::path const& folder) {
        return testing::run_binary(RUNES_CONSOLE_PICTURE,
                                   {font.string(), folder.string(), "12:00:30.00", "  "}, scratch);
    };
    testing::RunResult const made = picture(scratch / "new" / "pictures");
    testing::RunResult const refused = picture(scratch / "plain" / "pictures");
    bool const drawn = std::filesystem::exists(scratch / "new" / "pictures" / "0003.png");
    std::filesystem::remove_all(scratch);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(drawn) << "the title, the chart and the menu";
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "runes-console-picture: cannot create the folder '" +
                               (scratch / "plain" / "pictures").string() + "': Not a directory\n");
}

}  // namespace
}  // namespace runes
