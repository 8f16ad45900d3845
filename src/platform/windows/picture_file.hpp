// Files written whole or not at all: the bytes go into a new temporary file beside the target,
// ".NAME.PID.tmp" (CREATE_NEW), which is then moved over it (MoveFileExW). No reader sees half
// a picture, and a failed write leaves nothing behind. Used by the snapshot folder and the window.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace runes {

// The temporary file that write_file_whole writes `name` in `folder` to first.
std::wstring temporary_path(std::wstring const& folder, std::string const& name);

// `name` in `folder`; empty on success, else the system's reason.
std::string write_file_whole(std::wstring const& folder, std::string const& name,
                             std::span<std::uint8_t const> bytes);

}  // namespace runes
