// Where a headless run leaves its pictures: the names it gives them, and the folder that the
// operating system's side opens and writes (platform/posix, platform/windows) for main.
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

// Whether snapshot_name writes this file name, at any number of digits.
bool is_snapshot_name(std::string_view file_name);

// The temporary file a picture is written to before it is moved into place beside it:
// ".NAME.PID.tmp", so that a run can tell its own and others' unfinished pictures.
std::string temporary_name(std::string_view file_name, unsigned long process_id);

// NAME, when `file_name` is the temporary file of a picture NAME left unfinished.
std::optional<std::string> picture_of_temporary(std::string_view file_name);

}  // namespace runes
