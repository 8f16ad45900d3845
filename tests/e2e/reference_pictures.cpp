// Plays the reference runs with the tests' RecordingPlatform, names and digests their pages,
// and reads and writes the table of reference digests.
#include "e2e/reference_pictures.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "display/console.hpp"
#include "display/font_8x14.hpp"
#include "readings/reading.hpp"
#include "runes/catalogue.hpp"
#include "shell/program.hpp"
#include "support/recording_platform.hpp"
#include "text/time_text.hpp"

namespace runes::testing {
namespace {

// Plays the game on scripted keys, then pairs the screens it recorded, by position, with names
// worked out separately from the menu keys and the logged readings. waits_of() sets how many
// spacebars an entry gets and entry_page_names() how many names it yields, so the two must agree;
// play() reports a mismatch with the game as a problem in its result. reference_rows() gathers the
// pages of the runs and the glyphs into rows, which format_table() writes and parse_table() reads
// back.
constexpr std::uint64_t k_fnv_offset = 0xCBF29CE484222325ULL;
constexpr std::uint64_t k_fnv_prime = 0x100000001B3ULL;
constexpr std::size_t k_clock_width = 11;  // "HH:MM:SS.hh"

// Keeps readings in the order they finish, which is the order page_names() gives them to the menu
// keys 2, 3 and 4.
class ReadingLog final : public ReadingObserver {
public:
    void reading_finished(Reading const& reading) override { readings.push_back(reading); }
    std::vector<Reading> readings;
};

// The key waits of a menu entry's pages; an invalid key shows one page.
int waits_of(char menu_key) {
    // The counts match entry_page_names(): key 3 has an intro and three rune pages, so four waits.
    // Keys 1 and 7 fall to the default with the invalid ones, one page each.
    switch (menu_key) {
        case '2':
            return 2;
        case '3':
            return 1 + 3;
        case '4':
            return 1 + 6;
        case '5':
        case '6':
            return 2;
        default:
            return 1;
    }
}

// Needs a position, counted from 0, below the number of runes. The number in the name counts from
// 1, so position 1 of three runes reads "2/3".
std::string rune_page_name(Reading const& reading, std::size_t position) {
    // Indexed by the value of the reading's kind, so the order here must follow that enumeration.
    static constexpr char const* const kind_names[] = {"one-rune", "three-rune", "six-rune"};
    std::string name = kind_names[static_cast<int>(reading.kind)];
    name += " reading";
    if (reading.rune_numbers.size() > 1) {
        name += ' ' + std::to_string(position + 1) + '/' +
                std::to_string(reading.rune_numbers.size()) + ' ' +
                std::string(position_names(reading.kind)[position]);
    }
    RuneRecord const& rune = find_rune(reading.rune_numbers[position]);
    // The test that looks for all runes searches for ": rune N " with the blank after it, so that
    // rune 1 is not found in rune 12. Keep this wording in step with it.
    return name + ": rune " + std::to_string(rune.number) + ' ' + std::string(rune.chart_name);
}

// The names of an entry's pages; a reading's come from the runes it drew.
std::vector<std::string> entry_page_names(char menu_key, Reading const* reading) {
    switch (menu_key) {
        case '1':
            return {"how to use this game"};
        case '5':
            return {"bibliography page 1", "bibliography page 2"};
        case '6':
            return {"history page 1", "history page 2"};
        case '7':
            return {"exit page"};
        case '2':
        case '3':
        case '4':
            break;
        default:
            return {"invalid selection"};
    }
    static constexpr char const* const intros[] = {"one-rune intro", "three-rune intro",
                                                   "six-rune intro"};
    std::vector<std::string> names = {intros[menu_key - '2']};
    // Without a reading only the intro is named; the list is then shorter than the pages of a full
    // entry, and play() notices by the count.
    for (std::size_t position = 0; reading && position < reading->rune_numbers.size(); ++position)
        names.push_back(rune_page_name(*reading, position));
    return names;
}

std::vector<std::string> page_names(ReferenceRun const& run, std::vector<Reading> const& readings) {
    std::vector<std::string> names = {"title page", "rune chart"};
    std::size_t next_reading = 0;
    for (char key : run.menu_keys) {
        names.push_back("menu");
        bool const reads = key >= '2' && key <= '4';
        // Only keys 2, 3 and 4 use up a reading. When fewer were logged than the keys ask for, the
        // rest get null rather than an index past the end.
        Reading const* reading =
            reads && next_reading < readings.size() ? &readings[next_reading++] : nullptr;
        for (std::string& name : entry_page_names(key, reading))
            names.push_back(std::move(name));
    }
    return names;
}

std::string glyph_name(unsigned char character) {
    char text[24];
    // A space printed as itself would be lost at the end of a table row, so it is spelled out; 'A'
    // gives "glyph 0x41 A".
    if (character == ' ')
        std::snprintf(text, sizeof text, "glyph 0x%02X space", character);
    else
        std::snprintf(text, sizeof text, "glyph 0x%02X %c", character, character);
    return text;
}

}  // namespace

// One key per page: for "2347", two for title and chart, four menu keys, and 2 + 4 + 7 + 1
// spacebars, 20 in all, as many as page_names() gives for a full run.
std::string key_script(ReferenceRun const& run) {
    std::string keys = "  ";
    for (char key : run.menu_keys) {
        keys += key;
        keys.append(static_cast<std::size_t>(waits_of(key)), ' ');
    }
    return keys;
}

std::uint64_t fnv1a_64(std::span<std::uint8_t const> bytes) {
    std::uint64_t hash = k_fnv_offset;
    for (std::uint8_t byte : bytes) {
        // The exclusive or comes before the multiplication, which is what makes this FNV-1a and
        // not FNV-1. The product wraps modulo 2^64; no bytes at all give the offset itself.
        hash ^= byte;
        hash *= k_fnv_prime;
    }
    return hash;
}

std::uint64_t picture_digest(std::span<std::uint8_t const> rgb) {
    return fnv1a_64(rgb);
}

std::uint64_t picture_digest(Screen const& screen) {
    std::vector<std::uint8_t> rgb(k_rgb_frame_bytes);
    render_rgb(screen, rgb);
    return picture_digest(rgb);
}

std::string digest_text(std::uint64_t digest) {
    // Sixteen digits and the closing null. The zero padding matters: parse_table() takes no digest
    // of another length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

std::uint64_t glyph_digest(unsigned char character) {
    return fnv1a_64(glyph_for(character));
}

PlayedRun play(ReferenceRun const& run) {
    std::optional<TimeOfDay> const clock = parse_time_of_day(run.clock);
    if (!clock) return {{}, "the clock " + std::string(run.clock) + " is no time of day"};
    RecordingPlatform platform(key_script(run), *clock);
    Console console(platform);
    ReadingLog log;
    Program program(console, &log);
    PlayedRun played;
    // A run that ends early still has its recorded pages named and digested below, with the
    // problem set beside them.
    try {
        program.run();
    } catch (PlatformExit const& exit) {
        played.problem = "the keys ran out before the exit page (status " +
                         std::to_string(exit.exit_status()) + ")";
    }
    // Can only be worked out after the run, since the names of rune pages depend on the readings
    // logged in it.
    std::vector<std::string> const names = page_names(run, log.readings);
    std::vector<Screen> const& frames = platform.frames();
    // An earlier problem is kept, not overwritten. Keys left over count as a failure too, as the
    // script should end with the exit page.
    if (played.problem.empty() && (frames.size() != names.size() || platform.keys_left() != 0))
        played.problem =
            std::to_string(frames.size()) + " pages for " + std::to_string(names.size()) + " names";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Pages beyond the known names are numbered from 1, so none is dropped from the result.
        std::string name = i < names.size() ? names[i] : "page " + std::to_string(i + 1);
        played.pages.push_back({std::move(name), picture_digest(frames[i])});
    }
    return played;
}

std::vector<ReferenceRow> reference_rows() {
    std::vector<ReferenceRow> rows;
    auto known = [&rows](std::string const& name) {
        for (ReferenceRow const& row : rows)
            if (row.name == name) return true;
        return false;
    };
    // The loop's range is a member of the temporary PlayedRun, which keeps that whole object alive
    // until the loop ends. A run's problem is not looked at here; the printing tool plays the runs
    // beforehand to check it. A page seen again, such as the menu, keeps its first clock and
    // digest.
    for (ReferenceRun const& run : k_reference_runs)
        for (PlayedPage& page : play(run).pages)
            if (!known(page.name)) rows.push_back({page.digest, std::string(run.clock), page.name});
    for (int character = k_first_glyph; character <= k_last_glyph; ++character) {
        auto const code = static_cast<unsigned char>(character);
        rows.push_back({glyph_digest(code), "-", glyph_name(code)});
    }
    return rows;
}

std::string format_table(std::vector<ReferenceRow> const& rows) {
    std::ostringstream out;
    out << "# What a player sees, pinned: one row per page of the reference runs, then one per\n"
           "# glyph of the font. After a change that is meant, `make reference-digests` writes\n"
           "# this table anew and shows the rows it moved.\n"
           "#\n"
           "# A page's digest is FNV-1a 64 over its 640 x 350 pixels, row by row, each pixel as\n"
           "# red, green, blue bytes with the palette applied: the pixels a headless snapshot\n"
           "# PNG decodes to. A glyph's digest is FNV-1a 64 over its 14 row bytes, top row\n"
           "# first, bit 7 the leftmost pixel.\n"
           "#\n"
           "# The runs, each page seen through with the spacebar; a page is listed where it\n"
           "# first appears:\n";
    // Built from the same runs and key_script() that play() uses, so the commands in the heading
    // follow any change to them. The quotes keep the spacebars together as one argument.
    for (ReferenceRun const& run : k_reference_runs)
        out << "#   runes --headless --clock " << run.clock << " --keys '" << key_script(run)
            << "'\n";
    out << "#\n# digest          clock        page or glyph\n";
    for (ReferenceRow const& row : rows) {
        std::string clock = row.clock;
        // Pads "-" with ten blanks so that the names line up; the maximum keeps a longer clock
        // from being cut.
        clock.resize(std::max(clock.size(), k_clock_width), ' ');
        out << digest_text(row.digest) << "  " << clock << "  " << row.name << '\n';
    }
    return out.str();
}

std::vector<ReferenceRow> parse_table(std::string_view text) {
    std::vector<ReferenceRow> rows;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string digest;
        std::string clock;
        std::string name;
        // The blanks before the name are dropped here, and the rest of the line is taken whole
        // because names contain blanks themselves.
        fields >> digest >> clock >> std::ws;
        std::getline(fields, name);
        unsigned long long value = 0;
        int used = 0;
        // The scan alone would accept fewer digits, so the length must be 16 and the count of
        // characters used must be 16 as well: "123456789abcdefg" stops at the g with 15 used and
        // is refused.
        bool const readable = digest.size() == 16 &&
                              std::sscanf(digest.c_str(), "%16llx%n", &value, &used) == 1 &&
                              used == 16 && !clock.empty() && !name.empty();
        if (readable)
            rows.push_back({value, clock, name});
        else
            rows.push_back({0, "-", "unreadable row: " + line});
    }
    return rows;
}

}  // namespace runes::testing
