// The headless run's snapshot folder on POSIX: created if missing, cleared of an earlier run's
// pictures, each picture written to a temporary file and renamed into place. Opened by main.
#pragma once

#include <memory>
#include <string>

#include "platform/headless/snapshot_folder.hpp"

namespace runes {

// Throws PlatformExit (status 1) when the folder cannot be made or cleared.
std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::string const& path);

}  // namespace runes
