// Holds what a player sees against reference_digests.txt: every page of the reference runs, as
// the game draws it in-process and as the headless binary's snapshots decode, and every glyph.
#include "e2e/reference_pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "e2e/run_binary.hpp"
#include "e2e/snapshot_reader.hpp"
#include "support/scratch_folder.hpp"

namespace runes::testing {
namespace {

namespace fs = std::filesystem;

// The table read from reference_digests.txt, and one failure for each page or glyph that it does
// not have as drawn, however often that page is shown.
class Table {
public:
    Table() {
        for (ReferenceRow const& row : parse_table(slurp(RUNES_REFERENCE_DIGESTS))) {
            EXPECT_EQ(row.name.rfind("unreadable row", 0), std::string::npos) << row.name;
            EXPECT_TRUE(m_rows.emplace(row.name, row.digest).second) << "two rows for " << row.name;
        }
    }

    void expect_row(std::string const& name, std::uint64_t digest, std::string const& where) {
        if (m_reported.contains(name)) return;
        auto const row = m_rows.find(name);
        if (row != m_rows.end() && row->second == digest) return;
        m_reported.insert(name);
        if (row == m_rows.end())
            ADD_FAILURE() << "\"" << name << "\" (" << where << ") has no row in the table";
        else
            ADD_FAILURE() << "\"" << name << "\" (" << where << ") is drawn as "
                          << digest_text(digest) << ", the table has " << digest_text(row->second)
                          << " (if the change is meant: make reference-digests)";
    }

    std::map<std::string, std::uint64_t> const& rows() const { return m_rows; }

private:
    std::map<std::string, std::uint64_t> m_rows;
    std::set<std::string> m_reported;
};

TEST(ReferenceDigests, AreFnv1a64) {
    struct Case {
        std::string_view bytes;
        std::uint64_t digest;
    };
    // The published test vectors of FNV-1a 64, so that any other program can compute the same.
    for (Case c : {Case{"", 0xCBF29CE484222325ULL},
                   {"a", 0xAF63DC4C8601EC8CULL},
                   {"foobar", 0x85944171F73967E8ULL}}) {
        auto const* data = reinterpret_cast<std::uint8_t const*>(c.bytes.data());
        EXPECT_EQ(digest_text(fnv1a_64({data, c.bytes.size()})), digest_text(c.digest)) << c.bytes;
    }
}

// Every page each time it is shown (the menu comes back after every entry: each time as it was
// first drawn), every glyph, and no row left over for a page the runs no longer show.
TEST(ReferenceDigests, EveryPageAndGlyphIsDrawnAsTheTableHasIt) {
    Table table;
    for (ReferenceRun const& run : k_reference_runs) {
        PlayedRun const played = play(run);
        std::string const where = "clock " + std::string(run.clock);
        EXPECT_EQ(played.problem, "") << where;
        for (PlayedPage const& page : played.pages)
            table.expect_row(page.name, page.digest, where);
    }
    std::vector<ReferenceRow> const rows = reference_rows();
    for (ReferenceRow const& row : rows)
        if (row.clock == "-") table.expect_row(row.name, row.digest, "the font");
    for (auto const& [name, digest] : table.rows()) {
        bool const made = std::any_of(rows.begin(), rows.end(), [&name](ReferenceRow const& row) {
            return row.name == name;
        });
        EXPECT_TRUE(made) << "the table's row \"" << name << "\" is no page the runs show";
    }
}

TEST(ReferenceDigests, TheRunsDrawAllTwentyFourRunes) {
    std::vector<ReferenceRow> const rows = reference_rows();
    for (int rune = 1; rune <= 24; ++rune) {
        std::string const shown = ": rune " + std::to_string(rune) + ' ';
        bool const drawn = std::any_of(rows.begin(), rows.end(), [&shown](ReferenceRow const& row) {
            return row.name.find(shown) != std::string::npos;
        });
        EXPECT_TRUE(drawn) << "no run draws rune " << rune;
    }
}

class ReferenceSnapshots : public ScratchFolderTest {};

// The headless platform's name of the n-th snapshot: 0001.png, 0002.png, ...
std::string snapshot_name(std::size_t n) {
    std::string digits = std::to_string(n);
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + ".png";
}

// The headless platform's PNGs, decoded, give the table's digests: what it writes is what the
// game drew. A port's snapshots are held against the table the same way.
TEST_F(ReferenceSnapshots, TheHeadlessBinarysSnapshotsDecodeToTheTablesDigests) {
    Table table;
    for (ReferenceRun const& run : k_reference_runs) {
        std::string const clock(run.clock);
        fs::path const snapshots = scratch() / clock;
        RunResult const result = run_binary(RUNES_BINARY,
                                            {"--headless", "--clock", clock, "--keys",
                                             key_script(run), "--snapshots", snapshots.string()},
                                            scratch());
        ASSERT_EQ(result.status, 0) << clock << ": " << result.err;
        PlayedRun const played = play(run);
        for (std::size_t i = 0; i < played.pages.size(); ++i) {
            std::string const file = snapshot_name(i + 1);
            RgbPicture const picture = read_rgb(snapshots / file);
            ASSERT_EQ(picture.width, k_screen_width) << clock << " " << file;
            ASSERT_EQ(picture.height, k_screen_height) << clock << " " << file;
            table.expect_row(played.pages[i].name, picture_digest(picture.rgb),
                             "snapshot " + clock + " " + file);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(snapshots), {}),
                  static_cast<std::ptrdiff_t>(played.pages.size()))
            << clock;
    }
}

}  // namespace
}  // namespace runes::testing
