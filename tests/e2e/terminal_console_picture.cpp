// runes-console-picture FONT FOLDER CLOCK KEYS: plays the keys at the clock and writes each page
// as the Linux console shows it with that font (TERM=linux), FOLDER/0001.png on, the folder made
// if missing. For looking at the console's stand-ins by eye.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "display/screen.hpp"
#include "e2e/terminal_console_font.hpp"
#include "platform/posix/png.hpp"
#include "support/played_pages.hpp"
#include "text/time_text.hpp"

int main(int argc, char** argv) {
    using namespace runes;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf(
            "usage: runes-console-picture FONT FOLDER CLOCK KEYS\n"
            "Plays the key script at the clock and writes each page as the Linux console shows\n"
            "it with the console font FONT (a .psf or .psf.gz file): FOLDER/0001.png on.\n");
        return 0;
    }
    if (argc != 5 || std::string_view(argv[1]).starts_with("--")) {
        std::fprintf(stderr, "usage: runes-console-picture FONT FOLDER CLOCK KEYS\n");
        return 2;
    }
    testing::ConsoleFontReading const reading = testing::read_console_font(argv[1]);
    std::optional<TimeOfDay> const clock = parse_time_of_day(argv[3]);
    if (!reading.font || !clock) {
        std::fprintf(stderr, "runes-console-picture: %s\n",
                     reading.font ? "the clock is no time of day" : reading.problem.c_str());
        return 2;
    }
    std::filesystem::path const folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);  // as --snapshots makes its folder
    if (error) {
        std::fprintf(stderr, "runes-console-picture: cannot create the folder '%s': %s\n", argv[2],
                     error.message().c_str());
        return 1;
    }
    PictureReader const reader(CharacterSet::console);
    testing::ConsoleFont const& font = *reading.font;
    int page = 0;
    for (Screen const& screen : testing::played_pages(argv[4], *clock)) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", ++page);
        std::string const failure =
            write_png(folder / name, testing::draw_console_picture(reader.read(screen), font),
                      k_text_columns * font.width, k_text_rows * font.height);
        if (!failure.empty()) {
            std::fprintf(stderr, "runes-console-picture: %s\n", failure.c_str());
            return 1;
        }
    }
    return 0;
}
