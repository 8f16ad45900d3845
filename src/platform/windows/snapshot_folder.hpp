// The headless run's snapshot folder on Windows: created if missing, cleared of an earlier run's
// pictures, each picture written whole through the system's PNG encoder. Opened by main.
#pragma once

#include <memory>
#include <string>

#include "platform/headless/snapshot_folder.hpp"

namespace runes {

// Throws PlatformExit (status 1) when the folder cannot be made or cleared, or is a device name
// or a name Windows would change.
std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::string const& path);

}  // namespace runes
