// A key file opened on Windows: a path, or "-" for standard input. Opened by the entry file for
// --keys-file; the reading itself is the portable KeyFile's.
#pragma once

#include <memory>
#include <string>

#include "platform/headless/key_file.hpp"

namespace runes {

// Throws KeyScriptError when the file cannot be opened or is a folder.
std::unique_ptr<KeyFile> open_key_file(std::string const& name);

}  // namespace runes
