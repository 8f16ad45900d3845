// Where a headless run leaves its pictures: the names it gives them, the rules of a shared
// folder, and the folder that the operating system's side opens and writes (platform/posix,
// platform/windows) for shell/run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/picture_layout.hpp"

namespace runes {

class Screen;

class SnapshotFolder {
public:
    virtual ~SnapshotFolder() = default;
    // Each writes the picture under `name` whole or not at all; empty on success, else why not.
    // The screen as displayed, palette applied, 640 x 350.
    virtual std::string write_screen(std::string const& name, Screen const& screen) = 0;
    // A scaled picture of 0xAARRGGBB words, row by row.
    virtual std::string write_picture(std::string const& name, std::span<std::uint32_t const> words,
                                      Size size) = 0;
    virtual std::string rename(std::string const& from, std::string const& to) = 0;
    // The folder as messages quote it.
    virtual std::string quoted() const = 0;
};

// Snapshot `number` with `digits` digits: snapshot_name(1, 4) is "0001.png".
std::string snapshot_name(std::size_t number, int digits);

// Digits enough for every wait of a script of at most `most_keys` keys, so that the names sort
// as the numbers do; four at least, and four to start with when the length is unknown.
int snapshot_digits(std::optional<std::size_t> most_keys);

// Digits enough to write `number`, four at least.
int number_width(std::size_t number);

// Whether snapshot_name writes this file name for some wait: 1 and up, with 4 to 20 digits.
bool is_snapshot_name(std::string_view file_name);

// A picture is written under ".NAME.PROCESS.tmp" in its folder, then renamed to NAME.
std::string temporary_name(std::string_view picture, std::uint64_t process);

struct TemporaryName {
    std::string picture;
    std::uint64_t process;
};

// What temporary_name made this file name of, if it did.
std::optional<TemporaryName> parse_temporary_name(std::string_view file_name);

// What a run does with an entry it finds in its snapshot folder: an earlier run's numbered
// picture goes, a temporary one goes once its writer is gone, and every other name stays.
enum class EarlierEntry { kept, removed, removed_when_writer_gone };

struct EarlierEntryRule {
    EarlierEntry what = EarlierEntry::kept;
    std::uint64_t writer = 0;  // the process, for removed_when_writer_gone
};

EarlierEntryRule earlier_entry(std::string_view file_name);

// Held by the live run that writes the folder, with its process number as text; a second run
// into the same folder is refused rather than have two runs write the same names.
inline constexpr char k_snapshot_lock_name[] = ".runes-snapshots.lock";

std::string lock_text(std::uint64_t process);
std::optional<std::uint64_t> lock_holder(std::string_view text);

// The one line for a run refused because another holds the folder.
std::string folder_in_use_message(std::string const& quoted_folder,
                                  std::optional<std::uint64_t> holder);

}  // namespace runes
